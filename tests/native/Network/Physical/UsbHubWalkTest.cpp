/*
 * Exercises the search for a USB device that walks from host controllers through nested hubs to
 * their ports, and checks the speed it returns and the trace it writes. A case sets up a
 * FakeUsbTree, plugs in devices, then calls Find. The tree isn't passed to the search, so it must
 * be alive when Find runs, and a TraceCapture must exist by then too. Where several devices could
 * match, they have different speeds, so the returned speed tells which one was found.
 */
#include "Network/Physical/UsbHubWalk.h"

#include <gmock/gmock.h>

#include "Utilities/ByteWriter.h"
#include "support/Hex.h"
#include "support/Services/OutputCapture.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::network::physical {
namespace {

using platform::UsbPortSpeed;
using test::FakeUsbTree;
using test::Hex;
using testing::HasSubstr;

UsbSpeed Find(const std::wstring& serial = L"ABC123") { return FindUsbDeviceOnHubs({0x4C87, 2}, serial); }

// The flags can raise High to Super or SuperPlus, and Super to SuperPlus, but a device reported as
// Full stays Full even with both set.
TEST(UsbHubWalkTest, DerivesTheSpeedFromBothOfTheHubsAnswers) {
  const struct {
    UsbPortSpeed reported;
    platform::SuperSpeedFlags flags;
    UsbSpeed expected;
  } cases[] = {
      {UsbPortSpeed::Low, {}, UsbSpeed::Low},
      {UsbPortSpeed::Full, {true, true}, UsbSpeed::Full},
      {UsbPortSpeed::High, {}, UsbSpeed::High},
      {UsbPortSpeed::High, {.superSpeed = true}, UsbSpeed::Super},
      {UsbPortSpeed::High, {.superSpeedPlus = true}, UsbSpeed::SuperPlus},
      {UsbPortSpeed::Super, {}, UsbSpeed::Super},
      {UsbPortSpeed::Super, {true, true}, UsbSpeed::SuperPlus},
      {UsbPortSpeed{9}, {}, UsbSpeed::Unknown},
  };
  for (const auto& [reported, flags, expected] : cases) {
    FakeUsbTree usb;
    usb.Plug({.productId = 2, .speed = reported, .superSpeed = flags});
    EXPECT_EQ(Find(), expected) << "reported " << static_cast<int>(reported);
  }
}

// Spaces and underscores around a serial don't count, and it is enough that one serial contains
// the other: " _ABC1_ " comes down to ABC1, a part of ABC123. Case does count.
TEST(UsbHubWalkTest, TakesTheFirstDeviceWhoseSerialMatchesLoosely) {
  const struct {
    const wchar_t* onFirstPort;
    const wchar_t* wanted;
    bool matches;
  } cases[] = {
      {L"ABC123", L"ABC123", true},  {L" _ABC1_ ", L"ABC123", true}, {L"XABC123X", L"__ABC123 ", true},
      {L"", L"ABC123", true},        {L"OTHER", L"", true},          {L"ABC124", L"ABC123", false},
      {L"abc123", L"ABC123", false},
  };
  for (const auto& [onFirstPort, wanted, matches] : cases) {
    FakeUsbTree usb;
    // Has the wanted serial but another product, so a result of Low would mean that the product
    // was ignored.
    usb.Plug({.productId = 3, .serial = wanted, .speed = UsbPortSpeed::Low});
    usb.Plug({.productId = 2, .serial = onFirstPort, .speed = UsbPortSpeed::Full});
    // Reached only if the device before it is refused; a loose match found earlier wins over this
    // exact one.
    usb.Plug({.productId = 2, .serial = wanted, .speed = UsbPortSpeed::High});
    EXPECT_EQ(Find(wanted), matches ? UsbSpeed::Full : UsbSpeed::High) << onFirstPort;
  }
}

TEST(UsbHubWalkTest, ReadsAStringDescriptorOnlyAsFarAsItIsSound) {
  utilities::ByteWriter longest;
  // A length byte, then type 3, then UTF-16 text. 254 is the largest even length that fits in a
  // byte, and leaves room for (254 - 2) / 2 = 126 characters.
  longest.U8(254).U8(3);
  while (longest.Size() < 254) {
    longest.U16Le('Z');
  }
  const struct {
    utilities::Bytes descriptor;
    std::string serial;
    const char* error = "";
  } cases[] = {
      {Hex("08 03 4100 0000 4200"), "A"},
      {longest.Take(), std::string(126, 'Z')},
      {Hex("02"), "", "Invalid buffer length returned."},
      {Hex("04 02 4100"), "", "Invalid descriptor type returned."},
      {Hex("06 03 4100"), "", "Invalid descriptor length returned."},
      {Hex("05 03 4100 42"), "", "Odd descriptor length returned."},
  };
  for (const auto& [descriptor, serial, error] : cases) {
    const test::TraceCapture trace;
    FakeUsbTree usb;
    usb.Plug({.productId = 2, .serialDescriptor = descriptor});
    // The speed doesn't matter here; the serial as it was read shows only in the trace.
    Find();
    EXPECT_THAT(trace.Text(), HasSubstr("Device descriptor serial: \"" + serial + "\" serial to find: \"ABC123\""));
    EXPECT_THAT(trace.Text(), HasSubstr(error));
  }
}

// The descriptors are cut off after four bytes, give a total length of 8 that is less than their
// own 9 bytes, or promise 32 bytes where 9 follow.
TEST(UsbHubWalkTest, ABrokenConfigurationDescriptorEndsTheWalkWithoutASpeed) {
  for (const char* descriptor : {"09 02 0900", "09 02 0800 0101008032", "09 02 2000 0101008032"}) {
    FakeUsbTree usb;
    usb.Plug({.productId = 2, .configurationDescriptor = Hex(descriptor)});
    // Sound, and would be found if the walk went on past the broken one.
    usb.Plug({.productId = 2});
    EXPECT_EQ(Find(), UsbSpeed::Unknown) << descriptor;
  }
}

// The walk goes depth first, so the expected speed shows how much was lost: Low nothing, Full the
// inner hub, High everything under the first controller, Unknown the whole walk.
TEST(UsbHubWalkTest, AFailureCostsItsBranchOrItsHubOrTheWholeWalk) {
  const struct {
    const char* operation;
    const wchar_t* where;
    UsbSpeed expected;
    const char* error;
  } cases[] = {
      {"QuerySuperSpeed", L"", UsbSpeed::Low, "QuerySuperSpeed failed: 31"},
      {"OpenHub", L"hub[0.1]", UsbSpeed::Full, "Failed to open hub device: 31"},
      {"CountPorts", L"hub[0.1]", UsbSpeed::Full, "CountPorts failed: 31"},
      {"QueryPort", L"hub[0.1]", UsbSpeed::Full, "QueryPort failed: 31"},
      {"ChildHubName", L"hub[0]", UsbSpeed::High, "ChildHubName failed: 31"},
      {"OpenHub", L"hub[0]", UsbSpeed::High, "Failed to open root hub device: 31"},
      {"OpenHostController", L"controller0", UsbSpeed::High, "Failed to open host controller device: 31"},
      {"RootHubName", L"controller0", UsbSpeed::Unknown, "RootHubName failed: 31"},
      {"ListInterfaces", L"controller0", UsbSpeed::Unknown, "ListInterfaces failed: 31"},
  };
  for (const auto& [operation, where, expected, error] : cases) {
    const test::TraceCapture trace;
    FakeUsbTree usb;
    usb.Plug({.productId = 2, .route = {0, 1, 1}, .speed = UsbPortSpeed::Low});
    usb.Plug({.productId = 2, .route = {0, 2}, .speed = UsbPortSpeed::Full});
    usb.Plug({.productId = 2, .route = {1, 1}, .speed = UsbPortSpeed::High});
    usb.Fail(operation, where);

    EXPECT_EQ(Find(), expected) << error;
    EXPECT_THAT(trace.Text(), HasSubstr(std::string("(Error-Base) ") + error));
    // Handles opened before the failure must be closed on each of these paths.
    EXPECT_EQ(usb.OpenHandles(), 0U);
  }
}

TEST(UsbHubWalkTest, IndentsTheTraceByDepth) {
  const test::TraceCapture trace;
  FakeUsbTree usb;
  usb.Plug({.productId = 2, .route = {0, 2, 3}, .superSpeed = {true, true}});
  Find();

  // The closing bracket of the trace prefix pins the number of tabs; without it, a line indented
  // too deeply would match as well.
  for (const char* line : {") \t  Port 1: empty", ") \t  Port 2: hub", ") \t\t  Port 3: device connected",
                           ") \t\t\tDevice(VID: 0x4C87 PID: 0x0002) connected on port 3",
                           ") \t\t\t\tDevice speed: SuperSpeedPlus", ") \t\t\t\tDevice serial match - device found."}) {
    EXPECT_THAT(trace.Text(), HasSubstr(line));
  }
}

}  // namespace
}  // namespace zelmar::network::physical
