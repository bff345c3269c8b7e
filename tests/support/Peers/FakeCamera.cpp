#include "support/Peers/FakeCamera.h"

#include <zlib.h>

#include <algorithm>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "Utilities/Guid.h"
#include "Utilities/Text.h"
#include "support/Peers/Queues.h"

namespace zelmar::test {
namespace {

using platform::Result;
using platform::VideoControlRange;
using platform::VideoControlValue;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using utilities::Format;
using Address = std::pair<std::uint8_t, std::uint8_t>;

constexpr platform::Failure Refused{"KsProperty", 0x8007001F};
constexpr platform::Failure NotFound{"GetRange", 0x80070490};

constexpr Address Status{23, 4};
constexpr Address Command{23, 5};
constexpr Address Data{23, 6};
constexpr Address WriteFlash{23, 7};
constexpr Address Credentials{25, 1};

constexpr std::size_t HeaderSize = 13;
constexpr std::uint8_t SerialObject = 39;
constexpr std::uint8_t VersionObject = 43;

// Not in the order of their ids, as nothing promises that.
constexpr std::pair<std::uint8_t, const char*> PropertySets[] = {
    {25, "{71C3F5D8-0A2B-4C69-BD47-E9F2816A05D3}"},
    {16, "{D2E8C145-7B3F-4E90-A6D2-51F0B7C39E84}"},
    {23, "{E47A2C91-6D08-4B35-9F1C-82D5E0A6B3C7}"},
    {20, "{5B9C0E37-2F64-4D1A-B8E5-C7A31F6D2098}"},
};

Bytes MakeBlock(std::uint8_t type, std::size_t offset, std::size_t total, ByteView data) {
  ByteWriter out;
  out.U8(type);
  for (const std::size_t field : {offset, total, data.size()}) {
    out.U32Le(static_cast<std::uint32_t>(field));
  }
  return out.Append(data).Take();
}

}  // namespace

class FakeCamera::Controls final : public platform::VideoControls {
 public:
  Controls(std::shared_ptr<FakeCamera> camera, std::string set) : camera_(std::move(camera)), set_(std::move(set)) {}

  Result<VideoControlRange> GetRange(std::uint32_t property) override {
    return Serve<VideoControlRange>(property, " range", [](Control& control) { return control.range; });
  }

  Result<VideoControlValue> Get(std::uint32_t property) override {
    return Serve<VideoControlValue>(property, "?", [](Control& control) { return control.value; });
  }

  Result<> Set(std::uint32_t property, VideoControlValue value) override {
    return Serve<std::monostate>(property, Format("=%d/%d", value.value, value.flags), [value](Control& control) {
      control.value = value;
      return std::monostate();
    });
  }

 private:
  template <typename T>
  Result<T> Serve(std::uint32_t property, const std::string& operation, const std::function<T(Control&)>& action) {
    const std::string name = set_ + std::to_string(property);
    Result<T> result = Refused;
    camera_->Serve(name + operation, [&] {
      std::optional<Control>& control = camera_->controls_.try_emplace(name, Control{}).first->second;
      result = control ? Result<T>(action(*control)) : NotFound;
      return true;
    });
    return result;
  }

  const std::shared_ptr<FakeCamera> camera_;
  const std::string set_;
};

class FakeCamera::Unit final : public platform::ExtensionNode {
 public:
  Unit(std::shared_ptr<FakeCamera> camera, std::uint8_t id, const char* propertySet)
      : camera_(std::move(camera)), id_(id), propertySet_(utilities::StringToGuid(propertySet).value()) {}

  bool Supports(const platform::Guid& propertySet) override { return propertySet == propertySet_; }

  std::uint32_t Length(const platform::Guid& propertySet, std::uint8_t selector) override {
    return Supports(propertySet) && Address(id_, selector) == Data ? camera_->options_.blockSize : 0;
  }

