/*
 * Builds a protocol facade over an SPI connection and checks that it lists five channel keys
 * although its uniconnect channel delivers nothing.
 */
#include "Protocol/Connection/SPI.h"

#include <gmock/gmock.h>

#include "Protocol/Packet/UniConnectPacket.h"

namespace zelmar::protocol::connection {
namespace {

using testing::Key;

TEST(SPI, HasEveryChannelButCarriesNothing) {
  const auto facade = MakeFacade(std::make_shared<network::physical::SPIConnection>(L"bus"));
  EXPECT_THAT(facade->GetChannels(), testing::ElementsAre(Key("config"), Key("fw-file"), Key("fw-load"),
                                                          Key("fw-version"), Key("uniconnect")));

  const auto channel = facade->FindChannel("uniconnect");
  const channel::ExchangeLock lock(*channel);
  // Reading before a name is set throws an int; once SetName has run, the same read succeeds.
  EXPECT_THROW(channel->Read(), int);

  channel->SetName("uniconnect");
  EXPECT_FALSE(channel->Write(std::make_shared<uni_connect::Packet>(uni_connect::Header{}, Message{})));
  // The read still gives a packet, with 63 zero bytes as its frame.
  EXPECT_EQ(channel->Read()->frame, utilities::Bytes(63));
}

}  // namespace
}  // namespace zelmar::protocol::connection
