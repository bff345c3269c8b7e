// The file of a simulated device. Fields: the file; a script; and edits, each two bytes that choose a value of the
// document and one that chooses what replaces it. Changing bytes alone would seldom leave valid JSON.

#include <filesystem>
#include <iterator>

#include <nlohmann/json.hpp>

#include "Network/Physical/FileConnection.h"
#include "Network/Physical/FileConnectionMonitor.h"
#include "Protocol/Mock/DynamicProperties.h"
#include "Protocol/Mock/StateKeys.h"
#include "Protocol/Mock/VexaCounts.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Exceptions.h"
#include "fuzz/Harness.h"
#include "fuzz/Script.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::fuzz {
namespace {

using nlohmann::json;

constexpr char FileName[] = "device.json";
constexpr std::uint16_t CameraId = 1;

// New ones go at the end: findings refer to them by position.
// clang-format off
constexpr std::string_view Replacements[] = {
    "null", "true", "[]", "{}", "[[]]", "0", "1", "-1", "255", "65536", "2147483647", "-2147483648", "4294967295",
    "18446744073709551615", "-9223372036854775808", "0.5", "1e308", "-1e308", "@deep", R"("")", R"("x")", R"(",")",
    R"("-1")", R"("0x")", R"("2147483647")", R"("-2147483648")", R"("99999999999999999999")", R"("nan")",
    R"("1e308")", R"("\u0000\u00ff")", R"("@deep")", R"("{\"aux_in_1\": {\"configured\": @deep}}")",
    R"("2147483647, -2147483648, 2147483647, -2147483648, 2147483647, -2147483648, 2147483647, -2147483648")"};
// clang-format on

// Breadth first, without the document itself.
std::vector<json*> ValuesOf(json& document) {
  std::vector<json*> values{&document};
  for (std::size_t next = 0; next < values.size(); ++next) {
    if (values[next]->is_structured()) {
      for (json& member : *values[next]) {
        values.push_back(&member);
      }
    }
  }
  values.erase(values.begin());
  return values;
}

std::string Edit(std::string_view file, std::string_view edits) {
  constexpr std::size_t EditSize = 3;
  constexpr std::size_t MaxEdits = 8;
  constexpr std::string_view Placeholder = R"("@edit")";

  std::string text(file);
  for (utilities::ByteReader in(utilities::AsBytes(edits.substr(0, MaxEdits * EditSize)));
       in.Remaining() >= EditSize;) {
    json document = json::parse(text, /*cb=*/nullptr, /*allow_exceptions=*/false);
    const std::vector<json*> values = ValuesOf(document);
    if (values.empty()) {
      break;
    }
    *values[in.U16Be() % values.size()] = json::parse(Placeholder);
    text = document.dump();
    text.replace(text.find(Placeholder), Placeholder.size(), Replacements[in.U8() % std::size(Replacements)]);
  }
  return ExpandNesting(text);
}

void Use(const std::filesystem::path& folder, std::string_view script) {
  network::physical::FileConnectionMonitor monitor({{CameraId, CameraId}});
  monitor.Shutdown();  // It then scans only when asked to.
  monitor.AddDirectory(folder);
  utilities::RunGuarded([&] { monitor.ListUvcProducts(); });
  for (const auto& connection : monitor.RefreshConnections()) {
    RunScript(script, protocol::connection::MakeFacade(connection));
  }
}

void RunFile(std::string_view input) {
  Fields fields(input);
  const std::string_view file = fields.Next();
  const std::string_view script = fields.Next();
  const std::string before = Edit(file, fields.Next());

  const test::TemporaryDirectory folder;
  folder.Write(FileName, before);
  Use(folder.Path(), script);

  const std::string after = folder.Read(FileName);
  Require(after == before || (json::accept(before) && json::accept(after)), "The file was damaged.");
  Require(std::distance(std::filesystem::directory_iterator(folder.Path()), {}) == 1, "A file was left behind.");
}

// Each script goes with the file as it leaves it, which then holds the very keys that the script reads.
void AddSeeds(const json& document, std::vector<std::string>& seeds) {
  const test::TemporaryDirectory folder;
  const auto connection = protocol::connection::MakeFacade(
      std::make_shared<network::physical::FileConnection>(folder.Write(FileName, document.dump())));
  for (const std::string& script : SampleScripts(*connection)) {
    folder.Write(FileName, document.dump());
    RunScript(script, connection);
    const json used = json::parse(folder.Read(FileName));
    seeds.push_back(Fields::Join({used.dump(), script}));
  }
  json defaults = document;
  protocol::channel::DefaultDynamicProperties(document.at("type"), defaults);
  for (const auto& generator : defaults.at("dynamicProperties").items()) {
    const std::string& key = generator.key();
    json generating = document;
    generating["dynamicProperties"][key] = generator.value();
    seeds.push_back(Fields::Join({generating.dump(), protocol::channel::CamelToSnake(key.substr(key.rfind('/') + 1))}));
  }
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (const char* type : {"qorb5", "dual-qorb", "qorb9", "visk8", "generic-uvc", "VEXA_SystemHub", "VEXA_AudioBar"}) {
    for (const char* build : {"release", "manufacturing"}) {
      json document{{"type", type}, {"buildType", build}, {"serialNumber", "1"}, {"friendlyName", "Camera"}};
      document["state"] = {{"firmwareVersion", "9.9.9"}, {"vid", CameraId}, {"pid", CameraId}};
      if (type == std::string_view("VEXA_SystemHub")) {
        protocol::channel::VexaCounts{.hubs = 1, .bars = 1, .pods = 1}.StoreIn(document);
      }
      AddSeeds(document, seeds);
    }
  }
  return seeds;
}

}  // namespace

const Harness DeviceFiles{"device-files", RunFile, Seeds};

}  // namespace zelmar::fuzz
