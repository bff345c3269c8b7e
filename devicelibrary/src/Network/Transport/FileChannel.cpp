#include "Network/Transport/FileChannel.h"

#include <atomic>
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

std::atomic<std::uint32_t> totalReturns = 0;

// The same for every way of spelling one file's path, links included.
fs::path Resolve(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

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

// There is one for each file, for as long as any channel is on that file.
struct FileChannel::SharedState {
  static std::shared_ptr<SharedState> For(const fs::path& path) {
    struct Register {
      std::mutex mutex;  // Guards byPath.
      std::map<fs::path, std::weak_ptr<SharedState>> byPath;
    };
    static platform::Immortal<Register> files;

    const fs::path resolved = Resolve(path);
    const std::lock_guard lock(files->mutex);
    std::erase_if(files->byPath, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<SharedState> found = files->byPath[resolved].lock();
    if (found == nullptr) {
      files->byPath[resolved] = found = std::make_shared<SharedState>();
    }
    return found;
  }

  std::recursive_mutex mutex;  // Guards the file, and returns.
  std::uint32_t returns = 0;
};

FileChannel::FileChannel(fs::path path)
    : Channel(ChannelType::File, utilities::PathToWide(path)),
      path_(std::move(path)),
      shared_(SharedState::For(path_)) {}

FileChannel::Lock FileChannel::LockFile() const { return Lock(shared_->mutex); }

bool FileChannel::Exists() const {
  const Lock lock = LockFile();
  std::error_code error;
  return fs::is_regular_file(path_, error);
}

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
  if (!Rename(AwayPathFor(path_), path_)) {
    return false;
  }
  ++shared_->returns;
  ++totalReturns;
  return true;
}

std::uint32_t FileChannel::ReturnCount() const {
  const Lock lock = LockFile();
  return shared_->returns;
}

std::uint32_t FileChannel::TotalReturnCount() { return totalReturns; }

std::vector<std::shared_ptr<FileChannel>> GetFileChannelList(const fs::path& path) {
  return {std::make_shared<FileChannel>(path)};
}

}  // namespace zelmar::network::transport
