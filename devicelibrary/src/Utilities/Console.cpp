#include "Utilities/Console.h"

#include <ostream>
#include <streambuf>
#include <string>

#include "Platform/Immortal.h"
#include "Platform/Service.h"
#include "Platform/StandardOutput.h"

namespace zelmar::utilities {

namespace {

class StandardOutputBuffer final : public std::streambuf {
  std::streamsize xsputn(const char* text, std::streamsize length) override {
    platform::Service<platform::StandardOutput>::Get().Write({text, static_cast<std::size_t>(length)});
    return length;
  }

  int_type overflow(int_type character) override {
    if (character != traits_type::eof()) {
      const char text = traits_type::to_char_type(character);
      xsputn(&text, 1);
    }
    return traits_type::not_eof(character);
  }
};

}  // namespace

std::ostream& StandardOutputStream() {
  static const platform::Immortal<StandardOutputBuffer> buffer;
  static const platform::Immortal<std::ostream> stream(&*buffer);
  return *stream;
}

void PrintLine(std::string_view line) {
  platform::Service<platform::StandardOutput>::Get().Write(std::string(line) + '\n');
}

}  // namespace zelmar::utilities
