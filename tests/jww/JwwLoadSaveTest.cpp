// Whole drawings: the real sample round trip, the load and save results, and faults.
#include <gtest/gtest.h>

#include <algorithm>

#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

constexpr std::size_t kSampleHeaderEnd = 14470;

Text SamplePath() { return FromUtf8(CorpusFile("sample.jww")); }

TBytes HeaderBytes(TJwwData& doc, std::int32_t version) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  doc.WriteHeaderSection(out, version);
  out.Flush();
  return sink.bytes;
}

// What a save of the document writes, as bytes (through a file, as the program does).
TBytes Saved(TJwwData& doc, std::int32_t version) {
  TTempDir tmp;
  EXPECT_TRUE(doc.FileOut(tmp.File(u"x.jww"), version)) << doc.LastError() << " " << doc.LastErrorDetail();
  return ReadFileBytes(tmp.NativeFile("x.jww"));
}

}  // namespace

TEST(JwwLoadSave, SampleRoundTripChangesOnlyTheNormalisedHeaderValues) {
  VELTRANO_REQUIRE_CORPUS();
  const TBytes src = ReadFileBytes(CorpusFile("sample.jww"));
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(SamplePath())) << doc.LastError() << " " << doc.LastErrorDetail();
  EXPECT_EQ(doc.EntLineN + doc.EntEnkoN + doc.EntTenN + doc.EntMojiN + doc.EntBlockN, 2539);
  EXPECT_EQ(doc.EntBlockDefN, 20);
  EXPECT_EQ(doc.EntBlockNum, 20);
  const TBytes saved = Saved(doc, 700);

  // The header section differs from the source only by the normalisations that the header
  // tests pin byte by byte (reserved blocks, "Color_N"/"LType_N" names, irregular line
  // types). Entity list, block definitions (all 20 used, so numbered as before) and the
  // empty image section come back byte for byte.
  TBytes expected = HeaderBytes(doc, 700);
  EXPECT_NE(expected, TBytes(src.begin(), src.begin() + kSampleHeaderEnd));
  expected.insert(expected.end(), src.begin() + kSampleHeaderEnd, src.end());
  EXPECT_SAME_BYTES(saved, expected);

  // Read back: the same document.
  TTempDir tmp;
  WriteFileBytes(tmp.NativeFile("back.jww"), saved);
  TJwwData back;
  ASSERT_TRUE(back.FileIn(tmp.File(u"back.jww")));
  EXPECT_EQ(back.EntLineN, doc.EntLineN);
  EXPECT_EQ(back.EntMojiN, doc.EntMojiN);
  EXPECT_EQ(back.EntBlockDefN, doc.EntBlockDefN);
  EXPECT_EQ(back.EntColS[17].astrUDColorName, u"Color_17");
  EXPECT_SAME_BYTES(Saved(back, 700), saved);  // a second round changes nothing more
}

TEST(JwwLoadSave, NamesSetBetweenLoadAndSaveAreWrittenInEitherStringForm) {
  VELTRANO_REQUIRE_CORPUS();
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(SamplePath()));
  doc.EntLgrp[3].aStrGLayName = u"\u610F\u5320\u56F3";  // 意匠図
  doc.EntLay[3 * 16 + 5].aStrLayName = u"\u58C1\U0001F3E0";  // a character code page 932 lacks
  for (std::int32_t option : {0, 32}) {
    doc.SetFileOutOption(option);
    TTempDir tmp;
    ASSERT_TRUE(doc.FileOut(tmp.File(u"n.jww"), 700));
    TJwwData back;
    ASSERT_TRUE(back.FileIn(tmp.File(u"n.jww")));
    EXPECT_EQ(back.EntLgrp[3].aStrGLayName, u"\u610F\u5320\u56F3");
    EXPECT_EQ(back.EntLay[3 * 16 + 5].aStrLayName, option == 32 ? Text(u"\u58C1\U0001F3E0") : Text(u"\u58C1?"));
    EXPECT_EQ(back.MojiEncode, option == 32);
    EXPECT_EQ(back.EntLineN, doc.EntLineN);
  }
}

