// The versions of what a device runs, its boot state, and the hub's own updater.

#include <array>
#include <span>

#include "Device/Configuration/DeviceRecords.h"
#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

// Handles the three reply layouts shared by most version properties in this file: a four-byte one
// for Qorb7, a six-byte one, and a longer one that puts a prefix before the same six bytes. A
// reply too short for its layout gives NoStringText.
void DecodeVersion(const Command& command, Response& response) {
  constexpr std::size_t LongReplySize = 16;
  constexpr std::size_t LongReplyPrefix = 4;
  ByteReader in(response.payload);
  firmware::Version version;
  if (command.Product() == ProductType::Qorb7) {
    // The third byte is skipped, so 2, 4, 0, 7 is read as the numbers 2, 4 and 7. The braces
    // guarantee that the reads happen from left to right.
    version = {in.U8(), in.U8(), in.Skip(1).U8()};
  } else {
    // A reply of 16 bytes or more has its version at offset 4, a shorter one at offset 0. The
    // length is the only sign of the prefix, so it must be measured before anything is read.
    in.Skip(in.Remaining() >= LongReplySize ? LongReplyPrefix : 0);
    // The last number takes four bytes, high byte first, as build numbers outgrow 16 bits: 01 05
    // 00 05 C6 C6 is 1, 5 and 378566.
    version = {in.U8(), in.U8(), in.U32Be()};
  }
  response.SetText(in.Ok() ? ToString(version) : NoStringText);
}

// Apart from Qorb7, which has one row for its known builds, the products have separate rows for
// ordinary and manufacturing firmware, because the two answer under different ids.
constexpr Property FirmwareVersion{
    .name = "firmware_version",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 1, 5}, AnyVersion},
                 {Qorb5, {4, 1, 4}, AnyVersion, Manufacturing},
                 {Qorb7, {1, 1, 2}, AnyVersion, KnownBuilds},
                 {Qorb9, {8, 1, 8}, AnyVersion},
                 {Qorb9, {7, 1, 7}, AnyVersion, Manufacturing},
                 {AnyVexa, {0, 1, 8}, AnyVersion},
                 {AnyVexa, {0, 1, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeVersion,
};

constexpr Property FirmwareVersionChip1{
    .name = "firmware_version_chip1",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 129, 7}, AnyVersion, Manufacturing}, {VexaHub, {0, 1, 7}, AnyVersion, KnownBuilds}},
    .prepare = ReachSecondChip,
    .decode = DecodeVersion,
};

// The ids are the same for all six names. The index chooses the port that the request is sent to,
// not the function, so this uses ReachIndexedPort and not AddIndexToFunction.
constexpr Property FirmwareVersionBar{
    .family = {"firmware_version_bar_0", "firmware_version_bar_1", "firmware_version_bar_2", "firmware_version_bar_3",
               "firmware_version_bar_4", "firmware_version_bar_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {0, 1, 0}, Since(1, 3, 0)}},
    .prepare = ReachIndexedPort,
    .decode = DecodeVersion,
};

// The second ids form a run across four properties: bootloader, recovery, boot02 and boot03 are 51
// to 54 on ordinary firmware and 28 to 31 on manufacturing firmware. Mind this run when changing
// one of them.
constexpr Property Boot02FirmwareVersion{
    .name = "boot02_firmware_version",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 53, 5}, Since(1, 3, 0)},
                 {Qorb5, {4, 30, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 53, 8}, Since(0, 9, 0)},
                 {Qorb9, {7, 30, 7}, Since(0, 7, 0), Manufacturing}},
    .decode = DecodeVersion,
};

constexpr Property Boot03FirmwareVersion{
    .name = "boot03_firmware_version",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 54, 5}, Since(1, 3, 0)},
                 {Qorb5, {4, 31, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 54, 8}, Since(0, 9, 0)},
                 {Qorb9, {7, 31, 7}, Since(0, 7, 0), Manufacturing}},
    .decode = DecodeVersion,
};

constexpr Property BootloaderVersion{
    .name = "bootloader_version",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 51, 5}, Since(1, 2, 0)},
                 {Qorb5, {4, 28, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 51, 8}, AnyVersion},
                 {Qorb9, {7, 28, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeVersion,
};

constexpr Property BootloaderVersionChip1{
    .name = "bootloader_version_chip1",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 149, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeVersion,
};

constexpr Property RecoveryFirmwareVersion{
    .name = "recovery_firmware_version",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 52, 5}, Since(1, 0, 0)},
                 {Qorb5, {4, 29, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 52, 8}, Since(0, 9, 0)},
                 {Qorb9, {7, 29, 7}, Since(0, 9, 0), Manufacturing}},
    .decode = DecodeVersion,
};

