// Prints docs/properties.md. Every property is made for every kind of device, as it is for a device's catalogue, so
// the reference tells what the library does and not only what the declarations say.

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Device/Camera/Properties.h"
#include "Device/Configuration/Command.h"
#include "Device/Configuration/Properties.h"
#include "Platform/Service.h"
#include "Utilities/Format.h"
#include "support/Channels/ScriptedChannel.h"

namespace zelmar::device {
namespace {

using command::CommandRegistry;
using firmware::BuildType;
using firmware::Firmware;
using firmware::Version;
using utilities::Format;

constexpr char Introduction[] = R"(# Property reference

Generated from the command registry by `npm run docs`; do not edit it. A property is read with `get` and written with
`set` or `setStr`, except that these do not send the `audio_stream` names. A request is refused unless one of the
property's rows fits the device.

- **Devices**: QORB7 includes the dual-bar arrangement, and QORB9 the QORB7S.
- **Builds**: the firmware's build type. _Field_ is release and development; _factory_ is manufacturing.
- **Firmware**: an upper limit is not included. A major version of 100 or more counts as 100 less.
- **Values**: the range and the names of values, as on the newest such firmware. Steps are not enforced. A property that
  takes a list or a text checks that instead, and its refusal says what it needs. The QORB9's reduction level `Off`
  needs a minor version above 2.
- **Ids**: category, function and destination, as a request without values has them. UCP does not send the destination.
- **Notes**: a _hidden_ property works, but the device's catalogue leaves it out. A _pushed_ one is also sent unasked.
  A _routed_ one is passed on by the hub's first chip. _API_ is the lowest UCP API version that has the property.
)";

constexpr char CameraIntroduction[] =
    "\nA real camera decides for itself which of the standard controls it has, and what their ranges are.\n";

constexpr std::array Products{
    std::pair{ProductType::Qorb5, "QORB5"},           std::pair{ProductType::Qorb7, "QORB7"},
    std::pair{ProductType::Qorb9, "QORB9"},           std::pair{ProductType::Visk8, "VISK8"},
    std::pair{ProductType::GenericUvc, "UVC camera"}, std::pair{ProductType::VexaHub, "VEXA hub"},
    std::pair{ProductType::VexaBar, "VEXA bar"},      std::pair{ProductType::VexaPod, "VEXA pod"},
};

constexpr std::array Builds{std::pair{BuildType::Release, "release"}, std::pair{BuildType::Development, "development"},
                            std::pair{BuildType::Manufacturing, "factory"}};

constexpr Version Newest{99, 99, 0};

void AddToList(std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; }

// Texts in the order in which they first came, each with the list of the labels that it came with.
using Groups = std::vector<std::pair<std::string, std::string>>;

void AddToGroup(Groups& groups, const std::string& text, const std::string& label) {
  const auto group = std::ranges::find(groups, text, &Groups::value_type::first);
  AddToList(group != groups.end() ? group->second : groups.emplace_back(text, "").second, label);
}

// Null when the device lacks the property.
std::unique_ptr<command::Command> Probe(const CommandRegistry& registry, const std::string& name,
                                        const Firmware& device) {
  command::CommandArgs args{.firmware = std::make_shared<Firmware>(device),
                            .channel = std::make_shared<test::ScriptedChannel>(),
                            .probe = true};
  for (const std::vector<int>& values : {std::vector<int>{}, {1}}) {
    try {
      args.values = values;
      return registry.Create(name, args);
    } catch (const std::exception&) {
      // Some camera properties cannot be made without a value.
    }
  }
  return nullptr;
}

// Some products have dropped properties that others still have. Those others lead to the declaration and its rows.
std::vector<Version> VersionsToTry(const CommandRegistry& registry, const std::string& name) {
  std::vector<Version> versions{Newest};
  for (const auto& product : Products) {
    const auto probe = Probe(registry, name, {.productType = product.first, .version = Newest});
    if (const auto* property = dynamic_cast<const configuration::Command*>(probe.get())) {
      for (const configuration::ProductRow& row : property->Declaration().products) {
        versions.push_back(row.versions.min);
      }
      break;
    }
  }
  return versions;
}

std::string DescribeVersions(const command::FirmwareVersionRange& versions) {
  if (versions.max != command::FirmwareVersionRange::NoLimit) {
    return ToString(versions.min) + " to " + ToString(versions.max);
  }
  return versions.min == Version{} ? "any" : "from " + ToString(versions.min);
}

std::string DescribeRange(const command::Range& range) {
  if (range.min == range.max) {
    return range.step != 0 ? std::to_string(range.min) : "";
  }
  const std::string steps = range.step > 1 ? " in steps of " + std::to_string(range.step) : "";
  return std::to_string(range.min) + " to " + std::to_string(range.max) + steps;
}

std::string DescribeValues(const command::Command& property) {
  const std::string range = DescribeRange(property.range);
  std::string names;
  for (const auto& [value, text] : property.valueTexts) {
    AddToList(names, Format("%d `%s`", value, text.c_str()));
  }
  return range + (range.empty() || names.empty() ? "" : ": ") + names;
}

std::string DescribeNotes(const configuration::Command& property) {
  const std::pair<bool, std::string> notes[] = {
      {property.hidden || property.access == command::Access::None, "hidden"},
      {property.Declaration().pushCapable, "pushed"},
      {property.ucpRoute.IsPresent(), "routed"},
      {!property.support.transports.IsEmpty(), "HID only"},
      {property.minUcpApiVersion > 1, Format("API %d", property.minUcpApiVersion)},
  };
  std::string list;
  for (const auto& [applies, note] : notes) {
    if (applies) {
      AddToList(list, note);
    }
  }
  return list;
}

// The cells from "Firmware" on.
std::string DescribeFacts(const command::Command& property) {
  constexpr std::array Accesses{"", "read", "write", "read, write"};
  std::string cells = DescribeVersions(property.support.versions) + " | " +
                      Accesses.at(static_cast<std::size_t>(property.access)) + " | " + DescribeValues(property);
  if (const auto* configured = dynamic_cast<const configuration::Command*>(&property)) {
    const auto [category, function, destination] = configured->ids;
    cells += Format(" | %d/%d/%d | ", category, function, destination) + DescribeNotes(*configured);
  }
  return cells;
}

std::string ShortenBuilds(const std::string& builds) {
  const std::string field = "release, development";
  return builds.starts_with(field) ? "field" + builds.substr(field.size()) : builds;
}

// The cells from "Builds" on, each with its devices.
Groups DescribeProperty(const CommandRegistry& registry, const std::string& name) {
  const std::vector<Version> versions = VersionsToTry(registry, name);
  Groups rows;
  for (const auto& [product, productName] : Products) {
    Groups factsWithBuilds;
    for (const auto& [build, buildName] : Builds) {
      for (const Version& version : versions) {
        if (const auto probe = Probe(registry, name, {product, version, build})) {
          AddToGroup(factsWithBuilds, DescribeFacts(*probe), buildName);
          break;
        }
      }
    }
    for (const auto& [facts, builds] : factsWithBuilds) {
      AddToGroup(rows, ShortenBuilds(builds) + " | " + facts, productName);
    }
  }
  return rows;
}

void PrintTable(void (*registerCommands)(CommandRegistry&), const char* heading) {
  CommandRegistry registry;
  registerCommands(registry);
  std::string unavailable;
  std::cout << '\n' << heading;
  for (const std::string& name : registry.GetNames()) {
    const Groups rows = DescribeProperty(registry, name);
    for (const auto& [cells, devices] : rows) {
      std::cout << "| `" << name << "` | " << devices << " | " << cells << " |\n";
    }
    if (rows.empty()) {
      AddToList(unavailable, "`" + name + "`");
    }
  }
  if (!unavailable.empty()) {
    std::cout << "\nNo current firmware has " << unavailable << ".\n";
  }
}

}  // namespace
}  // namespace zelmar::device

int main() {
  using namespace zelmar::device;
  zelmar::platform::InstallSystemServices();

  std::cout << Introduction << "\n## Audio bars, hubs and pods\n";
  PrintTable(configuration::RegisterCommands,
             "| Property | Devices | Builds | Firmware | Access | Values | Ids | Notes |\n"
             "| --- | --- | --- | --- | --- | --- | --- | --- |\n");
  std::cout << "\n## Cameras\n" << CameraIntroduction;
  PrintTable(camera::RegisterCommands,
             "| Property | Devices | Builds | Firmware | Access | Values |\n"
             "| --- | --- | --- | --- | --- | --- |\n");
}
