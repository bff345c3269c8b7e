/*
 * Tests the monitor that turns JSON files in watched directories into connections. The tests
 * write, remove and restore files in a temporary directory, and compare the resulting events or a
 * fresh scan by file name. Adding a directory or changing the managed cameras brings events
 * without Start, while later changes to the files are noticed by the thread that Start sets going.
 */
#include "Network/Physical/FileConnectionMonitor.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Network/Physical/FileConnection.h"
#include "Network/Transport/FileChannel.h"
#include "Utilities/PathText.h"
#include "support/EventRecorder.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::network::physical {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// One id is a string and the other a number, and both must be understood.
constexpr char Camera[] =
    R"({"type": "generic-uvc", "friendlyName": "Cam\u00e9", "state": {"vid": "1133", "pid": 2245}})";

std::string FileName(const Connection& connection) {
  return utilities::PathToUtf8(dynamic_cast<const FileConnection&>(connection).Path().filename());
}

class FileConnectionMonitorTest : public testing::Test {
 protected:
  std::vector<std::string> Scanned() {
    std::vector<std::string> names;
    for (const auto& connection : monitor_.RefreshConnections()) {
      names.push_back(FileName(*connection));
    }
    return names;
  }

  // "+name" for an arrival and "-name" for a departure.
  std::vector<std::string> NextEvents(std::size_t count = 1) {
    EXPECT_TRUE(events_.WaitForCount(count));
    std::vector<std::string> changes;
    // Take empties the recorder, so the next call counts from nothing.
    for (const ConnectionState& event : events_.Take()) {
      changes.push_back((event.connected ? "+" : "-") + FileName(*event.connection));
    }
    return changes;
  }

  // Declared first, so that it outlives the monitor that watches it.
  test::TemporaryDirectory directory_;
  FileConnectionMonitor monitor_{{}};
  test::EventRecorder<ConnectionState> events_{monitor_};
};

TEST_F(FileConnectionMonitorTest, ReportsEveryJsonFileThatItUnderstands) {
  directory_.Write("untyped.json", "{}");
  directory_.Write("array.json", "[]");
  directory_.Write(utilities::PathFromUtf8("deep/er/\xC3\xA9.json"), R"({"type": "qorb5"})");
  // From here on the files give no connection: the ending is in capitals, the .json name belongs
  // to a directory, the JSON is broken, the type is not a text, or an id is not a number.
  directory_.Write("capitals.JSON", "{}");
  directory_.Write("folder.json/notes.txt", "{}");
  directory_.Write("broken.json", "{");
  directory_.Write("numbered.json", R"({"type": 5})");
  directory_.Write("bad-id.json", R"({"type": "generic-uvc", "state": {"vid": "x"}})");

  EXPECT_TRUE(monitor_.AddDirectory(directory_.Path()));
  EXPECT_THAT(NextEvents(3), UnorderedElementsAre("+untyped.json", "+array.json", "+\xC3\xA9.json"));
  EXPECT_FALSE(monitor_.AddDirectory(directory_.Path()));

  // The watching thread remembers the bad files too, and they must spoil nothing.
  monitor_.Start();
  directory_.Write("z.json", "{}");
  EXPECT_THAT(NextEvents(), ElementsAre("+z.json"));
  EXPECT_EQ(Scanned().size(), 4U);
  EXPECT_THAT(monitor_.ListUvcProducts(), IsEmpty());
}

TEST_F(FileConnectionMonitorTest, FollowsFilesThatComeAndGoButNotSaves) {
  // False does not mean forgotten here: the directory does not exist yet, but its files are found
  // once it appears.
  EXPECT_FALSE(monitor_.AddDirectory(directory_.Path() / "later"));
  monitor_.Start();
  transport::FileChannel file(directory_.Write("later/a.json", "{}"));
  EXPECT_THAT(NextEvents(), ElementsAre("+a.json"));

  // A save must not look like a departure and an arrival. NextEvents below takes whatever has been
  // recorded, so a stray event from these saves would show beside that of b.json.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(file.WriteAll(std::to_string(i)));
    monitor_.OnConnectionsChanged();
  }
  directory_.Write("later/b.json", "{}");
  EXPECT_THAT(NextEvents(), ElementsAre("+b.json"));

  ASSERT_TRUE(file.TakeAway());
  EXPECT_THAT(NextEvents(), ElementsAre("-a.json"));
  ASSERT_TRUE(file.PutBack());
  EXPECT_THAT(NextEvents(), ElementsAre("+a.json"));
}

TEST_F(FileConnectionMonitorTest, ReportsARestartThatWasOverBeforeItLooked) {
  transport::FileChannel file(directory_.Write("a.json", "{}"));
  directory_.Write("b.json", "{}");
  monitor_.AddDirectory(directory_.Path());
  EXPECT_THAT(NextEvents(2), ElementsAre("+a.json", "+b.json"));

  // Both happen before Start, so the thread does not see the file missing, and the restart must
  // still be told. The untouched b.json gives no event.
  ASSERT_TRUE(file.TakeAway() && file.PutBack());
  monitor_.Start();
  EXPECT_THAT(NextEvents(2), ElementsAre("-a.json", "+a.json"));
}

TEST_F(FileConnectionMonitorTest, AFileStandsForItsDirectoryButADottedDirectoryForItself) {
  directory_.Write("outside.json", "{}");
  directory_.Write("v1.0/a.json", "{}");
  const fs::path file = directory_.Write("v1.0.1/b.json", "{}");
  directory_.Write("v1.0.1/c.json", "{}");

  // The .0 looks like a file's ending. If the parent were watched instead, outside.json would
  // arrive too.
  monitor_.AddDirectory(directory_.Path() / "v1.0");
  // The path of b.json brings in c.json as well, since its directory is what is watched.
  monitor_.AddDirectory(file);
  EXPECT_THAT(NextEvents(3), UnorderedElementsAre("+a.json", "+b.json", "+c.json"));

  monitor_.RemoveDirectory(directory_.Path());  // Never watched.
  monitor_.RemoveDirectory(directory_.Path() / "v1.0");
  EXPECT_THAT(Scanned(), UnorderedElementsAre("b.json", "c.json"));
  // The path of the file is turned into its directory here too, so c.json goes with b.json.
  monitor_.RemoveDirectory(file);
  EXPECT_THAT(Scanned(), IsEmpty());
}

TEST_F(FileConnectionMonitorTest, AGenericCameraIsADeviceOnlyWhileItIsManaged) {
  directory_.Write("camera.json", Camera);
  directory_.Write("bar.json", "{}");
  monitor_.AddDirectory(directory_.Path());
  EXPECT_THAT(NextEvents(), ElementsAre("+bar.json"));
  // The camera is listed though it is not managed and gave no event.
  EXPECT_THAT(monitor_.ListUvcProducts(), ElementsAre(UvcProductInfo{1133, 2245, L"Cam\u00E9"}));

  monitor_.AddManagedUvcProduct({.vid = 1133, .pid = 2245});
  EXPECT_THAT(NextEvents(), ElementsAre("+camera.json"));
  monitor_.RemoveManagedUvcProduct({.vid = 1133, .pid = 2245});
  EXPECT_THAT(NextEvents(), ElementsAre("-camera.json"));

  // Without a state there are no ids to list.
  directory_.Write("camera.json", R"({"type": "generic-uvc"})");
  EXPECT_THROW(monitor_.ListUvcProducts(), std::exception);
}

}  // namespace
}  // namespace zelmar::network::physical