// Appends the type and then the component, the order that the request needs. The type must lie
// within 0 to 4 and the component within 0 to 3, and the prefix in the message tells the caller
// which of the two was out of bounds.
void AppendEmmcImage(Command& command, int type, int component) {
  command.payload.U8(LowByte(RequireWithin(0, 4, AsUnsignedByte(type), "BoundedValueException (FW Ver Type): ")));
  command.payload.U8(
      LowByte(RequireWithin(0, 3, AsUnsignedByte(component), "BoundedValueException (FW Ver Component): ")));
}

// One value is enough: without a second one the component is sent as 0, which is the request that
// EncodeEmmcType builds as well.
void EncodeEmmcTypeAndComponent(Command& command) {
  const auto values =
      RequireValues(command, 1, "this function requires 2 arguments (FW Ver Type and FW Ver Component)");
  AppendEmmcImage(command, values[0], values.size() > 1 ? values[1] : 0);
}

void EncodeEmmcType(Command& command) {
  AppendEmmcImage(command, RequireValues(command, 1, "this function requires 1 arguments (FW Ver Type)").front(), 0);
}

// Needs ten bytes: two that are skipped, two 16-bit numbers and a 32-bit one, all with the high
// byte first. The first two numbers are wider here than in DecodeVersion, so the decoders cannot
// stand in for each other.
void DecodeEmmcVersion(const Command&, Response& response) {
  ByteReader in(response.payload);
  const firmware::Version version{in.Skip(2).U16Be(), in.U16Be(), in.U32Be()};
  response.SetText(in.Ok() ? ToString(version) : InvalidSizeText);
}

// The values choose an image and store nothing. AlwaysGet therefore keeps the request a get
// although it has values, and ValuePolicy::Always has them encoded all the same.
constexpr Property FirmwareVersionEmmcInternal{
    .name = "firmware_version_emmc_internal",
    .access = ReadOnly,
    .products = {{VexaHub, {0, 15, 0}, Since(1, 20, 0)}},
    .hidden = true,
    .prepare = AlwaysGet,
    .values = ValuePolicy::Always,
    .encode = EncodeEmmcTypeAndComponent,
    .decode = DecodeEmmcVersion,
};

// Sends the same ids as the internal variant but offers the type alone, with names for the values
// 0 to 4, and leaves the component at 0.
constexpr Property FirmwareVersionEmmc{
    .name = "firmware_version_emmc",
    .access = ReadOnly,
    .range = {0, 4, 0},
    .texts = {{0, "SecBoot"}, {1, "App1"}, {2, "App2"}, {3, "Mfg"}, {4, "Recovery"}},
    .products = {{VexaHub, {0, 15, 0}, Since(1, 20, 0)}},
    .prepare = AlwaysGet,
    .values = ValuePolicy::Always,
    .encode = EncodeEmmcType,
    .decode = DecodeEmmcVersion,
};

// Some replies count the terminating zero as part of the text, and it would otherwise end up in
// the string. One such character is removed; an empty text does not end with it, so pop_back is
// not reached then.
void DecodeUbootVersion(const Command& command, Response& response) {
  DecodeTextReply(command, response);
  if (response.text.ends_with('\0')) {
    response.text.pop_back();
  }
}

constexpr Property UbootVersion{
    .name = "uboot_version",
    .access = ReadOnly,
    .products = {{AnyVexa, {0, 19, 0}, Since(1, 8, 0)}},
    .minUcpApiVersion = 2,
    .decode = DecodeUbootVersion,
};

constexpr Property UbootVersionBar{
    .family = {"uboot_version_bar_0", "uboot_version_bar_1", "uboot_version_bar_2", "uboot_version_bar_3",
               "uboot_version_bar_4", "uboot_version_bar_5"},
    .access = ReadOnly,
    .products = {{VexaHub, {0, 19, 0}, Since(1, 3, 0)}},
    .minUcpApiVersion = 2,
    .prepare = ReachIndexedPort,
    .decode = DecodeUbootVersion,
};

// The build type is known since the device started, so nothing is sent.
ResponsePtr ReportBuildType(Command& command) {
  const firmware::BuildType type = command.DeviceInfo().buildType;
  ResponsePtr response = command::MakeResponse("Success");
  // An unknown build type is not an error: the response is still a success, just without a name.
  response->SetText(type != firmware::BuildType::Unknown ? std::string(NameOf(type)) : "");
  return response;
}

// There are no products and no encoder or decoder, because execute answers from the device
// information. It is exempt from validation for lack of rows to validate against.
constexpr Property FwBuildType{
    .name = "fw_build_type",
    .access = ReadOnly,
    .validated = false,
    .execute = ReportBuildType,
};

