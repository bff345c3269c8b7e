#include "Device/File/FileCatalogue.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "Device/Command/Refusal.h"

namespace zelmar::device::file {
namespace {

// In every table, the position of a name gives its number.
using Names = std::span<const std::string_view>;

constexpr std::string_view FileCategoryTable[] = {"Data", "Image", "Wav"};

// From 1.
constexpr std::string_view DataFileTable[] = {"IotCredentials",    "EC1Impulse", "ErrorLog",  "Configuration",
                                              "MicrophoneCapture", "BubbleMap",  "FTImpulse", "EC2Impulse",
                                              "FwUpdate",          "MixerEngine"};

// clang-format off
constexpr std::string_view DisplayImageTable[] = {
    "ImgPowerOn", "ImgCountDown", "ImgCalibration", "ImgCalDone", "ImgConnectUsb", "ImgUsbConnected",
    "ImgUsbConnectionFailed", "ImgHelmdeckUrl", "ImgFirmwareUpdate", "ImgActiveZoneControl", "ImgError",
    "ClassicImgReady",        "ClassicTimeImgReady",        "DotImgReady",        "DotTimeImgReady",
    "ClassicImgLowPower",     "ClassicTimeImgLowPower",     "DotImgLowPower",     "DotTimeImgLowPower",
    "ClassicImgIncomingCall", "ClassicTimeImgIncomingCall", "DotImgIncomingCall", "DotTimeImgIncomingCall",
    "ClassicImgHangUp",       "ClassicTimeImgHangUp",       "DotImgHangUp",       "DotTimeImgHangUp",
    "ClassicImgInCall",       "ClassicTimeImgInCall",       "DotImgInCall",       "DotTimeImgInCall",
    "ClassicImgMute",         "ClassicTimeImgMute",         "DotImgMute",         "DotTimeImgMute",
    "ClassicImgUnMute",       "ClassicTimeImgUnMute",       "DotImgUnMute",       "DotTimeImgUnMute",
    "ClassicImgVolumeUp",     "ClassicTimeImgVolumeUp",     "DotImgVolumeUp",     "DotTimeImgVolumeUp",
    "ClassicImgVolumeDown",   "ClassicTimeImgVolumeDown",   "DotImgVolumeDown",   "DotTimeImgVolumeDown",
    "ImgFont", "ImgOverTemperature", "ImgRecovery"};
// clang-format on

constexpr std::string_view EarconTable[] = {
    "PowerOn", "CountDown", "CalDone", "Usb",      "UsbConnected", "UsbConnectionFailed", "IncomingCall",
    "HangUp",  "Mute",      "UnMute",  "VolumeUp", "VolumeDown",   "VolumeMaximum",       "VolumeMinimum"};

constexpr Names NamesByCategory[] = {DataFileTable, DisplayImageTable, EarconTable};
constexpr std::size_t DataCategory = 0;

// The size of the table when it lacks the name.
std::size_t PositionOf(std::string_view name, Names names) {
  return static_cast<std::size_t>(std::ranges::find(names, name) - names.begin());
}

std::string List(Names names) {
  std::vector<std::string> sorted(names.begin(), names.end());
  std::ranges::sort(sorted);
  std::string list;
  for (const std::string& name : sorted) {
    list += "\t\t" + name + "\n";
  }
  return list;
}

}  // namespace

FileId ResolveFileId(std::string_view category, std::string_view name) {
  const std::size_t number = PositionOf(category, FileCategoryTable);
  if (number == std::size(FileCategoryTable)) {
    command::Refuse("invalid file category <" + std::string(category) + ">\n\tValid category values are:\n" +
                    List(FileCategoryTable));
  }

  const bool isData = number == DataCategory;
  const Names names = NamesByCategory[number];
  const std::size_t position = PositionOf(name, names);
  if (position == names.size()) {
    command::Refuse("invalid file name" + (isData ? "<" + std::string(name) + ">" : "") +
                    " for this category.\n\tValid file name values for \"" + std::string(category) +
                    "\" category are:\n" + List(names));
  }

  const std::size_t index = isData ? position + 1 : position;
  return name == "MixerEngine" ? MixerEngineFile : static_cast<FileId>(index << 8 | number);
}

}  // namespace zelmar::device::file
