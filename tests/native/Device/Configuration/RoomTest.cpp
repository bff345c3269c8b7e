/*
 * Checks the zone, geometry and location commands, whose replies are mostly fixed-size binary
 * records. Simple values go through ExpectCases; records are built with ByteWriter or written as
 * hex, decoded through Read and compared with a complete expected value. The bars send their
 * geometry big-endian with 32-bit words, the hub little-endian with 64-bit ones. The helpers give
 * neighbouring fields different values, so that a swapped or shifted field shows up.
 */
#include <gtest/gtest.h>

#include <bit>

#include "Device/Configuration/GeometryRecords.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "native/Device/Configuration/ScriptedDevice.h"
#include "support/Hex.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace device::configuration;
using utilities::Bytes;
using utilities::ByteWriter;

// The check on the record is not fatal: GetRecord is still called after a failure, and the message
// names the command and its status.
template <typename Record>
Record Read(const DeviceKind& kind, const std::string& name, const Bytes& reply) {
  const auto response = Decoded(name, kind, utilities::ToHex(reply));
  EXPECT_TRUE(response->record.has_value()) << name << ": " << response->status;
  return response->GetRecord<Record>();
}

// The words -1, -2 and so on, then one byte.
Bytes BarReply(int words, std::uint8_t last) {
  // The length follows from the word count: 12 words and the byte make 49 bytes, 9 make 37 and 3
  // make 13. Negative words also show that the sign survives decoding.
  ByteWriter out;
  for (int word = 1; word <= words; ++word) {
    out.I32Be(-word);
  }
  return out.U8(last).Take();
}

// Writes 80 bytes: four 64-bit integers, then six doubles as their bit patterns. Everything but x
// is fixed and must agree with Component().
ByteWriter& WritePlacement(ByteWriter& out, std::int64_t x) {
  out.I64Le(x).I64Le(-2).I64Le(3).I64Le(4);
  for (const double reading : {0.5, 1.5, -2.5, 3.5, 4.5, 5.5}) {
    out.U64Le(std::bit_cast<std::uint64_t>(reading));
  }
  return out;
}

// The decoded counterpart of WritePlacement(). The readings are exact in binary, so comparing them
// with == is sound.
ComponentGeometry Component(std::int64_t x, std::uint8_t id) {
  return {{x, -2, 3}, 4, {0.5, 1.5, -2.5}, {3.5, 4.5, 5.5}, id};
}

// Several arguments of zone_type_flags are bytes with the highest first: 1, 2, 3 make 0x010203 =
// 66051. A single one is taken as an unsigned 32-bit number, so -2 becomes 4294967294. Nine
// arguments exceed the eight bytes of a UINT64. A reply of the wrong size, nine bytes for the
// flags or 50 for a definition, decodes to -1.
TEST(Zoning, EncodesAndDecodes) {
  ExpectCases({
      {"zone_type_flags", {Qorb9}, {-2}, "33/18/8 = fe ff ff ff 00 00 00 00", "", "4294967294"},
      {"zone_type_flags", {Qorb9}, {1, 2, 3}, "33/18/8 = 03 02 01 00 00 00 00 00", "", "66051"},
      {"zone_type_flags",
       {Qorb9},
       std::vector<int>(9),
       "",
       "",
       Refused("this function requires a UINT64 as its argument. ")},
      {"zone_enable_flags", {Qorb9}, {}, "33/17/8 ?", "01 00 00 00 00 00 00 80", "-9223372036854775807"},
      {"zone_enable_flags", {Qorb9}, {}, "33/17/8 ?", "01 00 00 00 00 00 00 00 00", "-1"},
      {"zone_enable", {Qorb9}, {63, 1, 9}, "33/2/8 = 3f 01 09", "", "63"},
      {"zone_enable", {Qorb9}, {64, 1}, "", "", FailedCheck("0<=64<=63")},
      {"zone_enable", {Qorb9}, {0, -1}, "", "", FailedCheck("0<=-1<=1")},
      {"zone_inclusion_max_gain", {Qorb9}, {-12}, "33/20/8 = f4", "", "-12"},
      {"zone_definition_index3", {Qorb9}, {}, "33/35/8 ?", std::string(100, '0'), "-1"},
  });
}

