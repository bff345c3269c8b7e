/*
 * Builds a map of setting names and values for the product, writes them one by one through the
 * agent session, and collects the outcomes as JSON. Both resets start from the same shared
 * settings and add their own. As the map is sorted by name, writes and report follow the alphabet
 * and not the order in which the code lists the settings. The work is done on the caller's thread,
 * pauses included.
 */
#include "Device/SettingsReset.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelmar::device {

namespace {

// The values of each write, which take place in the order of their names.
using Settings = std::map<std::string, std::vector<int>>;

// Follows failed writes as well, and also the last one.
constexpr std::chrono::milliseconds PauseAfterWrite{100};
constexpr std::chrono::seconds PauseBeforeRoomReset{2};
constexpr std::size_t RoomRecordValues = 10;

// Later blocks add to earlier ones: five settings for any product, 6 in all for a Qorb5, 9 for a
// Qorb7 and 11 for a Qorb9, which passes through both of the last two blocks.
Settings SettingsOfBothGroups(ProductType product) {
  Settings settings{{"microphonic_pickup", {0}},
                    {"microphone_gain", {6}},
                    {"echo_reduction_level", {1}},
                    {"noise_reduction_level", {1}},
                    {"speaker_treble_level", {90}}};
  if (product == ProductType::Qorb5) {
    settings["speaker_bass_level"] = {25};
  }
  if (product == ProductType::Qorb7 || product == ProductType::Qorb9) {
    settings["speaker_bass_level"] = {product == ProductType::Qorb7 ? 13 : 16};
    settings["auxiliary_output_state"] = {0};
    settings["voice_amplification_level"] = {25};
    settings["voice_amplification_aux_in"] = {0};
  }
  if (product == ProductType::Qorb9) {
    settings["microphone_ducking_enabled"] = {0};
    settings["dynamic_boost_enabled"] = {0};
  }
  return settings;
}

// Comes to 14 settings for a Qorb7 (9 + 5) and also for a Qorb9 (11 + 3), which makes 1.4 seconds
// of pauses.
Settings AudioSettings(ProductType product) {
  Settings settings = SettingsOfBothGroups(product);
  if (product == ProductType::Qorb7) {
    settings["maximum_bubble_distance_x"] = {100};
    settings["maximum_bubble_distance_y"] = {100};
    settings["presenter_bar_id"] = {0};
    settings["presentation_mode"] = {0};
    settings["presentation_mode_enabled_state"] = {0};
  }
  if (product == ProductType::Qorb9) {
    settings["voice_amp_mic_gain"] = {10};
    settings["microphone_threshold"] = {64};
    settings["microphone_eq"] = {0, 0, 0};
  }
  return settings;
}

Settings CleanUpSettings(ProductType product) {
  Settings settings = SettingsOfBothGroups(product);
  if (product == ProductType::Qorb7 || product == ProductType::Qorb9) {
    settings["voice_amplification"] = {0};
  }
  return settings;
}

// Makes the writes of one reset, and keeps their report.
class ReportingWriter {
 public:
  // Keeps references, so the session and the tasks have to outlive the writer.
  ReportingWriter(const AgentSession& session, const BackgroundTasks& tasks) : session_(session), tasks_(tasks) {}

  void Write(const std::string& name, const std::vector<int>& values, const nlohmann::json& reportedValue) {
    const command::ResponsePtr response = session_.Request(name, values);
    tasks_.Pause(PauseAfterWrite);
    // nlohmann::json turns a list of pairs that start with strings into an object, so each write
    // adds one object to the array.
    report_.push_back({{"name", name},
                       {"value", reportedValue},
                       {"code", response->code},
                       {"success", response->Ok()},
                       {"message", response->Ok() ? "success" : response->message}});
  }

  void WriteAll(const Settings& settings) {
    for (const auto& [name, values] : settings) {
      // Only the first value is reported: {0, 0, 0} for "microphone_eq" appears as 0. The list
      // must not be empty, which holds for the settings built above.
      Write(name, values, values.front());
    }
  }

  command::ResponsePtr Report() const {
    command::ResponsePtr response = command::MakeResponse("Success");
    // Replaces bytes that are not valid UTF-8, which a response message may contain, where dump
    // would otherwise throw. The -1 keeps the text on one line.
    response->SetText(report_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return response;
  }

 private:
  const AgentSession& session_;
  const BackgroundTasks& tasks_;
  nlohmann::json report_ = nlohmann::json::array();
};

}  // namespace

command::ResponsePtr SettingsReset::ResetAudioSettings() const {
  ReportingWriter writer(session_, tasks_);
  writer.WriteAll(AudioSettings(state_.GetProductType()));
  return writer.Report();
}

command::ResponsePtr SettingsReset::PostConfigResetSettingsCleanUp() const {
  // Read once, so that the settings and the room reset below go by the same product.
  const ProductType product = state_.GetProductType();
  ReportingWriter writer(session_, tasks_);
  writer.WriteAll(CleanUpSettings(product));
  if (product == ProductType::Qorb9) {
    tasks_.Pause(PauseBeforeRoomReset);
    // Written outside the map, so that it comes last and after the longer pause. Its reported
    // value is the string "0", while the other writes report numbers.
    writer.Write("room_dimensions_internal", std::vector<int>(RoomRecordValues, 0), "0");
  }
  return writer.Report();
}

}  // namespace zelmar::device
