/*
 * Provides the two commands that move audio blocks over the device's channel, and registers a
 * factory for each. The read command takes one packet from the channel without sending anything
 * first, and parses it by the protocol given in its parameters. The write command builds its whole
 * request when it is constructed, so bad block parameters are refused there, and Execute only
 * wraps the request in a packet and writes it. Both hold the channel's exchange lock while they
 * use it.
 */
#include "Device/Audio/StreamCommands.h"

#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <utility>

#include "Device/File/StreamClass.h"
#include "Protocol/Packet/VexaAudioPacket.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::audio {
namespace {

namespace ucp = protocol::uni_connect;
using command::CommandArgs;
using command::MakeResponse;
using command::ResponsePtr;
using command::ResponseValueType;
using protocol::ReplyResult;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

// A packet of another family, or none, gives a result that has no name.
template <typename Family>
ReplyResult Check(const protocol::PacketPtr& packet, ReplyResult (Family::*check)() const) {
  const auto* own = dynamic_cast<const Family*>(packet.get());
  return own != nullptr ? (own->*check)() : ReplyResult{};
}

// Anything but success keeps only the status name and drops the payload. On success the name goes
// along as the second argument, and the type tells the caller how to take the data.
ResponsePtr ResponseTo(const ReplyResult& result, ResponseValueType type) {
  if (result.status != ReplyResult::SuccessStatus) {
    return MakeResponse(result.statusName);
  }
  ResponsePtr response = MakeResponse("Success", result.statusName);
  response->valueType = type;
  response->data = result.payload;
  return response;
}

class AudioReadStream final : public command::Command {
 public:
  explicit AudioReadStream(const CommandArgs& args)
      : Command(args), protocol_(command::ParametersOf<AudioProtocol>(args)) {
    name = commands::AudioReadStream;
  }

  ResponsePtr Execute() override {
    const protocol::channel::ExchangeLock lock(Channel());
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "AudioReadStream ==>");
    const protocol::PacketPtr packet = TimedRead();
    switch (protocol_) {
      case AudioProtocol::UniConnect:
        return ResponseTo(Check(packet, &ucp::Packet::ParseBlockTransferReply), ResponseValueType::Data);
      case AudioProtocol::VexaAudio:
        return ResponseTo(Check<protocol::vexa_audio::Packet>(packet, &protocol::vexa_audio::Packet::ParseReply),
                          ResponseValueType::AudioStreamBlock);
    }
    // Reached only when the protocol is neither of the two above. The packet has been read by
    // then, and is dropped.
    return MakeResponse("Success");
  }

 private:
  // The time is traced whether or not a packet came, so a read that waited in vain shows up as
  // well.
  protocol::PacketPtr TimedRead() const {
    const platform::TimePoint start = platform::Now();
    protocol::PacketPtr packet = Channel().Read();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(platform::Now() - start);
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "  channel_->Read. Time spent: %u ms",
          static_cast<unsigned>(spent.count()));
    return packet;
  }

  const AudioProtocol protocol_;
};

// Refuses a format that has no size.
std::size_t BytesPerSample(std::uint32_t format) {
  constexpr std::array<std::size_t, 5> Sizes{1, 2, 3, 4, 4};
  if (format < 1 || format > Sizes.size()) {
    command::RefuseValue(1, Sizes.size(), format);
  }
  // Formats count from 1 and the table from 0: format 3 takes the entry at index 2, which is 3
  // bytes.
  return Sizes.at(format - 1);
}

// The device takes all samples of the first channel, then all of the second, and so on.
void AppendByChannel(utilities::ByteWriter& out, const StreamBlock& block) {
  // Without channels the frame size would be zero, and the rounding below divides by it.
  if (block.info.channels == 0) {
    command::RefuseValue(1, std::numeric_limits<int>::max(), 0);
  }
  const std::size_t sampleSize = BytesPerSample(block.info.format);
  const std::size_t frameSize = sampleSize * block.info.channels;
  // Cuts off an incomplete last frame. With two channels of 2 bytes a frame has 4 bytes, so 10
  // bytes of samples are cut to 8.
  const utilities::ByteView frames(block.samples.data(), block.samples.size() / frameSize * frameSize);
  // Each outer pass gathers one channel: L0 R0 L1 R1 becomes L0 L1 R0 R1. With no whole frame
  // there is nothing to gather, and the test for empty spares a pass for each channel.
  for (std::size_t first = 0; first < frameSize && !frames.empty(); first += sampleSize) {
    for (std::size_t offset = first; offset < frames.size(); offset += frameSize) {
      out.Append(frames.subspan(offset, sampleSize));
    }
  }
}

// The samples lie between a head of 20 bytes, with the stream value at its start and at its end,
// and a tail of 8 zero bytes.
ucp::BlockTransfer MakeWriteRequest(const StreamBlock& block) {
  utilities::ByteWriter data;
  data.U32Le(block.streamValue).Zeros(12).U32Le(block.streamValue);
  AppendByChannel(data, block);
  data.Zeros(8);

  ucp::BlockTransfer request =
      file::MakeBlockTransfer(file::StreamClass::Audio, ucp::BlockTransferOpcode::Exec, ucp::Direction::Write);
  request.name = commands::AudioWriteStream;
  request.data = data.Take();
  // Counts head and tail too, so it has to be set after the data: 8 bytes of samples give 36.
  request.fields.field20 = static_cast<std::uint32_t>(request.data.size());
  request.fields.field40 = static_cast<std::uint16_t>(block.opcode);
  return request;
}

// Execute moves the request into the packet, so one command object is good for one write. No reply
// is read, and success means only that the channel took the packet.
class AudioWriteStream final : public command::Command {
 public:
  explicit AudioWriteStream(const CommandArgs& args)
      : Command(args), request_(MakeWriteRequest(command::ParametersOf<StreamBlock>(args))) {
    name = commands::AudioWriteStream;
  }

  ResponsePtr Execute() override {
    const protocol::channel::ExchangeLock lock(Channel());
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "AudioWriteStream:");
    const ucp::Header header{.version = Args().header, .sequence = Args().sequence};
    const bool written = Channel().Write(std::make_shared<ucp::Packet>(header, std::move(request_)));
    return MakeResponse(written ? "Success" : "ErrorWrite");
  }

 private:
  ucp::BlockTransfer request_;
};

}  // namespace

void RegisterCommands(command::CommandRegistry& registry) {
  registry.Register(commands::AudioReadStream,
                    [](const CommandArgs& args) { return std::make_unique<AudioReadStream>(args); });
  registry.Register(commands::AudioWriteStream,
                    [](const CommandArgs& args) { return std::make_unique<AudioWriteStream>(args); });
}

}  // namespace zelmar::device::audio
