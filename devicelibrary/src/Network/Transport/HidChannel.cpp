#include "Network/Transport/HidChannel.h"

#include <chrono>
#include <string>
#include <utility>

#include "Network/Transport/UsbClasses.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/Guid.h"
#include "Utilities/Logging/TraceAgent.h"
#include "Utilities/Text.h"

namespace zelmar::network::transport {
namespace {

using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

constexpr std::chrono::milliseconds InterruptTimeout{300};

std::string WithoutBraces(const platform::Guid& id) {
  const std::string text = utilities::GuidToString(id);
  return text.substr(1, text.size() - 2);
}

}  // namespace

HidChannel::HidChannel(std::unique_ptr<platform::HidCollection> collection)
    : Channel(ChannelType::Hid, std::to_wstring(collection->HandleValue())), collection_(std::move(collection)) {}

utilities::Bytes HidChannel::Read(std::uint8_t reportId) {
  utilities::Bytes blank(ReportSize);
  blank.front() = reportId;

  utilities::Bytes report = blank;
  const platform::Result<> read = UsesInterruptReports()
                                      ? collection_->ReadInput(report, platform::TimeoutLength(InterruptTimeout))
                                      : collection_->GetFeature(report);
  return read.Ok() ? report : blank;
}

bool HidChannel::Write(utilities::ByteView report) {
  utilities::Bytes whole = utilities::ToBytes(report);
  whole.resize(ReportSize);
  return UsesInterruptReports() ? collection_->WriteOutput(whole, platform::TimeoutLength(InterruptTimeout)).Ok()
                                : collection_->SetFeature(whole).Ok();
}

std::vector<std::shared_ptr<HidChannel>> GetHidChannelList(const platform::Guid& containerId) {
  Trace(TraceLevel::Info, TraceKind::Base, "GetHidChannelList (%s) ==>", WithoutBraces(containerId).c_str());

  platform::Usb& usb = platform::Service<platform::Usb>::Get();
  std::vector<std::shared_ptr<HidChannel>> channels;
  unsigned error = 0;
  for (const auto& entry : usb.ListInterfaces(HidInterfaceClass)) {
    // A collection that does not say which device it belongs to is taken to belong to this one.
    if (!entry.Ok() || entry->device.containerId.value_or(containerId) != containerId) {
      continue;
    }
    Trace(TraceLevel::Info, TraceKind::Base, "DevicePath: %s", utilities::WideToUtf8(entry->path).c_str());
    auto collection = usb.OpenHid(entry->path);
    if (!collection.Ok()) {
      error = static_cast<unsigned>(collection.Error().code);
      Trace(TraceLevel::Error, TraceKind::Base, "%s failed. Err: %u", std::string(collection.Error().call).c_str(),
            error);
      break;
    }
    channels.push_back(std::make_shared<HidChannel>(std::move(*collection)));
  }

  if (channels.empty()) {
    Trace(TraceLevel::Warning, TraceKind::Base, "!!! No channel found !!!");
  }
  Trace(TraceLevel::Info, TraceKind::Base, "<== GetHidChannelList - channel_list size: %zu  Err: %u", channels.size(),
        error);
  return channels;
}

}  // namespace zelmar::network::transport