// Reads one 32-bit word, low byte first, and leaves its meaning to Describe. As a template
// argument, the function makes each use a plain decoder that fits the property's decode field.
template <std::string (*Describe)(std::uint32_t word)>
void DecodePackedVersion(const Command&, Response& response) {
  ByteReader in(response.payload);
  const std::uint32_t word = in.U32Le();
  response.SetText(in.Ok() ? Describe(word) : NoStringText);
}

// The low half is the version and the high half the compatible version: 0x00020005 gives "Ver: 5
// CompatVer: 2".
std::string ApiVersionText(std::uint32_t word) { return Format("Ver: %u CompatVer: %u", word & 0xFFFF, word >> 16); }

std::string UcpVersionText(std::uint32_t word) {
  // The shift binds tighter than the mask, so the middle number is (word >> 8) & 0xFF. The word
  // 0x00030201 splits into 1, 2 and 3, the last being 16 bits wide.
  return "Ver: " + firmware::ToString({word & 0xFF, word >> 8 & 0xFF, word >> 16});
}

constexpr Property ApiCompatVer{
    .name = "api_compat_ver",
    .access = ReadOnly,
    .products = {{VexaHub, {0, 3, 7}, AnyVersion, KnownBuilds}},
    .minUcpApiVersion = 0,
    .hidden = true,
    .decode = DecodePackedVersion<ApiVersionText>,
};

constexpr Property UcpVer{
    .name = "ucp_ver",
    .access = ReadOnly,
    .products = {{AnyVexa, {0, 9, 0}, AnyVersion, KnownBuilds}},
    .minUcpApiVersion = 0,
    .hidden = true,
    .decode = DecodePackedVersion<UcpVersionText>,
};

// A value that the table does not cover is shown as its number, so that a state added by newer
// firmware stays visible and is not passed off as a known one.
std::string NameOrNumber(std::span<const char* const> names, std::uint8_t value) {
  return NameOr(names, value, std::to_string(value));
}

// Three bytes are indexes into the tables, counted from 0. A wear byte of 3 reads "20 - 30% used"
// and 11 reads "lifetime exceeded", while 12 lies past the table and is shown as "12".
void DecodeFlashHealth(const Command&, Response& response) {
  constexpr std::array Wear{"unknown % used", "0 - 10% used",  "10 - 20% used",  "20 - 30% used",
                            "30 - 40% used",  "40 - 50% used", "50 - 60% used",  "60 - 70% used",
                            "70 - 80% used",  "80 - 90% used", "90 - 100% used", "lifetime exceeded"};
  constexpr std::array EndOfLife{"unknown", "ok", "warning", "urgent"};
  ByteReader in(response.payload);
  std::string text = "SLC wear: " + NameOrNumber(Wear, in.U8());
  text += "; MLC wear: " + NameOrNumber(Wear, in.U8());
  text += "; EOL status: " + NameOrNumber(EndOfLife, in.U8());
  SetTextIfRead(response, in, text);
}

constexpr Property FlashHealth{
    .name = "flash_health",
    .access = ReadOnly,
    .products = {{VexaHub, {5, 33, 8}, Since(1, 5, 378566)}},
    .minUcpApiVersion = 2,
    .decode = DecodeFlashHealth,
};

void DecodeJtagLock(const Command&, Response& response) {
  ByteReader in(response.payload);
  const char* state = in.U8() != 0 ? "Locked" : "Unlocked";
  // The reader is checked after the first byte and before the second is read. A check after both
  // would turn a valid reply of one byte into NoStringText.
  if (in.Ok()) {
    response.SetText(Format("Lock status: %s, OCOTP Error code: %d", state, in.U8()));  // The code is optional.
  } else {
    response.SetText(NoStringText);
  }
}

constexpr Property JtagLock{
    .name = "jtag_lock",
    .access = ReadOnly,
    .products = {{VexaBar | VexaPod, {7, 27, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeJtagLock,
};

// The position is the image number that the device uses, so the order must not change.
// PrepareBootImage lists these names for callers, and DecodeBootImage turns reply bytes into them.
constexpr std::array VexaBootImages{"SystemImage", "App1Image", "App2Image", "MfgImage", "RecoveryImage"};

// The value names are filled in per product because the same number means different images: 1 is
// App1Image on a Vexa device and F1 on Qorb9. Qorb5 gets no names here.
void PrepareBootImage(Command& command) {
  if (IsVexa(command.Product())) {
    ListOnlyForManufacturing(command);
    std::uint8_t image = 0;
    for (const char* text : VexaBootImages) {
      command.valueTexts.emplace(image++, text);
    }
  } else if (command.Product() == ProductType::Qorb9) {
    // The numbers are not contiguous, 4 and 6 having no name, so they are listed as pairs and not
    // counted up as for the Vexa images.
    command.valueTexts = {{1, "F1"}, {2, "F2"}, {3, "F3"}, {5, "F5"}, {7, "F7"}};
  }
}

// Only the hub reports two images. The bytes 1 and 2 become "Current image: App1Image; Next image:
// App2Image". Bars and pods are Vexa devices too, but they answer with one byte like the rest.
void DecodeBootImage(const Command& command, Response& response) {
  if (!command.IsHub()) {
    DecodeByte(command, response);
    return;
  }
  ByteReader in(response.payload);
  std::string text = "Current image: " + NameOrNumber(VexaBootImages, in.U8());
  text += "; Next image: " + NameOrNumber(VexaBootImages, in.U8());
  SetTextIfRead(response, in, text);
}

constexpr Property ActiveBootImage{
    .name = "active_boot_image",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 50, 5}, Since(1, 0, 0)},
                 {Qorb5, {4, 27, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 50, 8}, AnyVersion},
                 {Qorb9, {7, 27, 7}, AnyVersion, Manufacturing},
                 {VexaHub, {1, 9, 8}, Since(0, 4, 0), KnownBuilds},
                 {VexaBar | VexaPod, {1, 9, 8}, Since(0, 9, 0), KnownBuilds}},
    .prepare = PrepareBootImage,
    .decode = DecodeBootImage,
};

