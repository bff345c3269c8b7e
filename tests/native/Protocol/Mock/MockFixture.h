#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Protocol/Mock/File.h"
#include "Protocol/Packet/ConfigurationPacket.h"
#include "support/Hex.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::protocol::channel {

// A device file, and the "config" facade over it.
class MockFixture : public testing::Test {
 protected:
  using json = nlohmann::json;
  using Bytes = utilities::Bytes;
  using ValueTexts = device::command::ValueTexts;

  static constexpr char FileName[] = "device.json";

  template <typename Kind = File>
  std::shared_ptr<Kind> NewFacade(const std::string& name) const {
    auto facade = std::make_shared<Kind>(std::make_shared<network::transport::FileChannel>(Path()));
    facade->SetName(name);
    return facade;
  }

  // Starts afresh with a file as small as a generated one. A hub has two bars and a pod.
  void Plug(const std::string& type, std::string_view state = "{}", const char* buildType = "release") {
    json document{{"type", type}, {"buildType", buildType}, {"serialNumber", "SN1"}, {"state", json::parse(state)}};
    if (type == "VEXA_SystemHub") {
      document.update({{"VEXA_SystemHub_count", 1}, {"VEXA_AudioBar_count", 2}, {"VEXA_MicPod_count", 1}});
    }
    Edit(document.dump());
    config_ = NewFacade("config");
  }

  void Support(const std::string& name, bool readable = true, bool writable = true) {
    auto commands = config_->GetSupportedCommands();
    commands.push_back({.name = name, .readable = readable, .writable = writable, .valueTexts = {}});
    config_->SetSupportedCommands(commands);
  }

  std::filesystem::path Path() const { return directory_.Path() / FileName; }
  void Edit(std::string_view content) const { directory_.Write(FileName, content); }
  std::string Content() const { return directory_.Read(FileName); }
  json Document() const { return json::parse(Content()); }
  json State(const std::string& pointer) const {
    return Document().value(json::json_pointer("/state/" + pointer), json());
  }

  static PacketPtr Request(GetSet getSet, const std::string& name, std::string_view payload = "",
                           const ValueTexts& texts = {}) {
    return std::make_shared<configuration::Packet>(
        configuration::Header{.version = 1, .sequence = 9, .source = 1, .destination = 8},
        Message{3, 4, getSet, test::Hex(payload), name, texts});
  }

  // The reply's payload; nothing when the write is refused.
  std::optional<Bytes> Get(const std::string& name, std::string_view payload = "", const ValueTexts& texts = {}) {
    if (!config_->Write(Request(GetSet::Get, name, payload, texts))) {
      return std::nullopt;
    }
    return config_->Read()->payload;
  }

  // The status that the reply check gives, or "Refused".
  std::string Set(const std::string& name, std::string_view payload, const ValueTexts& texts = {}) {
    const PacketPtr request = Request(GetSet::Set, name, payload, texts);
    return config_->Write(request) ? request->ParseReply(config_->Read()).statusName : "Refused";
  }

  test::TemporaryDirectory directory_;
  std::shared_ptr<File> config_ = NewFacade("config");
};

}  // namespace zelmar::protocol::channel