TEST(JwwLoadSave, EachVersionIsWrittenInItsOwnLayout) {
  for (std::int32_t v : {230, 300, 351, 420, 600, 700}) {
    SCOPED_TRACE(v);
    TTempDir tmp;
    const TBytes drawing = SmallDrawing(v);
    WriteFileBytes(tmp.NativeFile("in.jww"), drawing);
    TJwwData doc;
    ASSERT_TRUE(doc.FileIn(tmp.File(u"in.jww"))) << doc.LastError() << " " << doc.LastErrorDetail();
    EXPECT_EQ(doc.EntLineN, 1);
    EXPECT_EQ(doc.EntBlockDefN, 1);
    const TBytes saved = Saved(doc, v);
    TBytes expected = HeaderBytes(doc, v);
    const std::size_t headerEnd = BuildHeader(MakeHeaderSample(v)).end;
    expected.insert(expected.end(), drawing.begin() + static_cast<long>(headerEnd), drawing.end());
    // The one definition is used and becomes number 0 in the saved file.
    TJwwData back;
    WriteFileBytes(tmp.NativeFile("back.jww"), saved);
    ASSERT_TRUE(back.FileIn(tmp.File(u"back.jww")));
    EXPECT_EQ(back.Enthd.jwVer, v);
    EXPECT_EQ(back.EntBlock[0].nNumber, 0u);
    EXPECT_EQ(back.EntBlockDef[0].nNumber, 0u);
    EXPECT_EQ(back.EntMoji[0].str, u"\u5E73\u9762");
    EXPECT_EQ(saved.size(), expected.size());
  }
}

TEST(JwwLoadSave, LoadResultsAndWhatTheDocumentHolds) {
  TTempDir tmp;
  TJwwData doc;
  EXPECT_FALSE(doc.FileIn(tmp.File(u"missing.jww")));
  EXPECT_EQ(doc.Enthd.jwVer, 0);
  EXPECT_FALSE(doc.LastError().empty());

  TBytes wrong = SmallDrawing(600);
  std::memcpy(wrong.data(), "JwwDATA.", 8);
  WriteFileBytes(tmp.NativeFile("wrong.jww"), wrong);
  EXPECT_FALSE(doc.FileIn(tmp.File(u"wrong.jww")));
  EXPECT_EQ(doc.Enthd.jwID, u"JwwDATA.");
  EXPECT_EQ(doc.LastError(), "JWW-Header Error");
  EXPECT_EQ(doc.EntLineN, 0);

  // Ends right after its header: the header reads, the whole drawing does not.
  const TBytes drawing = SmallDrawing(600);
  const std::size_t headerEnd = BuildHeader(MakeHeaderSample(600)).end;
  WriteFileBytes(tmp.NativeFile("short.jww"), TBytes(drawing.begin(), drawing.begin() + static_cast<long>(headerEnd)));
  EXPECT_TRUE(doc.FileHeaderIn(tmp.File(u"short.jww")));
  EXPECT_FALSE(doc.FileIn(tmp.File(u"short.jww")));
  EXPECT_EQ(doc.LastError(), "File I/O Error");
  EXPECT_NE(doc.LastErrorDetail().find("entity list"), std::string::npos) << doc.LastErrorDetail();

  // Filled by hand: the save sets the signature.
  WriteFileBytes(tmp.NativeFile("ok.jww"), drawing);
  ASSERT_TRUE(doc.FileIn(tmp.File(u"ok.jww")));
  doc.Enthd.jwID = u"something else";
  ASSERT_TRUE(doc.FileOut(tmp.File(u"out.jww"), 600));
  EXPECT_EQ(doc.Enthd.jwID, u"JwwData.");
  EXPECT_FALSE(doc.FileOut(tmp.File(u"bad.jww"), 701));
  EXPECT_FALSE(IsFile(tmp.File(u"bad.jww")));
}

