#include "Utilities/Console.h"

#include <string>

#include "Platform/Service.h"
#include "Platform/StandardOutput.h"

namespace zelmar::utilities {

void PrintLine(std::string_view line) {
  platform::Service<platform::StandardOutput>::Get().Write(std::string(line) + '\n');
}

}  // namespace zelmar::utilities
