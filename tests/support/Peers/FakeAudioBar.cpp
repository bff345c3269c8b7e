#include "support/Peers/FakeAudioBar.h"

#include <utility>

#include "Utilities/ByteWriter.h"
#include "Utilities/Crc32.h"
#include "Utilities/Text.h"
#include "support/Peers/Queues.h"

namespace zelmar::test {
namespace {

using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using utilities::ToBytes;

constexpr std::uint8_t ConfigurationReport = 0x6A;
constexpr std::uint8_t FirmwareCommandReport = 0x66;
constexpr std::uint8_t FirmwareVersionReport = 0x67;
constexpr std::uint8_t FirmwareStatusReport = 0x68;
constexpr std::uint8_t FileTransferReport = 0x6C;

constexpr std::uint16_t ManufacturingBit = 0x8000;

enum class Product { Qorb7 = 1, Qorb5 = 2, Qorb9 = 3, VexaHub = 4 };

Product ProductOf(const AudioBarModel& model) { return static_cast<Product>(model.productId & ~ManufacturingBit); }
bool IsManufacturing(const AudioBarModel& model) { return (model.productId & ManufacturingBit) != 0; }

// What the host reads to identify the device, list its parts and follow its status.
std::map<std::pair<std::uint8_t, std::uint8_t>, Bytes> StartingValues(const AudioBarModel& model) {
  const bool manufacturing = IsManufacturing(model);
  const Bytes serial = ToBytes(model.serial);
  const Bytes boxAddress = ByteWriter().U16Be(0x001A).U32Be(utilities::Crc32(0, serial)).Take();
  const Bytes barAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  const Bytes noBar(6);
  const Bytes idleStatus(16);
  switch (ProductOf(model)) {
    case Product::Qorb7:
      return {{{2, 1}, boxAddress}, {{3, 1}, barAddress}};
    case Product::Qorb5:
      return {{{manufacturing ? 4 : 5, manufacturing ? 23 : 11}, serial}};
    case Product::Qorb9:
      return {{{manufacturing ? 7 : 8, manufacturing ? 23 : 11}, serial},
              {{2, 1}, boxAddress},
              {{3, 1}, barAddress},
              {{3, 2}, noBar},
              {{128, 0}, idleStatus}};
    case Product::VexaHub:
      return {{{manufacturing ? 7 : 0, 2}, serial},
              {{0, 3}, {2, 0, 0, 0}},  // The API version.
              {{0, 9}, {1, 0, 0, 0}},  // The UCP version.
              {{128, 0}, idleStatus}};
  }
  return {};
}

}  // namespace

class FakeAudioBar::Endpoint final : public UsbResponder {
 public:
  Endpoint(std::shared_ptr<FakeAudioBar> bar, Link link) : bar_(std::move(bar)), link_(link) {}

  bool Receive(const Bytes& data) override { return bar_->Receive(link_, data); }
  std::optional<Bytes> Send(std::uint8_t reportId) override { return bar_->Send(link_, reportId); }

