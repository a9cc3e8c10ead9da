// The header section of a real drawing: probe, read, and the bytes written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "JwwHeaderBytes.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

constexpr std::uint64_t kSampleHeaderEnd = 14470;

Text SamplePath() { return FromUtf8(testkit::CorpusFile("sample.jww")); }

TEST(JwwHeaderCorpus, SampleDrawingIsProbedAndItsHeaderRead) {
  VELTRANO_REQUIRE_CORPUS();
  TJwwData doc;
  EXPECT_TRUE(doc.FileCheck(SamplePath()));
  ASSERT_TRUE(doc.FileHeaderIn(SamplePath())) << doc.LastError() << " " << doc.LastErrorDetail();
  EXPECT_EQ(doc.Enthd.jwID, u"JwwData.");
  EXPECT_EQ(doc.Enthd.jwVer, 700);
  EXPECT_EQ(doc.Enthd.strMemo, u"");
  for (const auto& g : doc.EntLgrp) EXPECT_EQ(g.aStrGLayName, u"");
  for (const auto& l : doc.EntLay) EXPECT_EQ(l.aStrLayName, u"");
  const char16_t* const sxf[] = {u"black",     u"red",        u"green",     u"blue",     u"yellow",   u"magenta",
                                 u"cyan",      u"white",      u"deeppink",  u"brown",    u"orange",   u"lightgreen",
                                 u"lightblue", u"lavender",   u"lightgray", u"darkgray"};
  ASSERT_EQ(doc.EntColS.size(), 257u);
  EXPECT_EQ(doc.EntColS[0].astrUDColorName, u"");
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(doc.EntColS[i].astrUDColorName, sxf[i - 1]) << i;
  for (int i = 17; i <= 256; ++i) EXPECT_EQ(doc.EntColS[i].astrUDColorName, u"") << i;
  EXPECT_FALSE(doc.MojiEncode);
  EXPECT_EQ(doc.EntLineN, 0);
  EXPECT_TRUE(doc.EntLine.empty());
}

TEST(JwwHeaderCorpus, SampleHeaderSectionEndsWhereTheEntityListBegins) {
  VELTRANO_REQUIRE_CORPUS();
  TJwwData doc;
  TFileSource file(SamplePath());
  TBinaryReader in(file, 4096);  // several refills on the way
  ASSERT_TRUE(doc.ReadHeaderSection(in)) << doc.LastError();
  EXPECT_EQ(in.Position(), kSampleHeaderEnd);
}

// Walks the source section with the layout, so the expected output can be put
// together from the source bytes and the differences this drawing must show.
class TSourceWalker {
 public:
  explicit TSourceWalker(const TBytes& src) : src_(src) {}
  std::size_t Pos() const { return pos_; }
  void Skip(std::size_t n) { pos_ += n; }
  // Length of the stored text of the ANSI string at the cursor, and steps over it.
  std::size_t AnsiStr() {
    EXPECT_LT(pos_, src_.size());
    const std::uint8_t n = src_[pos_];
    EXPECT_LT(n, 0xFF) << "the sample holds short ANSI strings only, at " << pos_;
    pos_ += 1 + n;
    return n;
  }
  std::int32_t I32At(std::size_t at) const {
    std::int32_t v;
    std::memcpy(&v, src_.data() + at, 4);
    return v;
  }

 private:
  const TBytes& src_;
  std::size_t pos_ = 0;
};