TEST(Zoning, ADefinitionReadsBack) {
  std::vector<int> values{-2, 0x102, 3};
  // A definition takes 27 values: eight points of three 16-bit coordinates, then three single
  // bytes. Resizing to 23 zeroes all that lies between the first point and the last z, which is
  // -300 or fed4.
  values.resize(23);
  values.insert(values.end(), {-300, 4, 5, 6});
  ScriptedDevice bar({Qorb9});
  bar.EchoSetsAndAnswerWith({});
  // zoneIndex comes from the number in the command name; the payload has no byte for it.
  ZoneDefinitionValue expected{.bitShift = 4, .zonePriority = 5, .numberOfVertices = 6, .zoneIndex = 3};
  expected.points.front() = {-2, 0x102, 3};
  expected.points.back().z = -300;
  EXPECT_EQ(bar.agent.InvokeWithValues("zone_definition_index3", values)->GetRecord<ZoneDefinitionValue>(), expected);
  EXPECT_EQ(bar.Requests().at(0).payload, Hex("fffe 0102 0003" + std::string(80, '0') + "fed4 04 05 06"));

  // With 26 values the definition is incomplete and is refused.
  values.pop_back();
  EXPECT_EQ(bar.agent.InvokeWithValues("zone_definition_index3", values)->status, "ErrorUnsupportedCommand");
}

// The 80 zero bytes for pod_1_info are one short of the smallest record it accepts, 81 bytes. For
// fast_calibration, a set goes to another function than a get, and on the hub it carries no
// payload; a two-byte reply is unknown even though it begins with 03.
TEST(Geometry, EncodesAndDecodes) {
  ExpectCases({
      {"pod_1_info", {VexaHub}, {}, "2/11 ? 05", std::string(160, '0'), "'Invalid response data size.'"},
      {"fast_calibration", {VexaHub}, {}, "0/12 ? route 92 09 00 00 00", "03", "'complete'"},
      {"fast_calibration", {VexaHub}, {}, "0/12 ? route 92 09 00 00 00", "05", "'unknown'"},
      {"fast_calibration", {VexaHub}, {1}, "0/13 =", "03 00", "'unknown'"},
      {"fast_calibration", {Qorb7}, {1}, "3/2/16 = 01", "", "''"},
      {"room_dimensions_internal",
       {Qorb9},
       std::vector<int>(9),
       "",
       "",
       Refused("this function requires 10 integers as its arguments. ")},
  });
}

TEST(Geometry, BarsSendBigEndianRecords) {
  const RoomLimits<std::int32_t> limits{-1, -2, -3, -4, -5, -6};
  EXPECT_EQ(Read<GeometryInfoValue>({Qorb9}, "geometry_info", BarReply(12, 2)),
            (GeometryInfoValue{limits, {-7, -8, -9}, {-10, -11, -12}, 2}));
  EXPECT_EQ(Read<SecondBarInfoValue>({Qorb9}, "room_dimensions_internal", BarReply(9, 3)),
            (SecondBarInfoValue{limits, {-7, -8, -9}, 3}));
  // The short form has no room limits, so they keep their defaults.
  EXPECT_EQ(Read<SecondBarInfoValue>({Qorb9}, "calibrated_second_bar_info", BarReply(3, 1)),
            (SecondBarInfoValue{{}, {-1, -2, -3}, 1}));

  // A set must produce the same layout that a get reads, hence the comparison with BarReply().
  ScriptedDevice bar({Qorb9});
  bar.AnswerWith({1});
  EXPECT_TRUE(bar.agent.InvokeWithValues("room_dimensions_internal", {-1, -2, -3, -4, -5, -6, -7, -8, -9, 3})->Ok());
  EXPECT_EQ(bar.Requests().at(0).payload, BarReply(9, 3));
}

TEST(Geometry, TheHubSendsLittleEndianRecords) {
  ByteWriter out;
  // The leading 0xee shows up in no expected field. The writer is used again below, which relies
  // on Take() leaving it empty.
  Bytes one = WritePlacement(out.U8(0xee), 1).Take();
  // Without a trailing byte the id is 5, the number that pod_1_info sends in its request; with
  // one, as below, that byte is the id.
  EXPECT_EQ(Read<ComponentGeometry>({VexaHub}, "pod_1_info", one), Component(1, 5));
  one.push_back(9);
  EXPECT_EQ(Read<ComponentGeometry>({VexaHub}, "bar_2_info_calibrated", one), Component(1, 9));

  // 1 << 40 does not fit in 32 bits, so it proves that the full width is read.
  const Bytes limits = out.I64Le(-1).I64Le(2).I64Le(3).I64Le(4).I64Le(5).I64Le(1LL << 40).Take();
  const VexaRoomDimensionsValue room{-1, 2, 3, 4, 5, 1LL << 40};
  EXPECT_EQ(Read<VexaRoomDimensionsValue>({VexaHub}, "vexa_room_dimensions", limits), room);

  // Six components of 81 bytes, told apart by x and id: the first four land in the first list, the
  // last two in the second. The room limits follow.
  for (std::uint8_t component = 0; component < 6; ++component) {
    WritePlacement(out, component * 10).U8(component);
  }
  Bytes all = out.Append(limits).Take();
  EXPECT_EQ(Read<VexaGeometryValue>({VexaHub}, "vexa_geometry_info", all),
            (VexaGeometryValue{{Component(0, 0), Component(10, 1), Component(20, 2), Component(30, 3)},
                               {Component(40, 4), Component(50, 5)},
                               room}));
  // On the hub, one missing byte yields a default record and not a failed response, unlike the bar
  // commands in the next test.
  all.pop_back();
  EXPECT_EQ(Read<VexaGeometryValue>({VexaHub}, "vexa_geometry_info", all), VexaGeometryValue{});
}

