/*
 * Checks how a category and a file name resolve to a numeric id, and what the refusal says when
 * either is unknown. RefusalOf turns both results into text, so a name that wrongly resolves shows
 * up as a readable mismatch.
 */
#include "Device/File/FileCatalogue.h"

#include <gmock/gmock.h>

#include "Device/Command/Refusal.h"

namespace zelmar::device::file {
namespace {

std::string RefusalOf(const char* category, const char* name) {
  try {
    return "resolved to " + std::to_string(ResolveFileId(category, name));
  } catch (const command::UnsupportedCommandException& refusal) {
    return refusal.what();
  }
}

TEST(FileCatalogue, PutsTheIndexAboveTheCategory) {
  // The high byte is the file's index and the low byte its category: 0x0701 is index 7 of Image,
  // whose low byte is 1. MixerEngine has 0x0A in its low byte, unlike the other two Data rows.
  const std::tuple<const char*, const char*, FileId> cases[] = {
      {"Data", "IotCredentials", 0x0100}, {"Data", "FwUpdate", 0x0900},        {"Data", "MixerEngine", 0x000A},
      {"Image", "ImgPowerOn", 0x0001},    {"Image", "ImgHelmdeckUrl", 0x0701}, {"Image", "DotImgInCall", 0x1D01},
      {"Image", "ImgRecovery", 0x3101},   {"Wav", "PowerOn", 0x0002},          {"Wav", "VolumeMinimum", 0x0D02}};
  for (const auto& [category, name, id] : cases) {
    EXPECT_EQ(ResolveFileId(category, name), id) << name;
  }
}

TEST(FileCatalogue, RefusalsListTheChoicesInOrder) {
  EXPECT_EQ(RefusalOf("data", "IotCredentials"),
            "UnsupportedCommandException: invalid file category <data>\n\tValid category values are:\n"
            "\t\tData\n\t\tImage\n\t\tWav\n");
  // A prefix of a valid name does not match. The choices are sorted by name and not by id:
  // FwUpdate (0x0900) comes before IotCredentials (0x0100), and capitals sort before small
  // letters, so EC2Impulse precedes ErrorLog.
  EXPECT_EQ(RefusalOf("Data", "Iot"),
            "UnsupportedCommandException: invalid file name<Iot> for this category.\n"
            "\tValid file name values for \"Data\" category are:\n"
            "\t\tBubbleMap\n\t\tConfiguration\n\t\tEC1Impulse\n\t\tEC2Impulse\n\t\tErrorLog\n\t\tFTImpulse\n"
            "\t\tFwUpdate\n\t\tIotCredentials\n\t\tMicrophoneCapture\n\t\tMixerEngine\n");
  EXPECT_THAT(RefusalOf("Wav", "MixerEngine"),
              testing::StartsWith("UnsupportedCommandException: invalid file name for this category.\n"
                                  "\tValid file name values for \"Wav\" category are:\n"
                                  "\t\tCalDone\n\t\tCountDown\n\t\tHangUp\n"));
}

}  // namespace
}  // namespace zelmar::device::file
