#include "Network/Physical/FileConnectionMonitor.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "Network/Physical/FileConnection.h"
#include "Utilities/Json.h"
#include "Utilities/Text.h"

namespace zelmar::network::physical {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::chrono::milliseconds PollPeriod{100};

// What discovery needs to know of a device file.
struct Description {
  std::optional<UsbProductId> camera;  // Set for a generic camera.
  json friendlyName;
};

// Nothing for a file that cannot be read or understood.
std::optional<Description> Describe(const fs::path& file) {
  try {
    const json document = utilities::ParseJson(transport::FileChannel(file).ReadAll().value_or(""));
    if (!document.is_object() || document.value("type", "") != "generic-uvc") {
      return Description{};
    }
    return Description{.camera = ReadCameraProduct(document), .friendlyName = document.value("friendlyName", json())};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An error ends the walk with what it has found so far.
std::vector<fs::path> FindJsonFiles(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(directory, fs::directory_options::skip_permission_denied, error), end;
       !error && entry != end; entry.increment(error)) {
    if (entry->path().extension() == ".json") {
      files.push_back(entry->path());
    }
  }
  return files;
}

// A file whose status cannot be read is not taken to be gone.
bool IsGone(const fs::path& file) {
  const auto isMissing = [&] {
    std::error_code error;
    return fs::status(file, error).type() == fs::file_type::not_found;
  };
  if (!isMissing()) {
    return false;
  }
  // On Windows a file can be missing for a moment while a save replaces it.
  const transport::FileChannel channel(file);
  const transport::FileChannel::Lock lock = channel.LockFile();
  return isMissing();
}

bool IsBelow(const fs::path& file, const fs::path& directory) {
  const fs::path relative = file.lexically_relative(directory);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

FileConnectionMonitor::FileConnectionMonitor(std::vector<UsbProductId> managedProducts)
    : ConnectionMonitor(ConnectionType::File, std::move(managedProducts)) {}

FileConnectionMonitor::~FileConnectionMonitor() { Shutdown(); }

bool FileConnectionMonitor::AddDirectory(const fs::path& path) {
  bool added = false;
  {
    const std::lock_guard lock(mutex_);
    const fs::path directory = DirectoryMeantBy(path);
    directories_.insert(directory);
    for (const fs::path& file : FindJsonFiles(directory)) {
      if (!files_.contains(file) && Describe(file)) {
        files_.insert(file);
        added = true;
      }
    }
  }
  OnConnectionsChanged();
  return added;
}

void FileConnectionMonitor::RemoveDirectory(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  const fs::path directory = DirectoryMeantBy(path);
  if (directories_.erase(directory) != 0) {
    std::erase_if(files_, [&](const fs::path& file) { return IsBelow(file, directory); });
  }
}

std::vector<UvcProductInfo> FileConnectionMonitor::ListUvcProducts() const {
  std::vector<UvcProductInfo> products;
  for (const fs::path& file : Files()) {
    const std::optional<Description> device = Describe(file);
    if (device && device->camera) {
      products.push_back({.vid = device->camera->vid,
                          .pid = device->camera->pid,
                          .friendlyName = utilities::Utf8ToWide(device->friendlyName.get<std::string>())});
    }
  }
  return products;
}

void FileConnectionMonitor::Run() {
  do {
    if (UpdateFiles()) {
      OnConnectionsChanged();
    }
  } while (!PauseUnlessStopped(PollPeriod));
}

ConnectionList FileConnectionMonitor::Scan() {
  const std::vector<UsbProductId> managed = GetManagedProducts();
  ConnectionList connections;
  for (const fs::path& file : Files()) {
    const std::optional<Description> device = Describe(file);
    if (device && (!device->camera || std::ranges::count(managed, *device->camera) != 0)) {
      connections.push_back(std::make_shared<FileConnection>(file));
    }
  }
  return connections;
}

bool FileConnectionMonitor::UpdateFiles() {
  const std::lock_guard lock(mutex_);
  const std::uint32_t returns = transport::FileChannel::TotalReturnCount();
  bool changed = std::exchange(returnsSeen_, returns) != returns;
  changed |= std::erase_if(files_, IsGone) != 0;
  for (const fs::path& directory : directories_) {
    for (const fs::path& file : FindJsonFiles(directory)) {
      changed |= files_.insert(file).second;
    }
  }
  return changed;
}

std::set<fs::path> FileConnectionMonitor::Files() const {
  const std::lock_guard lock(mutex_);
  return files_;
}

fs::path FileConnectionMonitor::DirectoryMeantBy(const fs::path& path) const {
  std::error_code error;
  const bool isDirectory = !path.has_extension() || directories_.contains(path) || fs::is_directory(path, error);
  return isDirectory ? path : path.parent_path();
}

}  // namespace zelmar::network::physical
