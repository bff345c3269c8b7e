/*
 * Gives access to the bulk interfaces of a USB device through WinUSB, as channels that read and
 * write over one pair of bulk pipes. GetBulkChannelList goes through the listed paths, reuses a
 * channel that is already open on the same path, and has OpenInterface see to the rest. On
 * construction a channel reads its product id and lets FindPipes look for a pair of pipes on the
 * first interface and those associated with it. Read and Write then use that pair, with a time
 * limit on each transfer.
 */
#include "Network/Transport/BulkChannel.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "Network/Transport/UsbClasses.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/ByteReader.h"

namespace zelmar::network::transport {
namespace {

using platform::UsbDescriptorType;
using platform::WinUsbInterface;
using utilities::ByteReader;
using utilities::Bytes;

constexpr std::chrono::milliseconds TransferTimeout{1000};
// The top bit of an endpoint address tells the direction: 0x81 is an in pipe and 0x01 an out pipe.
constexpr std::uint8_t PipeDirectionIn = 0x80;

std::uint16_t ReadProductId(WinUsbInterface& device) {
  constexpr std::uint16_t DeviceDescriptorSize = 18;
  constexpr std::size_t ProductIdOffset = 10;
  const Bytes descriptor =
      device.ReadDescriptor({.type = UsbDescriptorType::Device, .length = DeviceDescriptorSize}).ValueOr({});
  // The id is the little-endian number in bytes 10 and 11, so 34 12 in hex gives 0x1234. After a
  // failed read the descriptor is empty, and the reader gives 0.
  return ByteReader(descriptor).Skip(ProductIdOffset).U16Le();
}

std::uint8_t CountInterfaces(WinUsbInterface& device) {
  constexpr std::size_t InterfaceCountOffset = 4;
  const Bytes descriptor =
      device.ReadDescriptor({.type = UsbDescriptorType::Configuration, .length = platform::UsbConfigurationHeaderSize})
          .ValueOr({});
  // Byte 4 of the header is the number of interfaces. A failed or short read gives 0, and
  // FindPipes then tries none.
  return descriptor.size() == platform::UsbConfigurationHeaderSize
             ? ByteReader(descriptor).Skip(InterfaceCountOffset).U8()
             : 0;
}

// The last bulk pipe of each direction, if the setting has both.
std::optional<BulkPipes> PipesOfSetting(WinUsbInterface& usbInterface, std::uint8_t setting,
                                        std::uint8_t endpointCount) {
  std::optional<platform::UsbPipe> in;
  std::optional<platform::UsbPipe> out;
  for (std::uint8_t endpoint = 0; endpoint < endpointCount; ++endpoint) {
    const auto pipe = usbInterface.QueryPipe(setting, endpoint);
    // A later match overwrites an earlier one, so in pipes 0x81 and 0x83 leave 0x83. A pipe that
    // cannot be queried is passed over.
    if (pipe.Ok() && pipe->type == platform::UsbPipeType::Bulk) {
      ((pipe->id & PipeDirectionIn) != 0 ? in : out) = *pipe;
    }
  }
  return in && out ? std::optional(BulkPipes{*in, *out}) : std::nullopt;
}

// The pipes of the first alternate setting that has a pair. The setting is not selected.
std::optional<BulkPipes> PipesOfInterface(WinUsbInterface& usbInterface) {
  // The counter is wider than a byte because a std::uint8_t would wrap from 255 to 0 and the loop
  // condition would hold forever.
  for (unsigned number = 0; number <= UINT8_MAX; ++number) {
    const auto setting = static_cast<std::uint8_t>(number);
    const auto description = usbInterface.QuerySetting(setting);
    // A failed query skips just this setting, while a successful one without a value means that
    // there are no more settings.
    if (!description.Ok()) {
      continue;
    }
    if (!description->has_value()) {
      break;
    }
    if (const auto pipes = PipesOfSetting(usbInterface, setting, (*description)->endpointCount)) {
      return pipes;
    }
  }
  return std::nullopt;
}

}  // namespace

// The base reads the handle's value before firstInterface is moved from. ReadProductId goes
// through first_, so first_ has to be declared ahead of productId_ in the class.
BulkChannel::BulkChannel(std::unique_ptr<WinUsbInterface> firstInterface, std::wstring path)
    : Channel(ChannelType::Bulk, std::to_wstring(firstInterface->HandleValue())),
      first_(std::move(firstInterface)),
      path_(std::move(path)),
      productId_(ReadProductId(*first_)) {
  FindPipes();
}

void BulkChannel::FindPipes() {
  const std::uint8_t interfaceCount = CountInterfaces(*first_);
  for (std::uint8_t position = 0; position < interfaceCount; ++position) {
    std::unique_ptr<WinUsbInterface> associated;
    if (position > 0) {
      // Position 0 is first_ itself, and associated interfaces are numbered from 0 after it, so
      // position 1 opens associated interface 0. One that does not open is skipped.
      associated = first_->OpenAssociated(position - 1).ValueOr(nullptr);
      if (!associated) {
        continue;
      }
    }
    if (const auto pipes = PipesOfInterface(associated ? *associated : *first_)) {
      pipes_ = *pipes;
      // The pipe ids belong to the interface on which they were found, so it is kept with them. It
      // stays null if that is first_.
      associated_ = std::move(associated);
      return;
    }
  }
}

Bytes BulkChannel::Read() {
  Bytes data(GetMaxReadSize());
  if (!data.empty()) {
    // The buffer shrinks to what arrived. A failed transfer or a timeout counts as 0 bytes, so the
    // caller gets NothingRead for it, just as for an empty transfer.
    data.resize(PipeInterface().ReadPipe(pipes_.in.id, data, platform::TimeoutLength(TransferTimeout)).ValueOr(0));
  }
  return data.empty() ? Bytes{NothingRead} : data;
}

bool BulkChannel::Write(utilities::ByteView data) {
  // Data above the limit is refused whole, not split into several transfers.
  if (data.empty() || data.size() > GetMaxWriteSize()) {
    return false;
  }
  // A partial transfer is a failure: 40 of 64 bytes gives false. So does an error, which counts as
  // 0 bytes, since data is not empty here.
  return PipeInterface().WritePipe(pipes_.out.id, data, platform::TimeoutLength(TransferTimeout)).ValueOr(0) >=
         data.size();
}

std::vector<std::wstring> ListBulkInterfaces(const platform::Guid& containerId) {
  std::vector<std::wstring> paths;
  for (const auto& entry : platform::Service<platform::Usb>::Get().ListInterfaces(BulkInterfaceClass)) {
    // An entry without a container id equals no id, and so is left out.
    if (entry.Ok() && entry->device.containerId == containerId) {
      paths.push_back(entry->path);
    }
  }
  return paths;
}

std::vector<std::shared_ptr<BulkChannel>> GetBulkChannelList(const platform::Guid& containerId,
                                                             const std::vector<std::wstring>& listed,
                                                             const std::vector<std::shared_ptr<Channel>>& open,
                                                             UsbInterfaceRefusals* refused,
                                                             UsbInterfaceHandles* handles) {
  platform::Usb& usb = platform::Service<platform::Usb>::Get();
  std::vector<std::shared_ptr<BulkChannel>> channels;
  for (const std::wstring& path : listed) {
    const auto sameInterface = [&](const std::shared_ptr<Channel>& channel) {
      // `open` may hold channels of other types; the cast gives null for those, and they do not
      // match. That also makes the static cast of a match below valid.
      const auto bulk = std::dynamic_pointer_cast<BulkChannel>(channel);
      return bulk && bulk->GetPath() == path;
    };
    if (const auto reused = std::ranges::find_if(open, sameInterface); reused != open.end()) {
      channels.push_back(std::static_pointer_cast<BulkChannel>(*reused));
      continue;
    }
    OpenedInterface opened =
        OpenInterface(handles, containerId, UsbInterfaceKind::WinUsb, path, [&]() -> OpenedInterface {
          auto winUsb = usb.OpenWinUsb(path);
          if (!winUsb.Ok()) {
            return UsbInterfaceRefusal{.kind = UsbInterfaceKind::WinUsb, .name = path, .failure = winUsb.Error()};
          }
          return std::make_shared<BulkChannel>(std::move(*winUsb), path);
        });
    if (auto* channel = std::get_if<std::shared_ptr<Channel>>(&opened)) {
      // The static cast relies on the opener above, which makes a BulkChannel for this path.
      channels.push_back(std::static_pointer_cast<BulkChannel>(std::move(*channel)));
    } else if (refused != nullptr) {
      refused->push_back(std::get<UsbInterfaceRefusal>(std::move(opened)));
    }
  }
  return channels;
}

std::vector<std::shared_ptr<BulkChannel>> GetBulkChannelList(const platform::Guid& containerId) {
  // With nothing open to reuse and no list for refusals, an interface that cannot be opened is
  // simply absent from the result.
  return GetBulkChannelList(containerId, ListBulkInterfaces(containerId), {}, nullptr, nullptr);
}

}  // namespace zelmar::network::transport
