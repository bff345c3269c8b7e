#include "Network/Transport/HidChannel.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "Network/Transport/UsbClasses.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/Guid.h"
#include "Utilities/Logging/TraceAgent.h"
#include "Utilities/Text.h"

namespace zelmar::network::transport {
namespace {

using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

// Of every transfer: a device that stops answering must not hold its caller for ever.
constexpr std::chrono::milliseconds TransferTimeout{300};

std::string WithoutBraces(const platform::Guid& id) {
  const std::string text = utilities::GuidToString(id);
  return text.substr(1, text.size() - 2);
}

// A collection without such reports refuses every length, and so the usual one.
std::size_t LengthOf(std::uint16_t declared) { return declared != 0 ? declared : HidChannel::ReportSize; }

bool IsInterruptPage(const platform::HidIdentity& identity) {
  return UsagePage{identity.usagePage} == UsagePage::UniConnect;
}

// Our devices declare reports of 64 bytes. Other lengths work, but tell of a device that we do not know as well.
void TraceUnusualLengths(const platform::HidCollection& collection) {
  const platform::HidReportLengths lengths = collection.ReportLengths();
  const bool usual = IsInterruptPage(collection.Identity())
                         ? lengths.input == HidChannel::ReportSize && lengths.output == HidChannel::ReportSize
                         : lengths.feature == HidChannel::ReportSize;
  if (!usual) {
    Trace(TraceLevel::Warning, TraceKind::Base, "Report lengths: input %u, output %u, feature %u",
          unsigned{lengths.input}, unsigned{lengths.output}, unsigned{lengths.feature});
  }
}

std::shared_ptr<HidChannel> FindOpen(const std::vector<std::shared_ptr<Channel>>& open, const std::wstring& path) {
  for (const auto& channel : open) {
    if (auto hid = std::dynamic_pointer_cast<HidChannel>(channel); hid && hid->GetPath() == path) {
      return hid;
    }
  }
  return nullptr;
}

}  // namespace

HidChannel::HidChannel(std::unique_ptr<platform::HidCollection> collection, std::wstring path)
    : Channel(ChannelType::Hid, std::to_wstring(collection->HandleValue())),
      collection_(std::move(collection)),
      path_(std::move(path)),
      readLength_(LengthOf(IsInterruptPage(collection_->Identity()) ? collection_->ReportLengths().input
                                                                    : collection_->ReportLengths().feature)),
      writeLength_(LengthOf(IsInterruptPage(collection_->Identity()) ? collection_->ReportLengths().output
                                                                     : collection_->ReportLengths().feature)) {}

utilities::Bytes HidChannel::Read(std::uint8_t reportId) {
  utilities::Bytes report(readLength_);
  report.front() = reportId;
  const platform::Duration timeout = platform::TimeoutLength(TransferTimeout);
  const platform::Result<> read =
      UsesInterruptReports() ? collection_->ReadInput(report, timeout) : collection_->GetFeature(report, timeout);
  NoteOutcome(read);
  if (!read.Ok()) {
    utilities::Bytes blank(ReportSize);
    blank.front() = reportId;
    return blank;
  }
  report.resize(std::max<std::size_t>(report.size(), ReportSize));
  return report;
}

bool HidChannel::Write(utilities::ByteView report) {
  if (report.size() > writeLength_ && !utilities::AllZero(report.subspan(writeLength_))) {
    return false;
  }
  utilities::Bytes whole = utilities::ToBytes(report.first(std::min(report.size(), writeLength_)));
  whole.resize(writeLength_);
  const platform::Duration timeout = platform::TimeoutLength(TransferTimeout);
  const platform::Result<> written =
      UsesInterruptReports() ? collection_->WriteOutput(whole, timeout) : collection_->SetFeature(whole, timeout);
  NoteOutcome(written);
  return written.Ok();
}

// Only ERROR_DEVICE_NOT_CONNECTED says that the device has gone. Other failures that an unplugged device may give, such
// as ERROR_GEN_FAILURE, are also those of a device that refused one request, and a time-out is no answer at all: for
// those the departure is told by the device's removal. A handle whose device has gone never serves again, so the mark
// stays, whichever thread's transfer it was.
void HidChannel::NoteOutcome(const platform::Result<>& transfer) {
  constexpr std::int64_t ErrorDeviceNotConnected = 1167;
  if (!transfer.Ok() && transfer.Error().code == ErrorDeviceNotConnected) {
    deviceGone_ = true;
  }
}

std::vector<std::wstring> ListHidCollections(const platform::Guid& containerId) {
  std::vector<std::wstring> paths;
  for (const auto& entry : platform::Service<platform::Usb>::Get().ListInterfaces(HidInterfaceClass)) {
    // A collection that does not say which device it belongs to is taken to belong to this one.
    if (entry.Ok() && entry->device.containerId.value_or(containerId) == containerId) {
      paths.push_back(entry->path);
    }
  }
  return paths;
}

// The system keeps some collections for itself (keyboards, mice, pens, touch screens), and any of them may come
// before ours, so one that cannot be opened ends nothing.
std::vector<std::shared_ptr<HidChannel>> GetHidChannelList(const platform::Guid& containerId,
                                                           const std::vector<std::wstring>& listed,
                                                           const std::vector<std::shared_ptr<Channel>>& open,
                                                           UsbInterfaceRefusals* refused,
                                                           UsbInterfaceHandles* handles) {
  Trace(TraceLevel::Info, TraceKind::Base, "GetHidChannelList (%s) ==>", WithoutBraces(containerId).c_str());

  platform::Usb& usb = platform::Service<platform::Usb>::Get();
  std::vector<std::shared_ptr<HidChannel>> channels;
  unsigned error = 0;
  for (const std::wstring& path : listed) {
    Trace(TraceLevel::Info, TraceKind::Base, "DevicePath: %s", utilities::WideToUtf8(path).c_str());
    if (auto channel = FindOpen(open, path)) {
      channels.push_back(std::move(channel));
      continue;
    }
    OpenedInterface opened =
        OpenInterface(handles, containerId, UsbInterfaceKind::HidCollection, path, [&]() -> OpenedInterface {
          auto collection = usb.OpenHid(path);
          if (!collection.Ok()) {
            return UsbInterfaceRefusal{
                .kind = UsbInterfaceKind::HidCollection, .name = path, .failure = collection.Error()};
          }
          TraceUnusualLengths(**collection);
          return std::make_shared<HidChannel>(std::move(*collection), path);
        });
    if (auto* refusal = std::get_if<UsbInterfaceRefusal>(&opened)) {
      // Only the system's refusals have a failed call.
      if (refusal->cause == UsbInterfaceRefusal::Cause::Refused) {
        error = static_cast<unsigned>(refusal->failure.code);
        Trace(TraceLevel::Error, TraceKind::Base, "%s failed. Err: %u", std::string(refusal->failure.call).c_str(),
              error);
      }
      if (refused != nullptr) {
        refused->push_back(std::move(*refusal));
      }
      continue;
    }
    channels.push_back(std::static_pointer_cast<HidChannel>(std::get<std::shared_ptr<Channel>>(std::move(opened))));
  }

  if (channels.empty()) {
    Trace(TraceLevel::Warning, TraceKind::Base, "!!! No channel found !!!");
  }
  Trace(TraceLevel::Info, TraceKind::Base, "<== GetHidChannelList - channel_list size: %zu  Err: %u", channels.size(),
        error);
  return channels;
}

std::vector<std::shared_ptr<HidChannel>> GetHidChannelList(const platform::Guid& containerId) {
  return GetHidChannelList(containerId, ListHidCollections(containerId), {}, nullptr, nullptr);
}

}  // namespace zelmar::network::transport
