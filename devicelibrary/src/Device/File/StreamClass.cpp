#include "Device/File/StreamClass.h"

#include <array>

#include "BuildSettings.h"

namespace zelmar::device::file {
namespace {

namespace ucp = protocol::uni_connect;

constexpr std::array<std::uint16_t, 4> StreamKeys{settings::StreamKey0, settings::StreamKey1, settings::StreamKey2,
                                                  settings::StreamKey3};

}  // namespace

ucp::BlockTransfer MakeBlockTransfer(StreamClass streamClass, ucp::BlockTransferOpcode opcode,
                                     ucp::Direction direction) {
  const auto selector = static_cast<std::uint8_t>(streamClass);
  return {
      .opcode = opcode, .selector = selector, .direction = direction, .fields = {.field01 = StreamKeys.at(selector)}};
}

}  // namespace zelmar::device::file
