#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelmar::test {

// A new, private directory. It is removed, with all that it holds, on destruction.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();

  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes a file, and any folders above it, and returns its path. Whoever watches the directory never sees it half
  // written.
  std::filesystem::path Write(const std::filesystem::path& name, std::string_view content) const;

  // Throws if there is no such file.
  std::string Read(const std::filesystem::path& name) const;

 private:
  std::filesystem::path root_;  // Holds the directory and, beside it, files that are being written.
  std::filesystem::path path_;
};

}  // namespace zelmar::test
