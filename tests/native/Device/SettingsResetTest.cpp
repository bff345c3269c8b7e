/*
 * Checks what a reset of the audio settings writes and how it reports those writes, on simulated
 * products and on a fake bar on USB. The answer's text is a JSON array with one object for each
 * write, which the first two tests parse to compare names, values and order. The last test looks
 * into the bar itself instead of the answer.
 */
#include <string>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "native/Device/UsbBench.h"
#include "support/Services/OutputCapture.h"
#include "support/SimulatedProduct.h"

namespace zelmar::test {
namespace {

using device::ProductType;
using device::command::ResponsePtr;
using utilities::Bytes;

TEST(SettingsReset, WritesInTheOrderOfTheNamesAndReportsEach) {
  const auto namesIn = [](const ResponsePtr& response) {
    std::string names;
    for (const nlohmann::json& write : nlohmann::json::parse(response->text)) {
      // dump keeps the JSON form of the value, so a number gives speaker_bass_level=13 while a
      // string keeps its quotes, as in room_dimensions_internal="0".
      names += write["name"].get<std::string>() + "=" + write["value"].dump() + " ";
    }
    return names;
  };
  const SimulatedProduct qorb7({.type = ProductType::Qorb7});
  EXPECT_EQ(namesIn(Await([&](const auto& done) { qorb7->ResetAudioSettings(done); })),
            "auxiliary_output_state=0 echo_reduction_level=1 maximum_bubble_distance_x=100 "
            "maximum_bubble_distance_y=100 microphone_gain=6 microphonic_pickup=0 noise_reduction_level=1 "
            "presentation_mode=0 presentation_mode_enabled_state=0 presenter_bar_id=0 speaker_bass_level=13 "
            "speaker_treble_level=90 voice_amplification_aux_in=0 voice_amplification_level=25 ");

  const SimulatedProduct qorb9({.type = ProductType::Qorb9});
  const ResponsePtr cleanUp = Await([&](const auto& done) { qorb9->PostConfigResetSettingsCleanUp(done); });
  // The names are in alphabetical order but for room_dimensions_internal, which comes last.
  EXPECT_EQ(namesIn(cleanUp),
            "auxiliary_output_state=0 dynamic_boost_enabled=0 echo_reduction_level=1 microphone_ducking_enabled=0 "
            "microphone_gain=6 microphonic_pickup=0 noise_reduction_level=1 speaker_bass_level=16 "
            "speaker_treble_level=90 voice_amplification=0 voice_amplification_aux_in=0 voice_amplification_level=25 "
            "room_dimensions_internal=\"0\" ");
  EXPECT_THAT(cleanUp->text, testing::HasSubstr(R"({"code":200,"message":"success","name":"speaker_bass_level",)"
                                                R"("success":true,"value":16})"));
}

TEST(SettingsReset, FailedWritesAreReportedUnderSuccess) {
  const OutputCapture quiet;
  const SimulatedProduct pod({.type = ProductType::VexaPod});
  const ResponsePtr response = Await([&](const auto& done) { pod->ResetAudioSettings(done); });
  EXPECT_EQ(response->status, "Success");
  const nlohmann::json report = nlohmann::json::parse(response->text);
  // An index past the end of a const JSON array is undefined, so a wrong size has to stop the test
  // before report[0] is read.
  ASSERT_EQ(report.size(), 5U);
  EXPECT_EQ(report[0]["code"], 418);
  EXPECT_EQ(report[0]["success"], false);
}

TEST(SettingsReset, FollowsAConfigurationResetBeforeThatAnswers) {
  UsbBench bench({});
  EXPECT_TRUE(Set(bench.Start(), "reset_configuration", {1})->Ok());
  // No wait stands between the answer and this look, so the value must be in the bar by the time
  // Set returns.
  EXPECT_EQ(bench.bar->GetValue(5, 5), Bytes{25});
}

}  // namespace
}  // namespace zelmar::test
