/*
 * Checks how version and boot state replies of differing layouts become text, and how the
 * arguments of the related commands are turned into requests or refused. The tables run commands
 * on a scripted device. Two tests go beyond them: one asks the agent which commands it lists, the
 * other compares the fields of a decoded status record.
 */
#include <gtest/gtest.h>

#include "Device/Configuration/DeviceRecords.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace device::configuration;

TEST(Versions, VersionTexts) {
  // Reads as 1, 5 and the big-endian number 00 01 ba 68, which is 0x1BA68, or 113256. The hub
  // sends the same six bytes after four others, and the decoder has to skip those.
  const std::string version = "01 05 00 01 ba 68";
  // Byte order differs between commands: ucp_ver reads 0a 01 as 0x010A, or 266, although
  // firmware_version is big-endian. The uboot_version text keeps one zero byte, so the expected
  // string is built with its length of 5; otherwise it would end at that zero.
  ExpectCases({
      {"firmware_version", {Qorb5}, {}, "5/1/5 ?", version, "'1.5.113256'"},
      {"firmware_version", {VexaHub}, {}, "0/1 ?", "09 09 09 09 " + version + " 00 00 00 00 00 00", "'1.5.113256'"},
      {"firmware_version", {Qorb7}, {}, "1/1/2 ?", "02 05 09 07", "'2.5.7'"},
      {"firmware_version", {Qorb9}, {}, "8/1/8 ?", "01 05 00 01 ba", "'failed to get string'"},
      {"firmware_version_bar_3", {VexaHub}, {}, "0/1 ? route 92 09 00 10 01 08 00", version, "'1.5.113256'"},
      {"uboot_version", {VexaBar}, {}, "0/19 ?", "32 33 00 00", std::string("'23\0'", 5)},
      {"ucp_ver", {VexaPod}, {}, "0/9 ?", "02 05 0a 01", "'Ver: 2.5.266'"},
      {"api_compat_ver", {VexaHub}, {}, "0/3 ?", "04 00 02 01", "'Ver: 4 CompatVer: 258'"},
      {"api_compat_ver", {VexaHub}, {}, "0/3 ?", "04 00 02", "'failed to get string'"},
      {"fw_build_type", InFactory(GenericUvc), {}, "", "", "'manufacturing'"},
      {"fw_build_type", {.build = device::firmware::BuildType::Unknown}, {}, "", "", "''"},
      {"fw_build_type", {Qorb5}, {1}, "", "", Refused("this command is read-only.")},
  });
}

TEST(Versions, EmmcImagesAreReadWithArguments) {
  const std::string outOfRange = "ErrorUnknownArgument: BoundedValueException (FW Ver ";
  // The plain command sends 00 as its second byte whatever the second argument is, while the
  // internal one sends the component. An argument of -1 is reported as 255, but 260 is refused as
  // 260 and does not wrap round to the valid type 4.
  ExpectCases({
      {"firmware_version_emmc", {VexaHub}, {1, 2}, "0/15 ? 01 00", "01 00 01 02 00 03 00 01 00 00", "'258.3.65536'"},
      {"firmware_version_emmc", {VexaHub}, {}, "", "", Refused("this function requires 1 arguments (FW Ver Type)")},
      {"firmware_version_emmc", {VexaHub}, {-1}, "", "", outOfRange + "Type): !(0<=255<=4)"},
      {"firmware_version_emmc", {VexaHub}, {260}, "", "", outOfRange + "Type): !(0<=260<=4)"},
      {"firmware_version_emmc_internal",
       {VexaHub},
       {4, 3},
       "0/15 ? 04 03",
       "04 03",
       "'Invalid payload data size returned.'"},
      {"firmware_version_emmc_internal", {VexaHub}, {4, 256}, "", "", outOfRange + "Component): !(0<=256<=3)"},
  });
}

TEST(Versions, BootState) {
  // Values without a name are printed as numbers, such as wear 0c as 12 or next image 05 as 5. For
  // jtag_lock the second byte may be absent, and the error code is then 0.
  ExpectCases({
      {"flash_health",
       {VexaHub},
       {},
       "5/33 ?",
       "01 0c 02",
       "'SLC wear: 0 - 10% used; MLC wear: 12; EOL status: warning'"},
      {"flash_health", {VexaHub}, {}, "5/33 ?", "01 0b", "-1"},
      {"jtag_lock", InFactory(VexaBar), {}, "7/27 ?", "00", "'Lock status: Unlocked, OCOTP Error code: 0'"},
      {"jtag_lock", InFactory(VexaBar), {}, "7/27 ?", "02 11", "'Lock status: Locked, OCOTP Error code: 17'"},
      {"active_boot_image", {VexaHub}, {}, "1/9 ?", "01 05", "'Current image: App1Image; Next image: 5'"},
      {"active_boot_image", {VexaPod}, {}, "1/9 ?", "04 01", "4 RecoveryImage"},
      {"active_boot_image", {Qorb9}, {}, "8/50/8 ?", "05", "5 F5"},
      {"active_boot_image", {Qorb5}, {}, "5/50/5 ?", "01", "1"},
  });
}

// Only the listing depends on the factory build: the BootState table runs the same command on a
// plain hub and gets an answer.
TEST(Versions, TheHubListsItsBootImageOnlyInTheFactory) {
  EXPECT_FALSE(ScriptedDevice({VexaHub}).agent.LoadCommands().HasCommand("active_boot_image"));
  EXPECT_TRUE(ScriptedDevice(InFactory(VexaHub)).agent.LoadCommands().HasCommand("active_boot_image"));
}

TEST(Versions, TheHubsUpdater) {
  // Action 10 needs a second argument to pass the count check but does not send it. 266 would be
  // 10 if cut to a byte, so its refusal shows that the check uses the full value.
  ExpectCases({
      {"zfwup", {VexaHub}, {3, 0x1234}, "0/10 = 03 34 12", "", "3 StartParse"},
      {"zfwup", {VexaHub}, {10, 1}, "0/10 = 0a", "", "10 UpdateBegin"},
      {"zfwup", {VexaHub}, {3}, "", "", Refused("invalid number of arguments. ")},
      {"zfwup", {VexaHub}, {1}, "", "", Refused("not implemented. ")},
      {"zfwup", {VexaHub}, {7}, "", "", Refused("invalid action type. ")},
      {"zfwup", {VexaHub}, {266}, "", "", Refused("invalid action type. ")},
      {"zfwup_stat", {VexaHub}, {2}, "0/11 ? 02", "01 02 03 04 05", "record 22"},
      {"zfwup_stat", {VexaHub}, {}, "0/11 ?", "01 02 03 04", "-1"},
      {"zfwup_stat", {VexaHub}, {1, 2}, "", "", Refused("this command is read only.")},
  });
  const auto status = [](const char* reply) {
    return Decoded("zfwup_stat", {VexaHub}, reply)->GetRecord<ZfwupStatus>();
  };
  // The two optional bytes count only as a pair: a sixth byte on its own is dropped and both
  // fields stay 0.
  EXPECT_EQ(status("01 02 03 04 05 06"), (ZfwupStatus{1, 2, 3, 4, 5, 0, 0}));
  EXPECT_EQ(status("01 02 03 04 05 06 07"), (ZfwupStatus{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace zelmar::test