TEST(Geometry, ARecordOfTheWrongLengthIsAFailureAndNotAnEmptyRoom) {
  // The sizes lie just beside the valid ones: 49 for geometry_info, 37 for
  // room_dimensions_internal, 13, 16 and, for location_info_tdoa, 50.
  const std::vector<std::pair<std::string, std::size_t>> replies{{"geometry_info", 48},
                                                                 {"geometry_info", 50},
                                                                 {"room_dimensions_internal", 36},
                                                                 {"room_dimensions_internal", 38},
                                                                 {"calibrated_second_bar_info", 14},
                                                                 {"location_information", 15},
                                                                 {"location_infoext", 15},
                                                                 {"location_info_tdoa", 51}};
  for (const auto& [name, size] : replies) {
    // Two hexadecimal digits make one byte, hence twice the size.
    EXPECT_EQ(Decoded(name, {Qorb9}, std::string(2 * size, '1'))->status, "ErrorInvalidLength") << name << " " << size;
  }
}

TEST(Location, ReadsEachForm) {
  // Little-endian 1000, -500, 3 and 16. The extra ff in the first check is ignored, while a record
  // shorter than 16 bytes fails.
  const std::string bubble = "e8030000 0cfeffff 03000000 10000000";
  EXPECT_EQ(Read<BubbleLocationValue>({Qorb7}, "location_information", Hex(bubble + "ff")),
            (BubbleLocationValue{{1000, -500, 3}, 16}));

  const auto extended = [](const DeviceKind& kind, const std::string& reply) {
    return Read<ExtendedLocationValue>(kind, "location_infoext", Hex(reply));
  };
  // The same coordinates in big-endian order, then 4, 5 and the flags 3.
  const std::string full = "000003e8 fffffe0c 00000003 00000004 00000005 0003";
  const ExtendedLocationValue location{{1000, -500, 3}, 4, 5, 3};
  EXPECT_EQ(extended({Qorb9, {1, 8, 0}}, full), location);
  // Below version 1.8.0 the bar's flags gain 0x10, so 3 becomes 0x13. The hub with the same
  // version keeps 3.
  EXPECT_EQ(extended({Qorb9, {1, 7, 9}}, full).flags, 0x13);
  EXPECT_EQ(extended({VexaHub, {1, 7, 9}}, bubble + "05000000 0300"),
            (ExtendedLocationValue{{1000, -500, 3}, 16, 5, 3}));
  // Shorter replies from a bar are read as little-endian coordinates, and the fourth word, 16, is
  // not taken over. The twentieth byte is 01 here, 00 in the next check and absent in the one
  // after; 0x10 is set only here.
  EXPECT_EQ(extended({Qorb9}, bubble + "00000001"), (ExtendedLocationValue{{1000, -500, 3}, 0, 0, 0x10}));
  EXPECT_EQ(extended({Qorb9, {1, 7, 9}}, bubble + "00000000 01").flags, 0);
  EXPECT_EQ(extended({Qorb9}, bubble + "010101").flags, 0);

  // The 22 bytes of the extended form come first, then 28 more in fields of four and two bytes.
  EXPECT_EQ(Read<TdoaLocationValue>({Qorb9}, "location_info_tdoa",
                                    Hex(full + "fffffffa 00000007 0008 00000009 0000000a 0000000b 0000000c 000d")),
            (TdoaLocationValue{location, -6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(Read<VexaBubbleDebugValue>({VexaHub}, "vexa_bubble_debug", Hex("01000000 02000000 03000000")),
            (VexaBubbleDebugValue{1, 2, 3}));
  // Eleven bytes are one short of three words and give a default record.
  EXPECT_EQ(Read<VexaBubbleDebugValue>({VexaHub}, "vexa_bubble_debug", Bytes(11, 1)), VexaBubbleDebugValue{});
  ExpectCases({{"location_information", {VexaHub}, {}, "8/0 ? route 12 09 00 00", bubble, "record 3"}});
}

}  // namespace
}  // namespace zelmar::test
