#include "Device/VersionDiscovery.h"

#include <chrono>
#include <optional>
#include <string>

#include "Device/State/ChannelSelection.h"
#include "Platform/Clock.h"
#include "Protocol/Channel/ChannelNames.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Exceptions.h"
#include "Utilities/Substrings.h"

namespace zelmar::device {

namespace {

namespace names = protocol::channel::names;
using command::ResponsePtr;
using firmware::BuildType;
using firmware::Firmware;
using firmware::Version;
using network::physical::ConnectionType;
using protocol::channel::ExchangeLock;
using utilities::ByteReader;
using Channel = protocol::channel::Facade;
using ChannelPtr = std::shared_ptr<Channel>;

// Where the report of the "fw-version" channel says what kind of build it is.
constexpr std::size_t BuildMarkOffset = 7;

std::optional<BuildType> BuildTypeOfMark(std::uint8_t mark) {
  switch (mark) {
    case 0:
      return BuildType::Release;
    case 1:
      return BuildType::Development;
    case 3:
      return BuildType::Manufacturing;
    default:
      return std::nullopt;
  }
}

// The build type that the connections reveal without a request, if any does.
std::optional<BuildType> KnownBuildType(const ConnectionSet& connections, ProductType product) {
  for (const ConnectionFacadePtr& connection : connections.FirstOfEachKind()) {
    const ConnectionType kind = connection->GetType();
    if (kind != ConnectionType::Usb && kind != ConnectionType::Spi) {
      return connection->GetProductType() == ProductType::Visk8 ? BuildType::Release
                                                                : connection->GetFirmwareBuildType();
    }
    if (connection->GetFirmwareBuildType() == BuildType::Manufacturing) {
      return BuildType::Manufacturing;
    }
  }
  return product == ProductType::Visk8 ? std::optional(BuildType::Release) : std::nullopt;
}

// Only manufacturing firmware answers this request.
BuildType AskConfigChannelForBuildType(Channel& channel) {
  constexpr std::chrono::milliseconds Pause{50};
  const auto request = std::make_shared<protocol::configuration::Packet>(
      protocol::configuration::Header{.version = 1, .sequence = 0, .source = 1, .destination = 4},
      protocol::Message{.category = 4, .function = 1, .getSet = protocol::GetSet::Get, .name = "firmware_version"});

  const ExchangeLock lock(channel);
  channel.Write(request);
  platform::Sleep(Pause);
  const protocol::PacketPtr reply = channel.Read();
  platform::Sleep(Pause);
  return request->ParseReply(reply).ok ? BuildType::Manufacturing : BuildType::Release;
}

std::optional<BuildType> AskVersionChannelForBuildType(Channel& channel, ProductType product) {
  constexpr std::uint8_t OtherReleaseMark = 6;
  const auto request = std::make_shared<protocol::firmware_version::Packet>();

  const ExchangeLock lock(channel);
  channel.Write(request);
  const utilities::Bytes report = request->ParseReply(channel.Read()).value;
  if (report.size() <= BuildMarkOffset || product == ProductType::Unknown) {
    return std::nullopt;
  }
  const std::uint8_t mark = report[BuildMarkOffset];
  if (product == ProductType::Qorb7) {
    return mark == 'R' ? BuildType::Release : BuildType::Development;
  }
  return mark == OtherReleaseMark ? BuildType::Release : BuildTypeOfMark(mark);
}

Version ReadVersionNumbers(ByteReader& in) { return {.major = in.U8(), .minor = in.U8(), .build = in.U32Be()}; }

void DecodeQorb7Report(ByteReader in, Firmware& record) {
  const Version version{.major = in.Skip(1).U8(), .minor = in.U8(), .build = in.Skip(1).U8()};
  if (in.Ok()) {
    record.version = version;
    record.buildType = version.major >= firmware::DevelopmentMajorOffset ? BuildType::Development : BuildType::Release;
  }
}

void DecodeReport(ByteReader in, bool withBuildMark, Firmware& record) {
  const Version version = ReadVersionNumbers(in);
  const std::optional<BuildType> buildType = withBuildMark ? BuildTypeOfMark(in.Skip(1).U8()) : std::nullopt;
  if (in.Ok()) {
    record.version = version;
    record.buildType = buildType.value_or(record.buildType);
  }
}

void DecodeCameraReport(ByteReader in, Firmware& record) {
  const Version version{.major = in.U8(), .minor = in.U8(), .build = in.U8()};
  if (in.Ok()) {
    record.version = version;
    record.buildType = BuildType::Release;
  }
}

// Returns false when the channel has nothing to say of this product, and another should be tried.
bool ReadVersionChannel(Channel& channel, Firmware& record) {
  const ProductType product = record.productType;
  const ExchangeLock lock(channel);
  if (product == ProductType::Visk8 && !channel.ReadInformationRecords()) {
    return true;
  }

  const protocol::PacketPtr reply = channel.Read();
  if (const auto* camera = dynamic_cast<const protocol::camera::Packet*>(reply.get())) {
    DecodeCameraReport(ByteReader(camera->result.value), record);
    return true;
  }
  const auto* report = dynamic_cast<const protocol::firmware_version::Packet*>(reply.get());
  if (report == nullptr || IsCamera(product) || product == ProductType::Unknown) {
    return false;
  }
  if (product == ProductType::Qorb7) {
    DecodeQorb7Report(ByteReader(report->bytes), record);
  } else {
    const bool withBuildMark = product == ProductType::Qorb9 && !IsSimulated(channel.GetTransportType());
    DecodeReport(ByteReader(report->bytes), withBuildMark, record);
  }
  return true;
}

class Discovery {
 public:
  Discovery(const ConnectionSet& connections, AgentFactory& agents, ProductType product)
      : connections_(connections), agents_(agents) {
    record_.productType = product;
  }

