#include "support/TemporaryDirectory.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Utilities/Format.h"
#include "Utilities/Guid.h"

namespace zelmar::test {
namespace {

namespace fs = std::filesystem;

std::string UniqueName() {
  return "zelmar-" + utilities::ToHex(utilities::GuidToBytes(utilities::CreateGuid().value()));
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() : root_(fs::temp_directory_path() / UniqueName()), path_(root_ / "files") {
  fs::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

fs::path TemporaryDirectory::Write(const fs::path& name, std::string_view content) const {
  const fs::path draft = root_ / UniqueName();
  if (!(std::ofstream(draft, std::ios::binary) << content << std::flush)) {
    throw std::runtime_error("Cannot write " + name.string());
  }
  fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  fs::rename(draft, file);
  return file;
}

std::string TemporaryDirectory::Read(const fs::path& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) {
    throw std::runtime_error("Cannot read " + name.string());
  }
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace zelmar::test