void EncodeUpdateAction(Command& command) {
  const int value = command.Values().front();
  const std::uint8_t action = LowByte(value);
  // The whole value is tested as well as its low byte, since 257 would otherwise be cut to 1 and
  // pass as LinuxFwup. The names declared on the property double as the list of known actions.
  if (!command::FitsByte(value) || !command.valueTexts.contains(action)) {
    Refuse("invalid action type. ");
  }
  command.payload.U8(action);
  if (action == StartParse) {
    // The action itself is the first value, so the check for two asks for one argument beyond it.
    // That checksum follows the action byte as 16 bits, low byte first.
    const int packageCrc = RequireValues(command, 2, "invalid number of arguments. ")[1];
    // Of the named actions just StartParse and UpdateBegin get through, and UpdateBegin consists
    // of the action byte alone.
    command.payload.U16Le(LowWord(packageCrc));
  } else if (action != UpdateBegin) {
    Refuse("not implemented. ");
  }
}

// The names are more than labels: EncodeUpdateAction refuses a number that is not among them, so
// removing an entry also disables its action.
constexpr Property ZfwupCmd{
    .name = "zfwup",
    .access = WriteOnly,
    .texts = {{0, "Validate"},
              {1, "LinuxFwup"},
              {2, "Decrypt"},
              {StartParse, "StartParse"},
              {4, "UbootFwup"},
              {5, "ToggleBootnum"},
              {UpdateBegin, "UpdateBegin"}},
    .products = {{VexaHub, {0, 10, 0}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .sentOnce = true,
    .encode = EncodeUpdateAction,
};

// Sends the low byte of the first value, so there must be one. GetWithUpTo<1> on the property
// keeps a request with that value a get.
void EncodeUpdateQuery(Command& command) { command.payload.U8(LowByte(command.Values().front())); }

void DecodeUpdateStatus(const Command&, Response& response) {
  ByteReader in(response.payload);
  // The five bytes that a reply must have, read in the order of the braces.
  ZfwupStatus status{.gstat = in.U8(), .fwProg = in.U8(), .comp = in.U8(), .state = in.U8(), .stProg = in.U8()};
  // This check stands before the optional bytes, so only the five required ones decide between a
  // status record and NoValue.
  if (!in.Ok()) {
    response.SetInteger(NoValue);
    return;
  }
  // The file counters are taken as a pair or not at all. In a reply of five or six bytes both keep
  // the defaults of the record.
  if (in.Remaining() >= 2) {
    status.currFile = in.U8();
    status.totalFiles = in.U8();
  }
  response.SetRecord(ResponseValueType::FirmwareUpdateStatus, status);
}

constexpr Property ZfwupStat{
    .name = "zfwup_stat",
    .access = ReadOnly,
    .products = {{VexaHub, {0, 11, 0}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = GetWithUpTo<1>,
    .encode = EncodeUpdateQuery,
    .decode = DecodeUpdateStatus,
};

}  // namespace

void RegisterVersions(command::CommandRegistry& registry) {
  Register(registry, {&FirmwareVersion, &FirmwareVersionChip1, &FirmwareVersionBar, &Boot02FirmwareVersion,
                      &Boot03FirmwareVersion, &BootloaderVersion, &BootloaderVersionChip1, &RecoveryFirmwareVersion,
                      &FirmwareVersionEmmcInternal, &FirmwareVersionEmmc, &UbootVersion, &UbootVersionBar});
  Register(registry,
           {&FwBuildType, &ApiCompatVer, &UcpVer, &FlashHealth, &JtagLock, &ActiveBootImage, &ZfwupCmd, &ZfwupStat});
}

}  // namespace zelmar::device::configuration