 private:
  const std::shared_ptr<FakeAudioBar> bar_;
  const Link link_;
};

FakeAudioBar::FakeAudioBar(AudioBarModel model) : model_(std::move(model)), values_(StartingValues(model_)) {
  SetVersion(model_.version);
}

FakeUsbDevice FakeAudioBar::UsbDevice() {
  const auto endpoint = [this](Link link) { return std::make_shared<Endpoint>(shared_from_this(), link); };
  const bool classic = ProductOf(model_) != Product::VexaHub;

  FakeUsbDevice device{.productId = model_.productId, .serial = utilities::Utf8ToWide(model_.serial)};
  if (classic) {
    device.hid = {{0xFFA0, endpoint(Link::Firmware)}, {0xFFA2, endpoint(Link::Configuration)}};
  }
  if (model_.ucp || !classic) {
    device.hid.push_back({.usagePage = 0xFFCC, .responder = endpoint(Link::UniConnect), .interruptReports = true});
  }
  if (Attached(Port::Bulk)) {
    device.winUsb = FakeWinUsb{.responder = endpoint(Link::Bulk)};
  }
  return device;
}

void FakeAudioBar::Attach(Port port, std::shared_ptr<UsbResponder> responder) {
  const std::lock_guard lock(mutex_);
  attached_[port] = std::move(responder);
}

void FakeAudioBar::SetValue(std::uint8_t category, std::uint8_t function, Bytes value) {
  const std::lock_guard lock(mutex_);
  values_[{category, function}] = std::move(value);
}

std::optional<Bytes> FakeAudioBar::GetValue(std::uint8_t category, std::uint8_t function) const {
  const std::lock_guard lock(mutex_);
  const auto found = values_.find({category, function});
  return found != values_.end() ? std::optional(found->second) : std::nullopt;
}

void FakeAudioBar::OnRequest(std::uint8_t category, std::uint8_t function, Handler handler) {
  const std::lock_guard lock(mutex_);
  handlers_[{category, function}] = std::move(handler);
}

void FakeAudioBar::SetVersion(device::firmware::Version version) {
  // The category of the version property, by product id.
  constexpr std::uint8_t Released[] = {0, 1, 5, 8, 0};
  constexpr std::uint8_t Manufacturing[] = {0, 1, 4, 7, 0};
  const auto category = (IsManufacturing(model_) ? Manufacturing : Released)[static_cast<int>(ProductOf(model_))];
  ByteWriter value;
  if (ProductOf(model_) == Product::Qorb7) {
    value.U8(version.major).U8(version.minor).U16Be(version.build);
  } else {
    value.Zeros(4).U8(version.major).U8(version.minor).U32Be(version.build).PadTo(16);
  }

  const std::lock_guard lock(mutex_);
  version_ = version;
  values_[{category, 1}] = value.Take();
}

void FakeAudioBar::SetSilent(bool silent) {
  const std::lock_guard lock(mutex_);
  silent_ = silent;
}

std::vector<Bytes> FakeAudioBar::Reports() const {
  const std::lock_guard lock(mutex_);
  return reports_;
}

std::vector<WireRequest> FakeAudioBar::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

bool FakeAudioBar::Receive(Link link, const Bytes& report) {
  {
    const std::lock_guard lock(mutex_);
    reports_.push_back(report);
    if (silent_) {
      return true;
    }
  }
  const std::uint8_t reportId = report.front();
  switch (link) {
    case Link::Configuration:
      return reportId == ConfigurationReport && ReceiveConfiguration(report);
    case Link::Firmware:
      return reportId == FirmwareVersionReport ||
             (reportId == FirmwareCommandReport && Forward(Port::FirmwareLoad, report)) ||
             (reportId == FileTransferReport && Forward(Port::FileTransfer, report));
    case Link::UniConnect:
      return ReceiveUniConnect(report);
    case Link::Bulk:
      return Forward(Port::Bulk, report);
  }
  return false;
}

std::optional<Bytes> FakeAudioBar::Send(Link link, std::uint8_t reportId) {
  if (const std::lock_guard lock(mutex_); silent_) {
    return std::nullopt;
  }
  switch (link) {
    case Link::Configuration:
      return reportId == ConfigurationReport ? TakeReply(link) : std::nullopt;
    case Link::Firmware:
      return SendFirmwareReport(reportId);
    case Link::UniConnect: {
      const std::optional<Bytes> reply = TakeReply(link);
      return reply ? reply : Fetch(Port::BlockTransfer, reportId);
    }
    case Link::Bulk:
      return Fetch(Port::Bulk, reportId);
  }
  return std::nullopt;
}

bool FakeAudioBar::ReceiveConfiguration(const Bytes& report) {
  const std::size_t frameOffset = ProductOf(model_) == Product::Qorb7 ? 2 : 1;
  const std::optional<WireRequest> request = DecodeRequest(ByteView(report).subspan(frameOffset));
  const std::optional<Bytes> reply = request ? Answer(*request) : std::nullopt;

  // A feature report holds only the latest reply.
  const std::lock_guard lock(mutex_);
  replies_[Link::Configuration].clear();
  if (reply) {
    replies_[Link::Configuration].push_back(ByteWriter().U8(ConfigurationReport).Append(*reply).Take());
  }
  return true;
}

bool FakeAudioBar::ReceiveUniConnect(const Bytes& report) {
  const std::optional<WireRequest> request = DecodeRequest(report);
  if (!request) {
    return Forward(Port::BlockTransfer, report);
  }
  if (const std::optional<Bytes> reply = Answer(*request); reply && request->wantsReply) {
    const std::lock_guard lock(mutex_);
    replies_[Link::UniConnect].push_back(*reply);
  }
  return true;
}

std::optional<Bytes> FakeAudioBar::SendFirmwareReport(std::uint8_t reportId) const {
  switch (reportId) {
    case FirmwareVersionReport:
      return VersionReport();
    case FirmwareStatusReport:
      return Fetch(Port::FirmwareLoad, reportId);
    case FileTransferReport:
      return Fetch(Port::FileTransfer, reportId);
    default:
      return std::nullopt;
  }
}

std::optional<Bytes> FakeAudioBar::Answer(const WireRequest& request) {
  Handler handler;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    handler = handlers_[{request.category, request.function}];
  }
  return handler ? handler(request) : AnswerFromTable(request);
}

Bytes FakeAudioBar::AnswerFromTable(const WireRequest& request) {
  if (request.isSet) {
    SetValue(request.category, request.function, request.payload);
    return ValueReply(request, request.payload);
  }
  if (const std::optional<Bytes> value = GetValue(request.category, request.function)) {
    return ValueReply(request, *value);
  }
  constexpr std::uint8_t InvalidFunctionId = 9;
  return request.isUcp ? ErrorReply(request, InvalidFunctionId)
                       : ConfigurationFrame(request.version, request.sequence, request.destination, request.source,
                                            {request.category, request.function});
}

std::optional<Bytes> FakeAudioBar::TakeReply(Link link) {
  const std::lock_guard lock(mutex_);
  return TakeNext(replies_[link]);
}

// The version takes the place of the report id. Byte 7 tells the build type.
Bytes FakeAudioBar::VersionReport() const {
  const std::lock_guard lock(mutex_);
  ByteWriter out;
  if (ProductOf(model_) == Product::Qorb7) {
    return out.U8(0).U8(version_.major).U8(version_.minor).U8(0).U8(version_.build).Zeros(2).U8('R').Take();
  }
  return out.U8(version_.major)
      .U8(version_.minor)
      .U32Be(version_.build)
      .U8(0)
      .U8(IsManufacturing(model_) ? 3 : 0)
      .Take();
}

bool FakeAudioBar::Forward(Port port, const Bytes& report) const {
  const auto responder = Attached(port);
  return responder && responder->Receive(report);
}

std::optional<Bytes> FakeAudioBar::Fetch(Port port, std::uint8_t reportId) const {
  const auto responder = Attached(port);
  return responder ? responder->Send(reportId) : std::nullopt;
}

std::shared_ptr<UsbResponder> FakeAudioBar::Attached(Port port) const {
  const std::lock_guard lock(mutex_);
  const auto found = attached_.find(port);
  return found != attached_.end() ? found->second : nullptr;
}

}  // namespace zelmar::test