  Result<> Get(const platform::Guid& propertySet, std::uint8_t selector, std::span<std::uint8_t> data) override {
    return Serve(propertySet, Format("%d.%d?%zu", id_, selector, data.size()), [&] {
      const std::optional<Bytes> value = camera_->ReadUnit(id_, selector);
      if (!value || value->size() != data.size()) {
        return false;
      }
      std::ranges::copy(*value, data.begin());
      return true;
    });
  }

  Result<> Set(const platform::Guid& propertySet, std::uint8_t selector, ByteView data) override {
    const std::string start = utilities::ToHex(data.first(std::min(data.size(), HeaderSize)));
    return Serve(propertySet, Format("%d.%d=%s", id_, selector, start.c_str()),
                 [&] { return camera_->WriteUnit(id_, selector, data); });
  }

 private:
  Result<> Serve(const platform::Guid& propertySet, const std::string& request, const std::function<bool()>& action) {
    return Supports(propertySet) && camera_->Serve(request, action) ? Result<>() : Refused;
  }

  const std::shared_ptr<FakeCamera> camera_;
  const std::uint8_t id_;
  const platform::Guid propertySet_;
};

FakeCamera::FakeCamera(FakeCameraOptions options) : options_(std::move(options)) {
  units_ = {
      {Status, Bytes(1)}, {Command, Bytes(5)}, {Credentials, Bytes(257)}, {{25, 5}, Bytes(8)}, {{25, 13}, Bytes(16)}};
  for (const std::uint8_t selector : Bytes{4, 5, 12, 13, 14, 15, 17, 23, 24, 25, 27}) {
    units_[{16, selector}] = Bytes(1);
  }
  for (const std::uint8_t selector : Bytes{1, 2, 3, 4, 5}) {
    units_[{20, selector}] = Bytes(1);
  }
  objects_ = {{42, Bytes(45, 42)}, {44, Bytes(9, 44)}, {45, Bytes(213, 45)}, {46, Bytes(68, 46)}, {47, Bytes(171, 47)}};
  objects_[SerialObject] = ByteWriter().Append(options_.serial).PadTo(64).Take();
  SetVersion(10, 1, 2);
}

FakeUsbDevice FakeCamera::UsbDevice() {
  FakeUsbDevice device{
      .vendorId = options_.vendorId, .productId = options_.productId, .serial = utilities::Utf8ToWide(options_.serial)};
  platform::VideoDevice& video = device.video.emplace().device;
  video.friendlyName = L"Room camera";
  video.cameraControl = std::make_shared<Controls>(shared_from_this(), "cc");
  video.videoProcAmp = std::make_shared<Controls>(shared_from_this(), "vp");
  if (options_.vendorId == FakeCameraOptions().vendorId) {
    for (const auto& [id, propertySet] : PropertySets) {
      video.nodes.push_back(std::make_shared<Unit>(shared_from_this(), id, propertySet));
    }
  }
  return device;
}

void FakeCamera::SetControl(const std::string& control, VideoControlValue value, VideoControlRange range) {
  const std::lock_guard lock(mutex_);
  controls_[control] = Control{value, range};
}

void FakeCamera::RemoveControl(const std::string& control) {
  const std::lock_guard lock(mutex_);
  controls_[control] = std::nullopt;
}

void FakeCamera::SetUnit(std::uint8_t unit, std::uint8_t selector, Bytes value) {
  const std::lock_guard lock(mutex_);
  units_[{unit, selector}] = std::move(value);
}

void FakeCamera::SetObject(std::uint8_t number, Bytes data) {
  const std::lock_guard lock(mutex_);
  objects_[number] = std::move(data);
}

void FakeCamera::SetVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t build) {
  SetObject(VersionObject, ByteWriter().Zeros(96).U8(major).U8(minor).U8(build).PadTo(111).Take());
}

void FakeCamera::ScriptBlocks(const std::vector<Bytes>& blocks) {
  const std::lock_guard lock(mutex_);
  blocks_.assign(blocks.begin(), blocks.end());
  blocksScripted_ = true;
}

void FakeCamera::ScriptWriteFlash(const std::vector<WriteFlashStatus>& statuses) {
  const std::lock_guard lock(mutex_);
  writeFlash_.assign(statuses.begin(), statuses.end());
}