// (A full disk under a file and a folder nobody may write into: JwwLoadSavePosixTest.cpp.)
TEST(JwwLoadSave, FailedSavesLeaveNoFileAndTheDocumentUnchanged) {
  TTempDir tmp;
  WriteFileBytes(tmp.NativeFile("in.jww"), SmallDrawing(700));
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(tmp.File(u"in.jww")));
  const TBytes before = Saved(doc, 700);
  const std::vector<std::string> onlyInput{"in.jww"};

  EXPECT_FALSE(doc.FileOut(tmp.File(u"missing/out.jww"), 700));
  EXPECT_EQ(doc.LastError(), "File I/O Error");
  EXPECT_EQ(doc.LastErrorDetail(), "opening the file");
  EXPECT_EQ(tmp.Entries(), onlyInput);

  // A full disk at many points of the file: the stream the save writes to fails, the
  // save says so, and what went out before the failure was the start of the drawing.
  const std::size_t limits[] = {0, 1, 100, 4000, 6000, before.size() - 1};
  for (const std::size_t limit : limits) {
    SCOPED_TRACE(limit);
    TFailingSink sink(limit);
    EXPECT_FALSE(doc.FileOut(sink, 700));
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    EXPECT_EQ(doc.LastErrorDetail().rfind("writing: ", 0), 0u) << doc.LastErrorDetail();
    EXPECT_EQ(sink.failures, 1);
    EXPECT_SAME_BYTES(sink.bytes, TBytes(before.begin(), before.begin() + static_cast<long>(limit)));
  }
  EXPECT_SAME_BYTES(Saved(doc, 700), before);
}

// The operations over an open source or sink do what those over a file do: the same
// document, the same bytes, the same failures and details.
TEST(JwwLoadSave, StreamFormsMatchTheFileForms) {
  TTempDir tmp;
  const TBytes drawing = SmallDrawing(700);
  const std::size_t headerEnd = BuildHeader(MakeHeaderSample(700)).end;
  TBytes wrong = drawing;
  std::memcpy(wrong.data(), "JwwDATA.", 8);
  TBytes longer = drawing;
  longer.push_back(0);
  const std::pair<const char*, TBytes> inputs[] = {
      {"whole", drawing},
      {"empty", {}},
      {"wrong signature", wrong},
      {"header only", TBytes(drawing.begin(), drawing.begin() + static_cast<long>(headerEnd))},
      {"cut in the entities", TBytes(drawing.begin(), drawing.begin() + static_cast<long>(headerEnd) + 40)},
      {"a byte behind the end", longer},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    WriteFileBytes(tmp.NativeFile("in.jww"), bytes);
    TJwwData fromFile, fromStream;
    fromFile.BindImageExr = fromStream.BindImageExr = true;
    const auto same = [&](bool byFile, bool byStream) {
      EXPECT_EQ(byFile, byStream);
      EXPECT_EQ(fromFile.LastError(), fromStream.LastError());
      EXPECT_EQ(fromFile.LastErrorDetail(), fromStream.LastErrorDetail());
      EXPECT_EQ(fromFile.Enthd.jwVer, fromStream.Enthd.jwVer);
      EXPECT_EQ(fromFile.EntNo.size(), fromStream.EntNo.size());
    };
    {
      TMemorySource source(bytes);
      same(fromFile.FileCheck(tmp.File(u"in.jww")), fromStream.FileCheck(source));
    }
    {
      TMemorySource source(bytes);
      same(fromFile.FileHeaderIn(tmp.File(u"in.jww")), fromStream.FileHeaderIn(source));
    }
    TMemorySource source(bytes);
    const bool loaded = fromFile.FileIn(tmp.File(u"in.jww"));
    same(loaded, fromStream.FileIn(source));
    if (!loaded) continue;
    TMemorySink sink;
    ASSERT_TRUE(fromStream.FileOut(sink, 600));
    EXPECT_SAME_BYTES(sink.bytes, Saved(fromFile, 600));
    // A refused version writes nothing, to a stream as to a file.
    TMemorySink refused;
    EXPECT_FALSE(fromStream.FileOut(refused, 701));
    EXPECT_EQ(fromStream.LastError(), "JWW-Version Error");
    EXPECT_TRUE(refused.bytes.empty());
  }
}

