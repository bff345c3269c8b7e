/*
 * Uninstalls the media devices that bear a product's name. The entry point lists all media
 * devnodes, opens those whose name matches and removes them one after the other; the results of
 * the single removals are folded into one CleanupResult. Windows is told to rescan only if that
 * result is Removed, so neither a pending reboot nor a failure leads to a rescan. Each step is
 * traced, with an indent that shows the depth of the call.
 */
#include "Device/Audio/MediaDevnodeCleanup.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Audio/MediaSystem.h"
#include "Platform/Service.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::audio {
namespace {

using platform::MediaSystem;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

using Devnodes = std::vector<std::unique_ptr<platform::MediaDevnode>>;

struct MediaDeviceEntry {
  std::string instanceId;
  std::string name;
};

// Empty for the products that need no clean-up: every entry has a name.
const char* MediaDeviceName(ProductType product) {
  switch (product) {
    case ProductType::Qorb5:
      return "QORB5";
    case ProductType::Qorb7:
      return "QORB7";
    case ProductType::Qorb9:
      return "Zelmar audio";
    default:
      return "";
  }
}

// The description stands in for a missing friendly name. An entry without an id could not be
// opened, and one without any name is dropped because it would match the empty name of a product
// that needs no clean-up.
std::vector<MediaDeviceEntry> ListEntries(MediaSystem& system) {
  std::vector<MediaDeviceEntry> entries;
  for (const platform::MediaDevnodeInfo& devnode : system.ListDevnodes()) {
    const std::string& name = devnode.friendlyName.empty() ? devnode.description : devnode.friendlyName;
    if (!devnode.instanceId.empty() && !name.empty()) {
      entries.push_back({devnode.instanceId, name});
    }
  }
  return entries;
}

// The whole name must match, case included. A devnode that cannot be opened is passed over without
// a trace, so if none opens, RemoveAll reports NotFound.
Devnodes OpenNamed(platform::MediaDevnodeSet& set, const std::vector<MediaDeviceEntry>& entries, const char* name) {
  Devnodes devnodes;
  for (const MediaDeviceEntry& entry : entries) {
    if (entry.name != name) {
      continue;
    }
    if (auto devnode = set.Open(entry.instanceId); devnode.Ok()) {
      devnodes.push_back(std::move(*devnode));
    }
  }
  return devnodes;
}

// Access denied is told apart only for the removal itself; a devnode that cannot be identified
// counts as Failed and is left installed.
CleanupResult RemoveDevice(platform::MediaDevnode& devnode) {
  Trace(TraceLevel::Info, TraceKind::Base, "            RemoveDevice ==>");
  if (const auto identified = devnode.Identify(); !identified.Ok()) {
    Trace(TraceLevel::Error, TraceKind::Base,
          "              SetupDiGetDeviceInfoListDetail or CM_Get_Device_ID_ExA failed. Error: %u",
          static_cast<unsigned>(identified.Error().code));
    return CleanupResult::Failed;
  }
  if (const auto removed = devnode.Remove(); !removed.Ok()) {
    Trace(TraceLevel::Error, TraceKind::Base,
          "              SetupDiSetClassInstallParams or SetupDiCallClassInstaller failed. Error: %u",
          static_cast<unsigned>(removed.Error().code));
    return removed.Error().code == MediaSystem::AccessDenied ? CleanupResult::AccessDenied : CleanupResult::Failed;
  }
  if (devnode.NeedsReboot()) {
    return CleanupResult::RebootRequired;
  }
  Trace(TraceLevel::Info, TraceKind::Base, "            <== RemoveDevice");
  return CleanupResult::Removed;
}

// Stops at the first failure.
CleanupResult RemoveAll(const Devnodes& devnodes, const char* name) {
  // A needed reboot outlasts later successes: Removed, RebootRequired, Removed gives
  // RebootRequired. A failure is returned at once and takes the place of whatever came before it.
  CleanupResult overall = devnodes.empty() ? CleanupResult::NotFound : CleanupResult::Removed;
  for (unsigned index = 0; index < devnodes.size(); ++index) {
    Trace(TraceLevel::Info, TraceKind::Base, "            Found one %s media device at index: %u.", name, index);
    const CleanupResult result = RemoveDevice(*devnodes[index]);
    if (result == CleanupResult::RebootRequired) {
      overall = result;
    } else if (result != CleanupResult::Removed) {
      return result;
    }
  }
  return overall;
}

CleanupResult RemoveQORBDeviceInstances(MediaSystem& system, ProductType product,
                                        const std::vector<MediaDeviceEntry>& entries) {
  Trace(TraceLevel::Info, TraceKind::Base, "        RemoveQORBDeviceInstances ==>");
  const auto set = system.CreateDevnodeSet();
  if (!set.Ok()) {
    Trace(TraceLevel::Error, TraceKind::Base, "          SetupDiCreateDeviceInfoListEx failed.");
    return CleanupResult::Failed;
  }
  const char* name = MediaDeviceName(product);
  Trace(TraceLevel::Info, TraceKind::Base, "          Searching for %s media device.", name);
  // The opened devnodes are a temporary that is destroyed at the end of this statement, and so
  // before the set they were opened from.
  const CleanupResult result = RemoveAll(OpenNamed(**set, entries, name), name);
  Trace(TraceLevel::Info, TraceKind::Base, "        <== RemoveQORBDeviceInstances");
  return result;
}

}  // namespace

CleanupResult QORBMediaDevnodeCleanup(ProductType product) {
  Trace(TraceLevel::Info, TraceKind::Base, "      QORBMediaDevnodeCleanup ==>");
  MediaSystem& system = platform::Service<MediaSystem>::Get();
  const std::vector<MediaDeviceEntry> entries = ListEntries(system);
  Trace(TraceLevel::Info, TraceKind::Base, "         %u media devices found.", static_cast<unsigned>(entries.size()));
  const CleanupResult result = RemoveQORBDeviceInstances(system, product, entries);
  if (result == CleanupResult::Removed) {
    system.Rescan();
  }
  Trace(TraceLevel::Info, TraceKind::Base, "      <== QORBMediaDevnodeCleanup");
  return result;
}

}  // namespace zelmar::device::audio
