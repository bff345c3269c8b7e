#include "Protocol/Mock/MockDocumentFile.h"

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Protocol/Mock/MockDocument.h"
#include "support/Hex.h"
#include "support/Services/OutputCapture.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

class MockDocumentFileTest : public testing::Test {
 protected:
  std::shared_ptr<network::transport::FileChannel> NewChannel() const {
    return std::make_shared<network::transport::FileChannel>(directory_.Path() / "device.json");
  }
  void Edit(std::string_view content) const { directory_.Write("device.json", content); }
  std::string Content() const { return directory_.Read("device.json"); }

  test::TemporaryDirectory directory_;
  MockDocumentFile file_{NewChannel()};
};

TEST_F(MockDocumentFileTest, OpensOnlyStrictJsonAndNeverSavesOverAnythingElse) {
  EXPECT_FALSE(file_.Open());
  for (const char* content : {"", R"({"a": 1,})", "{} // comment", "{} {}"}) {
    Edit(content);
    EXPECT_FALSE(file_.Open()) << content;
    EXPECT_FALSE(file_.Close(/*save=*/true));
    EXPECT_EQ(Content(), content);
  }
}

TEST_F(MockDocumentFileTest, SavesOnlyWhenAskedAndSeesEveryEdit) {
  Edit(R"({"z": "old"})");
  ASSERT_TRUE(file_.Open());
  file_.Document()["dropped"] = 1;
  EXPECT_TRUE(file_.Close(/*save=*/false));
  EXPECT_EQ(Content(), R"({"z": "old"})");

  Edit(R"({"z": "\u00e9"})");
  ASSERT_TRUE(file_.Open());
  file_.Document()["a"]["b"] = 1;
  EXPECT_TRUE(file_.Close(/*save=*/true));
  EXPECT_EQ(Content(), "{\n  \"a\": {\n    \"b\": 1\n  },\n  \"z\": \"\xC3\xA9\"\n}");
}

TEST_F(MockDocumentFileTest, AFailedSaveIsReportedAndLeavesTheFileAlone) {
  Edit("{}");
  const test::OutputCapture output;
  ASSERT_TRUE(file_.Open());
  file_.Document()["text"] = "\xFF";
  EXPECT_FALSE(file_.Close(/*save=*/true));
  EXPECT_TRUE(output.Contains("invalid UTF-8"));

  const std::filesystem::path path = NewChannel()->Path();
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  ASSERT_TRUE(file_.Open());
  file_.Document()["text"] = "fine";
  EXPECT_FALSE(file_.Close(/*save=*/true));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  EXPECT_EQ(Content(), "{}");
}

TEST_F(MockDocumentFileTest, ConcurrentWritersLoseNoUpdate) {
  constexpr int Rounds = 25;
  Edit("{}");
  const auto count = [](MockDocumentFile& file) {
    for (int i = 0; i < Rounds; ++i) {
      ASSERT_TRUE(file.Open());
      ASSERT_TRUE(file.Open());
      EXPECT_TRUE(file.Close(/*save=*/false));  // The outer bracket still holds the file.
      MockDocumentSetInt({"n"}, file.Document(), MockDocumentGetInt({"n"}, file.Document()) + 1);
      std::this_thread::yield();
      EXPECT_TRUE(file.Close(/*save=*/true));
    }
  };
  MockDocumentFile other(NewChannel());
  {
    std::vector<std::jthread> writers;
    for (MockDocumentFile* file : {&file_, &file_, &other, &other}) {
      writers.emplace_back([&count, file] { count(*file); });
    }
  }
  EXPECT_EQ(json::parse(Content())["n"], 4 * Rounds);
}

TEST_F(MockDocumentFileTest, OnlyASequenceMakesAReadSave) {
  const std::string original = R"({"dynamicProperties": {
      "/rt60": ["randomRange", 1, 1], "/voiceAmpRmsLevel": ["byteSequence", 2, 7, 8],
      "/auxInDetect": ["byteSequence", 2, 1, 6]}})";
  Edit(original);
  const auto read = [&](const char* name) {
    EXPECT_TRUE(file_.Open());
    const utilities::Bytes value = file_.EvaluateDynamicProperty(name);
    EXPECT_TRUE(file_.Close(/*save=*/false));
    return value;
  };
  EXPECT_EQ(read("voiceAmpRmsLevel"), test::Hex("07"));
  EXPECT_EQ(read("voiceAmpRmsLevel"), test::Hex("08"));

  Edit(original);
  EXPECT_EQ(read("rt60"), test::Hex("0001"));
  EXPECT_EQ(read("auxInDetect"), test::Hex("00"));  // Never started.
  EXPECT_EQ(Content(), original);
}

TEST_F(MockDocumentFileTest, KeepsTheFirstCompleteDefaultDocument) {
  const auto defaultsFor = [&](const char* content) {
    Edit(content);
    EXPECT_TRUE(file_.Open());
    const json* defaults = file_.EnsureDefaultDocument();
    file_.Close(/*save=*/false);
    return defaults == nullptr ? json() : *defaults;
  };
  EXPECT_TRUE(defaultsFor(R"({"type": "typo"})").is_null());
  EXPECT_TRUE(defaultsFor(R"({"type": "typo"})").is_null());

  const json first = defaultsFor(R"({"type": "qorb5"})");
  EXPECT_EQ(first["type"], "qorb5");
  EXPECT_EQ(defaultsFor(R"({"type": "visk8"})"), first);
}

}  // namespace
}  // namespace zelmar::protocol::channel
