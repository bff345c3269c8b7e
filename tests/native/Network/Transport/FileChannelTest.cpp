#include "Network/Transport/FileChannel.h"

#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Utilities/PathText.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::network::transport {
namespace {

namespace fs = std::filesystem;

std::ptrdiff_t CountEntries(const fs::path& directory) {
  return std::distance(fs::directory_iterator(directory), fs::directory_iterator());
}

TEST(FileChannel, CreatesAndReplacesAFileWithANameOutsideAscii) {
  const test::TemporaryDirectory directory;
  FileChannel channel(directory.Path() / utilities::PathFromUtf8("\xE4\xBC\x9A\xC3\xA9.json"));
  EXPECT_TRUE(channel.GetName().ends_with(L"\u4F1A\u00E9.json"));
  EXPECT_EQ(channel.ReadAll(), std::nullopt);

  for (const char* content : {"a long text\r\n\x1A", "short\n", ""}) {
    EXPECT_TRUE(channel.WriteAll(content));
    EXPECT_EQ(channel.ReadAll(), content);
  }
  EXPECT_EQ(CountEntries(directory.Path()), 1);
}

TEST(FileChannel, AFailedWriteLeavesNoTemporaryFile) {
  const test::TemporaryDirectory directory;
  const fs::path occupied = directory.Write("a.json/inside", "").parent_path();
  FileChannel channel(occupied);
  EXPECT_FALSE(channel.WriteAll("{}"));
  EXPECT_EQ(channel.ReadAll(), std::nullopt);
  EXPECT_EQ(CountEntries(directory.Path()), 1);
}

TEST(FileChannel, EverySpellingOfAPathSharesOneLock) {
  const test::TemporaryDirectory directory;
  const FileChannel plain(directory.Write("sub/a.json", ""));
  const FileChannel roundabout(directory.Path() / "sub" / ".." / "sub" / "a.json");
  const FileChannel another(directory.Write("sub/b.json", ""));
  const auto mutexOf = [](const FileChannel& channel) { return channel.LockFile().mutex(); };
  EXPECT_EQ(mutexOf(plain), mutexOf(roundabout));
  EXPECT_NE(mutexOf(plain), mutexOf(another));
}

TEST(FileChannel, AFileThatIsTakenAwayStaysOnDisk) {
  const test::TemporaryDirectory directory;
  FileChannel channel(directory.Write("a.json", "content"));

  ASSERT_TRUE(channel.TakeAway());
  EXPECT_EQ(channel.ReadAll(), std::nullopt);
  ASSERT_EQ(CountEntries(directory.Path()), 1);
  EXPECT_NE(fs::directory_iterator(directory.Path())->path().extension(), ".json");
  EXPECT_FALSE(channel.TakeAway());

  EXPECT_TRUE(channel.PutBack());
  EXPECT_EQ(channel.ReadAll(), "content");
}

}  // namespace
}  // namespace zelmar::network::transport
