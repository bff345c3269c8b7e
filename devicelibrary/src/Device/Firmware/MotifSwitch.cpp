#include "Device/Firmware/MotifSwitch.h"

#include <chrono>
#include <optional>
#include <string>

#include "Utilities/Console.h"

namespace zelmar::device::firmware {
namespace {

using command::Response;
using command::ResponseValueType;

constexpr char MotifProperty[] = "selected_motif";
constexpr std::chrono::seconds SwitchingTime{2};

void PrintFailure(const Response& response) {
  if (!response.Ok()) {
    utilities::PrintLine("\n--- Error " + std::to_string(response.code) + ": " + response.message + "\n--- " +
                         response.detail);
  }
}

std::optional<int> ReadMotif(const AgentSession& session) {
  const command::ResponsePtr response = session.Request(MotifProperty);
  if (!response->Ok()) {
    PrintFailure(*response);
    return std::nullopt;
  }
  if (response->valueType != ResponseValueType::Integer) {
    utilities::PrintLine(response->text);
    return std::nullopt;
  }
  utilities::PrintLine((response->text.empty() ? "" : response->text + " | ") + std::to_string(response->integer));
  return response->integer;
}

command::ResponsePtr SelectClassicMotif(const AgentSession& session) {
  const auto catalogue = session.GetCatalogue();
  const command::CommandDescriptor* property = catalogue->Find(MotifProperty);
  const std::optional<int> classic = property != nullptr ? command::FindNamedValue(*property, "Classic") : std::nullopt;
  return classic ? session.Request(MotifProperty, {*classic}) : command::MakeResponse("ErrorUnknownArgument");
}

}  // namespace

void MotifSwitch::PrepareMotifForFirmwareUpdate() {
  if (state_.GetProductType() != ProductType::Qorb5) {
    return;
  }
  // A load that was cut off, by shutdown or by the loss of the device, may have left our motif on the display.
  if (const std::optional<int> motif = ReadMotif(session_); motif && remembered_ == NoMotif) {
    remembered_ = *motif;
  }
  PrintFailure(*SelectClassicMotif(session_));
  tasks_.Pause(SwitchingTime);
}

void MotifSwitch::RestoreSelectedMotif() {
  if (const int motif = remembered_.exchange(NoMotif); motif != NoMotif) {
    PrintFailure(*session_.Request(MotifProperty, {motif}));
    tasks_.Pause(SwitchingTime);
  }
}

}  // namespace zelmar::device::firmware
