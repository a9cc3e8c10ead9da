// Life cycle of the JWW document: creation, emptying, the output option, and what
// a header load leaves behind, including the message of a failure.
#include <gtest/gtest.h>

#include "JwwHeaderLayout.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

// Scale factors start at 1 and not 0, and the zoom jump layer groups at -1, while the tables stay
// empty until a header is read. The zoom jump entries are checked from 1 to 8.
TEST(JwwDocument, NewDocumentIsEmptyWithItsDefaults) {
  TJwwData doc;
  EXPECT_TRUE(doc.EntLgrp.empty());
  EXPECT_TRUE(doc.EntLay.empty());
  EXPECT_TRUE(doc.EntColS.empty());
  EXPECT_TRUE(doc.EntMoj.empty());
  EXPECT_EQ(doc.EntLineN + doc.EntEnkoN + doc.EntTenN + doc.EntMojiN + doc.EntSunpoN + doc.EntSolidN + doc.EntBlockN, 0);
  EXPECT_EQ(doc.EntBlockDefN + doc.EntBlockTreeN + doc.EntBlockNum + doc.BindImageN + doc.FontNameN, 0);
  EXPECT_EQ(doc.FileOutOpt, 0);
  EXPECT_FALSE(doc.MojiEncode);
  const TEntJwwHeader& h = doc.Enthd;
  EXPECT_EQ(h.jwVer, 0);
  EXPECT_EQ(h.jwID, u"");
  for (double d : {h.dPrtBairitsu, h.dMemoriHyoujiMin, h.dMemoriX, h.dMemoriY, h.dBairitsu, h.dHanniBairitsu}) {
    EXPECT_EQ(d, 1.0);
  }
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(h.dZoomJumpBairitsu[i], 1.0) << i;
    EXPECT_EQ(h.nZoomJumpGLay[i], -1) << i;
  }
  EXPECT_EQ(h.dMojiSizeX, 0.0);
  EXPECT_FALSE(h.bSenHaba100);
  EXPECT_EQ(doc.LastError(), "");
}

TEST(JwwDocument, OutputOptionKeepsValuesBelow64Only) {
  struct Case {
    std::int32_t given, kept;
  };
  for (const Case& c : {Case{32, 32}, Case{63, 63}, Case{0, 0}, Case{64, 0}, Case{-1, 0}, Case{0x7FFFFFFF, 0}}) {
    TJwwData doc;
    // A valid option is set first, so that a refused value is seen to reset the option to 0 and
    // not to leave the 5 in place.
    doc.SetFileOutOption(5);
    doc.SetFileOutOption(c.given);
    EXPECT_EQ(doc.FileOutOpt, c.kept) << c.given;
  }
}

// Gives each test a temporary directory of its own, so file names can repeat between tests.
class JwwDocumentFile : public ::testing::Test {
 protected:
  // Writes through the native path but returns the same file's path as Text, the form that
  // FileHeaderIn takes.
  Text Write(const std::string& name, const TBytes& bytes) {
    testkit::WriteFileBytes(dir_.NativeFile(name), bytes);
    return dir_.File(FromUtf8(name));
  }
  testkit::TTempDir dir_;
};

// The document is filled with leftovers before the load. Entities, counters and the output option
// must be gone afterwards, while the image folder and its two flags belong to the caller and
// survive both the load and DataFree.
TEST_F(JwwDocumentFile, HeaderLoadStartsFromAnEmptyDocumentAndKeepsTheImageSettings) {
  const auto s = testkit::MakeHeaderSample(700);
  const Text path = Write("a.jww", testkit::BuildHeader(s).bytes);
  TJwwData doc;
  doc.BindImageFolder = u"/tmp/work/";
  doc.BindImageExp = true;
  doc.BindImageExr = true;
  doc.SetFileOutOption(32);
  doc.MojiEncode = true;
  doc.EntLineN = 3;
  doc.EntLine.resize(3);
  ASSERT_TRUE(doc.FileHeaderIn(path)) << doc.LastError();
  testkit::ExpectDocumentHolds(doc, s, "after FileHeaderIn");
  EXPECT_EQ(doc.FileOutOpt, 0);  // the option must be set again after a load
  EXPECT_TRUE(doc.MojiEncode);   // from the Unicode-form colour name, not from before
  EXPECT_EQ(doc.EntLineN, 0);
  EXPECT_TRUE(doc.EntLine.empty());
  EXPECT_EQ(doc.BindImageFolder, u"/tmp/work/");
  EXPECT_TRUE(doc.BindImageExp);
  EXPECT_TRUE(doc.BindImageExr);

  doc.DataFree();
  EXPECT_TRUE(doc.EntLay.empty());
  EXPECT_EQ(doc.Enthd.jwVer, 0);
  EXPECT_EQ(doc.Enthd.dBairitsu, 1.0);
  EXPECT_EQ(doc.BindImageFolder, u"/tmp/work/");
}

// One document goes through three failures and then a good load, so each step also shows that
// nothing of the previous result is left over.
TEST_F(JwwDocumentFile, FailedHeaderLoadsSayWhyAndKeepWhatWasRead) {
  auto s = testkit::MakeHeaderSample(700);
  const TBytes good = testkit::BuildHeader(s).bytes;
  TBytes badVersion = good;
  // The version follows the 8-byte signature, low byte first: 0x02BD is 701.
  badVersion[8] = 0xBD;  // 701
  badVersion[9] = 0x02;
  const auto built = testkit::BuildHeader(s);
  // The cut lies three bytes into the group names, so the layer names before it are complete and
  // group name 1 is not reached.
  const TBytes cut(built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(built.groupNamesAt + 3));

  TJwwData doc;
  EXPECT_FALSE(doc.FileHeaderIn(Write("v.jww", badVersion)));
  EXPECT_EQ(doc.LastError(), "JWW-Version Error");
  // The refused version stays in the header, where a caller can still report it.
  EXPECT_EQ(doc.Enthd.jwVer, 701);

  EXPECT_FALSE(doc.FileHeaderIn(Write("cut.jww", cut)));
  EXPECT_EQ(doc.LastError(), "File I/O Error");
  EXPECT_NE(doc.LastErrorDetail(), "");
  EXPECT_EQ(doc.EntLay[255].aStrLayName, u"L15-15");
  EXPECT_EQ(doc.EntLgrp[1].aStrGLayName, u"");

  EXPECT_FALSE(doc.FileHeaderIn(dir_.File(u"missing.jww")));
  EXPECT_EQ(doc.LastError(), "File I/O Error");
  // The document is emptied even if the file cannot be opened, so the layers of the cut file are
  // gone.
  EXPECT_TRUE(doc.EntLay.empty());

  EXPECT_TRUE(doc.FileHeaderIn(Write("good.jww", good)));
  EXPECT_EQ(doc.LastError(), "");
  EXPECT_EQ(doc.LastErrorDetail(), "");
}

}  // namespace
}  // namespace veltrano