TEST(JwwHeaderCorpus, SampleHeaderWrittenBackDiffersOnlyWhereNormalised) {
  VELTRANO_REQUIRE_CORPUS();
  const TBytes src = testkit::ReadFileBytes(testkit::CorpusFile("sample.jww"));
  ASSERT_GE(src.size(), kSampleHeaderEnd);

  TJwwData doc;
  ASSERT_TRUE(doc.FileHeaderIn(SamplePath()));
  TMemorySink sink;
  TBinaryWriter out(sink);
  doc.WriteHeaderSection(out, 700);
  out.Flush();

  // The expected section: the source with each normalisation that applies to this drawing.
  TBytes expected;
  auto copyTo = [&](std::size_t from, std::size_t to) { expected.insert(expected.end(), src.begin() + from, src.begin() + to); };
  TSourceWalker w(src);
  w.Skip(12);
  w.AnsiStr();  // memo
  w.Skip(8 + 16 * 148);
  copyTo(0, w.Pos());
  // 1. The reserved block of 56 bytes is written as spaces (the drawing holds other bytes there).
  EXPECT_NE(TBytes(src.begin() + w.Pos(), src.begin() + w.Pos() + 56), TBytes(56, 0x20));
  expected.insert(expected.end(), 56, 0x20);
  w.Skip(56);
  const std::size_t dims = w.Pos();
  w.Skip(20);
  copyTo(dims, w.Pos());
  // 2. The reserved block of 4 bytes is written as zeros.
  EXPECT_NE(TBytes(src.begin() + w.Pos(), src.begin() + w.Pos() + 4), TBytes(4, 0x00));
  expected.insert(expected.end(), 4, 0x00);
  w.Skip(4);
  const std::size_t rest = w.Pos();
  w.Skip(4 + 24 + 8 + 40);
  for (int i = 0; i < 256 + 16; ++i) EXPECT_EQ(w.AnsiStr(), 0u) << "layer or group name " << i;
  w.Skip(28 + 16 + 4 + 48 + 8 * 28 + 56 + 80 + 8 + 240 + 128 + 100 + 64 + 40 + 4 + 60 + 32 + 8);
  const std::size_t colours = w.Pos();
  w.Skip(257 * 8);
  copyTo(rest, w.Pos());
  // 3. Extended colour names 0 and 17..256 are empty in the drawing and written as "Color_N";
  //    the user colours' print colours already equal their screen colours.
  for (int i = 0; i < 257; ++i) {
    const std::size_t at = w.Pos();
    const std::size_t n = w.AnsiStr();
    if (i == 0 || i >= 17) {
      EXPECT_EQ(n, 0u) << "colour name " << i;
      testkit::TByteBuilder name;
      testkit::AnsiStr(name, "Color_" + std::to_string(i));
      expected.insert(expected.end(), name.Get().begin(), name.Get().end());
    } else {
      EXPECT_GT(n, 0u) << "colour name " << i;
      copyTo(at, w.Pos());
    }
    if (i >= 17) {
      EXPECT_EQ(w.I32At(w.Pos()), w.I32At(colours + 8 * i)) << "print colour " << i;
    }
    copyTo(w.Pos(), w.Pos() + 16);
    w.Skip(16);
  }
  // 4. Extended line type 0 has pattern 0, written as -1; 5. types 17..32 have no valid
  //    segment count and are written as the plain dash. 1..16 are unchanged.
  const std::size_t types = w.Pos();
  for (int i = 0; i < 33; ++i) {
    const std::size_t at = types + 16 * i;
    testkit::TByteBuilder row;
    if (i == 0) {
      EXPECT_EQ(w.I32At(at), 0);
      row.I32(-1).Raw(src.data() + at + 4, 12);
    } else if (i >= 17) {
      row.U32(0xC3C3C3C3u).I32(8).I32(1).I32(8);
    } else {
      row.Raw(src.data() + at, 16);
    }
    expected.insert(expected.end(), row.Get().begin(), row.Get().end());
  }
  w.Skip(33 * 16);
  for (int i = 0; i < 33; ++i) {
    const std::size_t at = w.Pos();
    const std::size_t n = w.AnsiStr();
    testkit::TByteBuilder entry;
    if (i == 0) {
      EXPECT_EQ(n, 0u);
      testkit::AnsiStr(entry, "LType_0");
      entry.Raw(src.data() + w.Pos(), 84);
    } else if (i >= 17) {
      EXPECT_EQ(n, 0u) << "line type name " << i;
      EXPECT_EQ(w.I32At(w.Pos()), 0) << "segment count " << i;
      testkit::AnsiStr(entry, "LType_" + std::to_string(i));
      entry.I32(2).F64(1.0).F64(1.0).Fill(0, 8 * 8);
    } else {
      EXPECT_GT(n, 0u) << "line type name " << i;
      entry.Raw(src.data() + at, w.Pos() + 84 - at);
    }
    w.Skip(84);
    expected.insert(expected.end(), entry.Get().begin(), entry.Get().end());
  }
  // Text types, free text size and text settings: unchanged.
  w.Skip(280 + 24 + 76);
  ASSERT_EQ(w.Pos(), kSampleHeaderEnd);
  copyTo(w.Pos() - 380, w.Pos());

  ASSERT_EQ(sink.bytes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (sink.bytes[i] != expected[i]) {
      ADD_FAILURE() << "written header differs at byte " << i;
      break;
    }
  }
}

}  // namespace
}  // namespace veltrano
