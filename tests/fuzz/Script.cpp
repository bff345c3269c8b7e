/*
 * Runs scripts against a connection and makes sample scripts that suit it. Each line names a
 * command, followed by its values or by a quoted text. RunScript either creates and executes the
 * commands directly or, after the prefix WholeDevice, sends them through a started Device and
 * counts its answers. Sampling and direct runs share ArgsFor and Create, so a line is sampled
 * under the same conditions as it is run.
 */
#include "fuzz/Script.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "Device/BuiltInCommands.h"
#include "Device/Command/Sequence.h"
#include "Device/Device.h"
#include "Device/PropertyText.h"
#include "Device/State/ChannelSelection.h"
#include "Utilities/Exceptions.h"
#include "Utilities/Substrings.h"
#include "fuzz/Harness.h"

namespace zelmar::fuzz {
namespace {

namespace command = device::command;
namespace names = protocol::channel::names;
using device::firmware::BuildType;
using Connection = protocol::connection::Facade;

struct Request {
  std::string name;
  std::vector<int> values;
};

const std::vector<std::string>& CommandNames() {
  static const std::vector<std::string> all = device::BuiltInCommands().GetNames();
  return all;
}

Request ParseRequest(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  // Takes the first name that is not less than the word, so each word leads to some command. The
  // search stops one short of the end, and a word beyond all names gets the last one. This needs a
  // sorted list that is not empty.
  Request request{.name = *std::lower_bound(CommandNames().begin(), CommandNames().end() - 1, word)};
  if (const std::size_t quote = line.find('"'); quote != std::string::npos) {
    // The text runs from the first quote to the end of the line and needs no closing quote, so
    // JSON can hold quotes of its own.
    request.values = device::TextToValues(ExpandNesting(line.substr(quote + 1)));
  } else {
    // Reads on after the name and stops at the first word that is no integer: \"1 2 x 3\" gives 1
    // and 2.
    request.values.assign(std::istream_iterator<int>(in), {});
  }
  return request;
}

std::vector<Request> ParseScript(std::string_view script) {
  constexpr std::size_t MaxRequests = 6;  // More would only make a run slower.
  std::vector<Request> requests;
  for (const std::string& line : utilities::Split(std::string(script), '\n')) {
    // Empty lines are passed over and do not count towards the six.
    if (!line.empty() && requests.size() < MaxRequests) {
      requests.push_back(ParseRequest(line));
    }
  }
  return requests;
}

// What an agent would give to a command, for firmware that has every property.
command::CommandArgs ArgsFor(const Connection& connection) {
  // An unknown build is treated as a release, so that commands have a definite build to go by.
  const BuildType build = connection.GetFirmwareBuildType();
  const auto ucp = device::TakeUpChannel(connection, names::UniConnect);
  return {.firmware = std::make_shared<device::firmware::Firmware>(
              device::firmware::Firmware{.productType = connection.GetProductType(),
                                         .version = {9, 9, 9},
                                         .buildType = build == BuildType::Unknown ? BuildType::Release : build}),
          .channel = ucp != nullptr ? ucp : device::TakeUpChannel(connection, names::Config),
          .header = ucp != nullptr ? command::UcpHeader : command::ConfigHeader,
          .sequence = 1};
}

// Null when it is refused.
std::unique_ptr<command::Command> Create(const Request& request, command::CommandArgs args) {
  // The arguments came by value, so the caller can use its own again for the next request.
  args.values = request.values;
  try {
    return device::BuiltInCommands().Create(request.name, args);
  } catch (...) {
    return nullptr;
  }
}

void RunCommands(const std::vector<Request>& requests, const Connection& connection) {
  const command::CommandArgs args = ArgsFor(connection);
  for (const Request& request : requests) {
    if (const auto made = Create(request, args)) {
      utilities::RunGuarded([&] { made->Execute(); });  // As on an agent's worker.
    }
  }
}

void RunDevice(const std::vector<Request>& requests, const std::shared_ptr<Connection>& connection) {
  Device device(L"fuzzed");
  device.AddConnection(connection);
  // False when the start threw, in which case no answers are owed.
  if (!utilities::RunGuarded([&] { device.Start(/*cleanMedia=*/false); })) {
    return;  // The manager drops such a device.
  }

  std::size_t answers = 0;
  const auto count = [&answers](const command::ResponsePtr& response) { answers += response != nullptr ? 1 : 0; };
  for (const auto& [name, values] : requests) {
    // A line without values is a get, any other a set.
    values.empty() ? device.GetProperty(name, values, count) : device.SetProperty(name, values, count);
  }
  device.ReadFile("Data", "IotCredentials", count);
  device.WriteFile("Data", "IotCredentials", R"({"deviceId": "a", "accessKey": "b"})", count);
  device.ResetAudioSettings(count);
  // The 3 are the file read, the file write and the audio reset, so two requests make five
  // answers. A null response does not count. The check follows the last call directly, so it
  // relies on the answers having come by then.
  Require(answers == requests.size() + 3, "A request was not answered exactly once.");
}

// The shortest list of equal values that the property takes, as a line of a script. Empty when there is none.
std::string SampleSet(const std::string& name, const command::CommandArgs& args, const command::Range& range) {
  constexpr std::size_t MaxValues = 40;
  // Prefers 1, also when both ends of the range are equal, and otherwise takes the lower end: a
  // range of 5 to 10 gives 5.
  const int value = range.Contains(1) || range.min == range.max ? 1 : static_cast<int>(range.min);
  Request request{.name = name};
  std::string line = name;
  while (request.values.size() < MaxValues) {
    request.values.push_back(value);
    line += " " + std::to_string(value);
    // Creating the command is the test of the length. A property that takes six values is refused
    // five times and then yields its name and six numbers.
    if (Create(request, args) != nullptr) {
      return line + "\n";
    }
  }
  return {};
}

}  // namespace

void RunScript(std::string_view script, const std::shared_ptr<Connection>& connection) {
  if (script.starts_with(WholeDevice)) {
    RunDevice(ParseScript(script.substr(WholeDevice.size())), connection);
  } else {
    RunCommands(ParseScript(script), *connection);
  }
}

std::vector<std::string> SampleScripts(const Connection& connection) {
  const command::CommandArgs args = ArgsFor(connection);
  command::CommandArgs probeArgs = args;
  // A probe is created without values, just to learn the access and the range. SampleSet gets the
  // arguments without this flag, so its lines pass the checks of a real request.
  probeArgs.probe = true;

  std::vector<std::string> scripts;
  for (const std::string& name : CommandNames()) {
    if (const auto probe = Create({.name = name}, probeArgs)) {
      // The bare name is a get; a writable property adds a set, if one of up to 40 values was
      // accepted.
      scripts.push_back(name + "\n" + (IsWritable(probe->access) ? SampleSet(name, args, probe->range) : ""));
    }
  }
  if (connection.GetProductType() == device::ProductType::VexaHub) {
    // SampleSet writes only numbers, so requests in JSON have to be spelled out here.
    scripts.emplace_back(R"(mixer_cfg "{"op": "GET", "qry_AudioProfile": {"endpoint_name": "aux_in_1"}})");
    scripts.emplace_back(R"(mixer_cfg "{"op": "SET", "qry_AudioProfile": {"endpoint_name": "aux_in_1", )"
                         R"("audience_mute": 1}, "update_mask": "audience_mute"})");
  }
  // A get and a set of six values for the path through a whole device.
  scripts.push_back(std::string(WholeDevice) + "microphone_array_mute\nroom_dimensions 1 1 1 1 1 1\n");
  return scripts;
}

}  // namespace zelmar::fuzz