  Firmware Run() {
    const std::optional<BuildType> known = KnownBuildType(connections_, record_.productType);
    record_.buildType = known ? *known : ReadFirmwareBuildType();
    utilities::RunGuarded([this] { ReadFirmwareVersion(); });
    if (IsVexa(record_.productType)) {
      ReadVexaVersions();
    }
    const ConnectionFacadePtr udp = connections_.Find(ConnectionType::UdpSocket);
    record_.chip1 = udp != nullptr && utilities::Contains(udp->GetDeviceName(), "CHIP1");
    return record_;
  }

 private:
  // Every channel is asked, and the last one that knows has the final word.
  BuildType ReadFirmwareBuildType() const {
    const ProductType product = record_.productType;
    const bool asksConfig =
        product == ProductType::Qorb5 || product == ProductType::Qorb7 || product == ProductType::Unknown;

    BuildType result = BuildType::Unknown;
    for (const ConnectionFacadePtr& connection : connections_.All()) {
      if (const ChannelPtr channel = asksConfig ? TakeUpChannel(*connection, names::Config) : nullptr) {
        result = AskConfigChannelForBuildType(*channel);
      }
      if (const ChannelPtr channel = TakeUpChannel(*connection, names::FirmwareVersion)) {
        result = AskVersionChannelForBuildType(*channel, product).value_or(result);
        if (product == ProductType::Qorb9) {
          return result;
        }
      }
      if (const ChannelPtr channel = TakeUpChannel(*connection, names::UniConnect)) {
        result = AskUcpForBuildType(channel).value_or(result);
      }
    }
    return result;
  }

  std::optional<BuildType> AskUcpForBuildType(const ChannelPtr& channel) const {
    const ResponsePtr response = Ask(channel, BuildType::Release, "ucp_discover");
    if (response->Ok() && utilities::Contains(response->text, "-Release")) {
      return BuildType::Release;
    }
    if (response->Ok() && utilities::Contains(response->text, "-Manufacturing")) {
      return BuildType::Manufacturing;
    }
    return std::nullopt;
  }

  void ReadFirmwareVersion() {
    constexpr std::size_t UcpVersionOffset = 4;
    for (const ConnectionFacadePtr& connection : connections_.All()) {
      const ChannelPtr versionChannel = TakeUpChannel(*connection, names::FirmwareVersion);
      if (versionChannel != nullptr && ReadVersionChannel(*versionChannel, record_)) {
        return;
      }
      if (const ChannelPtr channel = TakeUpChannel(*connection, names::UniConnect)) {
        const ResponsePtr response = Ask(channel, record_.buildType, "firmware_version");
        if (response->Ok()) {
          DecodeReport(ByteReader(response->payload).Skip(UcpVersionOffset), /*withBuildMark=*/false, record_);
        }
        return;
      }
    }
  }

  void ReadVexaVersions() {
    if (const ResponsePtr response = ReadUcpValue("ucp_ver")) {
      record_.ucpVersion = ByteReader(response->payload).U32Le();
    }
    if (const ResponsePtr response = ReadUcpValue("api_compat_ver")) {
      record_.apiCompatVersion = ByteReader(response->payload).U32Le();
    }
    if (record_.buildType != BuildType::Release && record_.buildType != BuildType::Development) {
      return;
    }
    if (const ResponsePtr response = ReadUcpValue("uboot_version")) {
      record_.ubootVersion = response->text;
    }
  }

  // Asks every UCP channel. The last success, or null.
  ResponsePtr ReadUcpValue(const std::string& name) const {
    ResponsePtr lastSuccess;
    for (const ConnectionFacadePtr& connection : connections_.All()) {
      if (const ChannelPtr channel = TakeUpChannel(*connection, names::UniConnect)) {
        if (const ResponsePtr response = Ask(channel, record_.buildType, name); response->Ok()) {
          lastSuccess = response;
        }
      }
    }
    return lastSuccess;
  }

  ResponsePtr Ask(const ChannelPtr& channel, BuildType buildType, const std::string& name) const {
    Firmware assumed;
    assumed.productType = record_.productType;
    assumed.buildType = buildType;
    return agents_.Make(assumed, {{ProtocolOf(*channel), channel}})->Invoke(name);
  }

  const ConnectionSet& connections_;
  AgentFactory& agents_;
  Firmware record_;
};

}  // namespace

Firmware ReadVersions(const ConnectionSet& connections, AgentFactory& agents) {
  const std::vector<ConnectionFacadePtr> byPriority = connections.FirstOfEachKind();
  const ProductType product = byPriority.empty() ? ProductType::Unknown : byPriority.front()->GetProductType();
  if (product == ProductType::GenericUvc) {
    Firmware neverAsked;
    neverAsked.productType = product;
    return neverAsked;
  }
  return Discovery(connections, agents, product).Run();
}

}  // namespace zelmar::device
