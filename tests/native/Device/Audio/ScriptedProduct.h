/*
 * Puts a real device on a scripted connection, so that a test can play the product frame by frame.
 * The constructor installs the version reply and the refusals before it starts the device, because
 * starting may already send requests; a test then replaces the refusals through Answer.
 */
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Device/Device.h"
#include "support/Channels/ScriptedConnection.h"
#include "support/Hex.h"

namespace zelmar::test {

// A started device with release firmware 2.0.0, which refuses every request until it is told how to answer.
struct ScriptedProduct {
  explicit ScriptedProduct(device::ProductType product) {
    const auto link = std::make_shared<ScriptedConnection>(product, network::physical::ConnectionType::Usb);
    link->AddChannel("fw-version")->Answer([](const utilities::Bytes&) {
      return std::vector(2, Hex("02 00 00000000 00 00"));
    });
    channel = link->AddChannel(product == device::ProductType::VexaHub ? "uniconnect" : "config");
    Answer(Refusal);
    device.AddConnection(link);
    device.Start(false);
  }

  // The two protocols have different error codes, so the code follows the family of the request.
  static utilities::Bytes Refusal(const WireRequest& request) { return ErrorReply(request, request.isUcp ? 1 : 0x80); }

  // `handler` gives the reply frame.
  void Answer(std::function<utilities::Bytes(const WireRequest&)> handler) const {
    channel->Answer([handler = std::move(handler)](const utilities::Bytes& frame) {
      return std::vector<utilities::Bytes>{handler(DecodeRequest(frame).value())};
    });
  }

  // Declared before the device, and so destroyed after it.
  std::shared_ptr<ScriptedChannel> channel;
  Device device{L"scripted"};
};

}  // namespace zelmar::test
