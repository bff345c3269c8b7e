#include "Network/Transport/FileChannel.h"

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include "Platform/Clock.h"
#include "Platform/Immortal.h"
#include "Utilities/Format.h"
#include "Utilities/PathText.h"

namespace zelmar::network::transport {
namespace {

namespace fs = std::filesystem;

constexpr int RenameAttempts = 5;
constexpr std::chrono::milliseconds RenamePause{20};

// The same for every way of spelling one file's path, links included.
fs::path Resolve(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

// One mutex for each file, for as long as any channel is on that file.
class FileMutexes {
 public:
  static std::shared_ptr<std::recursive_mutex> For(const fs::path& path) {
    static platform::Immortal<FileMutexes> instance;
    return instance->FindOrMake(Resolve(path));
  }

 private:
  std::shared_ptr<std::recursive_mutex> FindOrMake(const fs::path& path) {
    const std::lock_guard lock(mutex_);
    std::erase_if(byPath_, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<std::recursive_mutex> found = byPath_[path].lock();
    if (found == nullptr) {
      byPath_[path] = found = std::make_shared<std::recursive_mutex>();
    }
    return found;
  }

  std::mutex mutex_;  // Guards byPath_.
  std::map<fs::path, std::weak_ptr<std::recursive_mutex>> byPath_;
};

// A save goes to the file that a link points at, and leaves the link in place.
fs::path SaveTarget(const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(path, error) ? Resolve(path) : path;
}

// Our lock does not reach other processes, so each has a name of its own.
fs::path TemporaryPathFor(fs::path target) {
  static const unsigned processMark = std::random_device()();
  return target += utilities::Format(".%08x.tmp", processMark);
}

fs::path AwayPathFor(fs::path path) { return path += ".restarting"; }

bool WriteNewFile(const fs::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
  file.close();
  return !file.fail();
}

// Windows refuses while another program, such as an editor or a virus scanner, has either file open.
bool Rename(const fs::path& from, const fs::path& to) {
  for (int attempt = 1;; ++attempt) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error || error == std::errc::no_such_file_or_directory || attempt == RenameAttempts) {
      return !error;
    }
    platform::Sleep(RenamePause);
  }
}

}  // namespace

FileChannel::FileChannel(fs::path path)
    : Channel(ChannelType::File, utilities::PathToWide(path)),
      path_(std::move(path)),
      mutex_(FileMutexes::For(path_)) {}

std::optional<std::string> FileChannel::ReadAll() const {
  const Lock lock = LockFile();
  std::error_code error;
  if (!fs::is_regular_file(path_, error)) {
    return std::nullopt;
  }
  const std::ifstream file(path_, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream content;
  content << file.rdbuf();
  return std::move(content).str();
}

bool FileChannel::WriteAll(std::string_view content) {
  const Lock lock = LockFile();
  const fs::path target = SaveTarget(path_);
  std::error_code error;
  const fs::file_status before = fs::status(target, error);
  // A rename would replace even a read-only file.
  if (fs::exists(before) && (before.permissions() & fs::perms::owner_write) == fs::perms::none) {
    return false;
  }

  const fs::path temporary = TemporaryPathFor(target);
  if (WriteNewFile(temporary, content)) {
    if (fs::exists(before)) {
      fs::permissions(temporary, before.permissions(), error);
    }
    if (Rename(temporary, target)) {
      return true;
    }
  }
  fs::remove(temporary, error);
  return false;
}

bool FileChannel::TakeAway() {
  const Lock lock = LockFile();
  return Rename(path_, AwayPathFor(path_));
}

bool FileChannel::PutBack() {
  const Lock lock = LockFile();
  return Rename(AwayPathFor(path_), path_);
}

std::vector<std::shared_ptr<FileChannel>> GetFileChannelList(const fs::path& path) {
  return {std::make_shared<FileChannel>(path)};
}

}  // namespace zelmar::network::transport