void FakeCamera::Fail(std::string start) {
  const std::lock_guard lock(mutex_);
  failures_.push_back(std::move(start));
}

void FakeCamera::OnRequest(std::function<void(const std::string&)> observer) {
  const std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<std::string> FakeCamera::TakeRequests() {
  const std::lock_guard lock(mutex_);
  return std::exchange(requests_, {});
}

std::vector<FakeCamera::File> FakeCamera::Files() const {
  const std::lock_guard lock(mutex_);
  return files_;
}

bool FakeCamera::Serve(const std::string& request, const std::function<bool()>& action) {
  std::unique_lock lock(mutex_);
  requests_.push_back(request);
  const auto matches = [&](const std::string& start) { return request.starts_with(start); };
  const bool ok = std::ranges::none_of(failures_, matches) && action();
  const auto observer = observer_;
  lock.unlock();
  if (observer) {
    observer(request);
  }
  return ok;
}

std::optional<Bytes> FakeCamera::ReadUnit(std::uint8_t unit, std::uint8_t selector) {
  const Address address{unit, selector};
  if (address == Data && !blocks_.empty()) {
    return ByteWriter().Append(NextOrLast(blocks_)).PadTo(options_.blockSize).Take();
  }
  if (address == WriteFlash) {
    const WriteFlashStatus status = NextOrLast(writeFlash_);
    return ByteWriter().U8(0).U8(status.state).Zeros(4).U32Le(status.done).U32Le(status.whole).Take();
  }
  const auto control = units_.find(address);
  return control != units_.end() ? std::optional(control->second) : std::nullopt;
}

bool FakeCamera::WriteUnit(std::uint8_t unit, std::uint8_t selector, ByteView data) {
  const Address address{unit, selector};
  if (address == Data) {
    return ReceiveBlock(data);
  }
  const auto control = units_.find(address);
  if (control == units_.end() || control->second.size() != data.size()) {
    return false;
  }
  control->second = utilities::ToBytes(data);
  if (address == Command) {
    ReceiveCommand(data.front());
  } else if (address == Credentials && data.front() == ' ') {
    control->second.front() = 1;
  }
  return true;
}

void FakeCamera::ReceiveCommand(std::uint8_t command) {
  constexpr std::uint8_t StartUpgrade = 32;
  constexpr std::uint8_t ConfigArchive = 34;
  if (command == StartUpgrade || command == ConfigArchive) {
    files_.push_back({.command = command});
  } else if (objects_.contains(command) && !blocksScripted_) {
    QueueObject(objects_.at(command));
  }
}

// Blocks have to arrive whole and in order.
bool FakeCamera::ReceiveBlock(ByteView block) {
  utilities::ByteReader in(block);
  const std::uint8_t type = in.U8();
  const std::size_t offset = in.U32Le();
  const std::size_t total = in.U32Le();
  const ByteView data = in.Take(in.U32Le());
  if (block.size() != options_.blockSize || !in.Ok() || !utilities::AllZero(in.Rest()) || type > 1 || files_.empty()) {
    return false;
  }
  Bytes& received = type == 0 ? files_.back().descriptor : files_.back().data;
  if (offset != received.size() || offset + data.size() > total) {
    return false;
  }
  received.insert(received.end(), data.begin(), data.end());
  return true;
}

void FakeCamera::QueueObject(const Bytes& object) {
  const auto size = static_cast<std::uint32_t>(object.size());
  const auto crc = static_cast<std::uint32_t>(crc32(0, object.data(), size));
  blocks_ = {MakeBlock(1, 0, 8, ByteWriter().U32Le(size).U32Le(crc).View())};
  const std::size_t chunkSize = options_.blockSize - HeaderSize;
  for (std::size_t offset = 0; offset < size; offset += chunkSize) {
    blocks_.push_back(MakeBlock(0, offset, size, ByteView(object).subspan(offset, std::min(chunkSize, size - offset))));
  }
  blocks_.push_back(MakeBlock(3, 0, 0, {}));
}

}  // namespace zelmar::test
