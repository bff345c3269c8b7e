#include <gtest/gtest.h>

#include <limits>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/DataChunker.h"
#include "Utilities/Format.h"
#include "support/Hex.h"

namespace zelmar::utilities {
namespace {

using test::Hex;

const Bytes Fields = Hex("fe 0102 0201 fffe 010203 030201 feffffff 8102030405060708 0807060504030281 0000c03f 6869");

TEST(ByteWriter, WritesEachWidthInEachOrder) {
  ByteWriter out;
  out.I8(-2).U16Be(0x0102).U16Le(0x0102).I16Be(-2).U24Be(0x010203).U24Le(0x010203).I32Le(-2);
  out.U64Be(0x8102030405060708).U64Le(0x8102030405060708).F32Le(1.5F).Append("hi");
  EXPECT_EQ(out.Take(), Fields);
  EXPECT_EQ(out.U8(1).Zeros(1).U8(2).PadTo(2).PadTo(5).Take(), Hex("01 00 02 00 00"));
}

TEST(ByteReader, ReadsEachWidthInEachOrder) {
  ByteReader in(Fields);
  EXPECT_EQ(in.I8(), -2);
  EXPECT_EQ(in.U16Be(), 0x0102);
  EXPECT_EQ(in.U16Le(), 0x0102);
  EXPECT_EQ(in.I16Be(), -2);
  EXPECT_EQ(in.U24Be(), 0x010203U);
  EXPECT_EQ(in.U24Le(), 0x010203U);
  EXPECT_EQ(in.I32Le(), -2);
  EXPECT_EQ(in.U64Be(), 0x8102030405060708);
  EXPECT_EQ(in.U64Le(), 0x8102030405060708);
  EXPECT_EQ(in.F32Le(), 1.5F);
  EXPECT_EQ(AsText(in.Rest()), "hi");
  EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, StaysFailedAfterReadingPastTheEnd) {
  const Bytes bytes = Hex("01 02 03");
  ByteReader in(bytes);
  EXPECT_EQ(in.U32Be(), 0U);
  EXPECT_EQ(in.U8(), 0);
  EXPECT_TRUE(in.Rest().empty());
  EXPECT_FALSE(in.Ok());
  EXPECT_FALSE(ByteReader(bytes).Skip(1).Skip(std::numeric_limits<std::size_t>::max()).Ok());
}

TEST(DataChunker, CutsNumberedChunksWithAShorterLastOne) {
  struct Case {
    std::size_t total;
    std::size_t count;
    std::string chunks;
  };
  const SharedBytes source = Share(ToBytes("abcdefghijkl"));
  for (const Case& row :
       {Case{10, 3, "0abcd 1efgh 2ij "}, {12, 3, "0abcd 1efgh 2ijkl "}, {3, 1, "0abc "}, {0, 0, "0 "}}) {
    DataChunker chunker(source, row.total, 4);
    std::string chunks;
    for (bool last = false; !last;) {
      last = chunker.Next();
      EXPECT_EQ(chunker.Current().last, last);
      chunks += std::to_string(chunker.Current().index) + std::string(AsText(*chunker.Current().data)) + ' ';
    }
    EXPECT_EQ(chunks, row.chunks);
    EXPECT_EQ(chunker.Count(), row.count);
    EXPECT_TRUE(chunker.Next());
    EXPECT_TRUE(chunker.Current().data->empty());
  }
}

TEST(DataChunker, CutsAChunkAfreshWhateverTheSize) {
  DataChunker chunker({.index = 7, .data = Share(ToBytes("abc"))}, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(chunker.Count(), 1U);
  EXPECT_TRUE(chunker.Next());
  EXPECT_EQ(chunker.Current().index, 0U);
  EXPECT_EQ(AsText(*chunker.Current().data), "abc");
}

TEST(DataChunker, RefusesWhatCannotBeCut) {
  EXPECT_THROW(DataChunker(Share(Bytes(4)), 4, 0), std::invalid_argument);
  EXPECT_THROW(DataChunker(Share(Bytes(4)), 5, 1), std::invalid_argument);
  EXPECT_THROW(DataChunker(DataChunk{}, 1), std::invalid_argument);
}

TEST(Format, TakesLongTextsAndStandardConversions) {
  const std::string text(5000, 'x');
  EXPECT_EQ(Format("%zu %s", text.size(), text.c_str()), "5000 " + text);
  EXPECT_EQ(ToUpperHex(Hex("00 0a ff"), ":"), "00:0A:FF");
}

}  // namespace
}  // namespace zelmar::utilities
