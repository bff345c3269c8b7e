/*
 * Opens and identifies each sound devnode that the system lists, and expects an id that is not
 * listed to be refused; on a machine that lists none, only the refusal is tested.
 */
#include <gtest/gtest.h>

#include "support/Services/FakeSoundSystem.h"

namespace zelmar::platform {
namespace {

// Nothing is removed here: that would be for good.
TEST(WindowsMediaSystem, OpensTheDevnodesThatItListsAndNoOthers) {
  MediaSystem& system = test::SystemMediaSystem();
  const auto set = system.CreateDevnodeSet();
  ASSERT_TRUE(set.Ok());
  for (const MediaDevnodeInfo& info : system.ListDevnodes()) {
    const auto devnode = (*set)->Open(info.instanceId);
    ASSERT_TRUE(devnode.Ok()) << info.instanceId;
    EXPECT_TRUE((*devnode)->Identify().Ok()) << info.instanceId;
  }
  EXPECT_FALSE((*set)->Open("USB\\VID_0000&PID_0000\\NONE").Ok());
}

}  // namespace
}  // namespace zelmar::platform