TEST(JwwLoadSave, CutSampleFilesNeverCrashAndKeepWhatWasRead) {
  VELTRANO_REQUIRE_CORPUS();
  const TBytes src = ReadFileBytes(CorpusFile("sample.jww"));
  TTempDir tmp;
  TJwwData doc;
  doc.BindImageExr = true;  // read the image section too
  int entitiesBefore = -1;
  // Every 97th offset, and each section boundary's neighbours.
  std::vector<std::size_t> cuts;
  for (std::size_t k = 0; k < src.size(); k += 97) cuts.push_back(k);
  for (std::size_t at : {kSampleHeaderEnd - 1, kSampleHeaderEnd, kSampleHeaderEnd + 1, std::size_t{144617},
                         src.size() - 4, src.size() - 1})
    cuts.push_back(at);
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t cut : cuts) {
    WriteFileBytes(tmp.NativeFile("cut.jww"), TBytes(src.begin(), src.begin() + static_cast<long>(cut)));
    const bool ok = doc.FileIn(tmp.File(u"cut.jww"));
    EXPECT_FALSE(ok) << cut;  // the image count included
    const int entities = doc.EntLineN + doc.EntEnkoN + doc.EntTenN + doc.EntMojiN + doc.EntBlockN;
    if (cut > kSampleHeaderEnd && cut <= 144617) {
      // Later cuts keep at least as many entities as earlier ones.
      EXPECT_GE(entities, entitiesBefore) << cut;
      entitiesBefore = entities;
    }
    EXPECT_LE(entities, 2539);
    EXPECT_EQ(doc.LastError().empty(), ok) << cut;
  }
}

// A drawing is read whole or not at all: bytes left behind the last section mean the
// sections were not read as written, and the conversion would drop them unseen.
TEST(JwwLoadSave, DataLeftUnreadFailsTheLoad) {
  TTempDir tmp;
  for (std::int32_t v : {230, 600, 699, 700}) {
    SCOPED_TRACE(v);
    TBytes drawing = SmallDrawing(v);
    WriteFileBytes(tmp.NativeFile("whole.jww"), drawing);
    TJwwData doc;
    doc.BindImageExr = true;
    EXPECT_TRUE(doc.FileIn(tmp.File(u"whole.jww"))) << doc.LastErrorDetail();
    for (const TBytes& tail : {TBytes{0}, TBytes(100000, 0x5A)}) {
      TBytes longer = drawing;
      longer.insert(longer.end(), tail.begin(), tail.end());
      WriteFileBytes(tmp.NativeFile("longer.jww"), longer);
      EXPECT_FALSE(doc.FileIn(tmp.File(u"longer.jww"))) << tail.size();
      EXPECT_EQ(doc.LastError(), "File I/O Error");
      EXPECT_NE(doc.LastErrorDetail().find(std::to_string(tail.size()) + " bytes left unread"), std::string::npos)
          << doc.LastErrorDetail();
    }
  }
  // Without reading the images (neither flag set) the image section is not read, so
  // what follows the block definitions is not examined.
  TBytes drawing = SmallDrawing(700);
  drawing.insert(drawing.end(), {1, 2, 3});
  WriteFileBytes(tmp.NativeFile("images.jww"), drawing);
  TJwwData doc;
  EXPECT_TRUE(doc.FileIn(tmp.File(u"images.jww"))) << doc.LastErrorDetail();
}

// Header bytes flipped in a real drawing: a memo length, a string length or a count read
// wrongly makes the rest of the header, entity list and definitions read as something
// else, and before, the drawing read as empty and converted into an empty one.
TEST(JwwLoadSave, DamagedSampleHeadersFailTheLoad) {
  VELTRANO_REQUIRE_CORPUS();
  const TBytes src = ReadFileBytes(CorpusFile("sample.jww"));
  TTempDir tmp;
  const std::pair<std::size_t, std::uint8_t> flips[] = {
      {12, 0xFF}, {6030, 0x80}, {6138, 0x01}, {11594, 0xFF}, {11991, 0x01}, {13920, 0x80}};
  for (const auto& [at, mask] : flips) {
    TBytes damaged = src;
    damaged[at] ^= mask;
    WriteFileBytes(tmp.NativeFile("damaged.jww"), damaged);
    TJwwData doc;
    doc.BindImageExr = true;
    EXPECT_FALSE(doc.FileIn(tmp.File(u"damaged.jww"))) << at << " now " << doc.EntNo.size() << " entities";
    EXPECT_EQ(doc.LastError(), "File I/O Error") << at;
  }
}
