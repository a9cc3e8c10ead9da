// The JWS figure probe on hand-built headers and on real figure files.
#include <gtest/gtest.h>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "figures/JwsUnit.h"

namespace veltrano {
namespace {

using testkit::FigureJwsBytes;

// Save always writes the same file, so each call replaces the one before and an earlier path then
// leads to the new content.
class JwsProbe : public ::testing::Test {
 protected:
  Text Save(const TBytes& bytes) {
    testkit::WriteFileBytes(dir.NativeFile("a.jws"), bytes);
    return dir.File(u"a.jws");
  }
  testkit::TTempDir dir;
  TJwsData jws;
};

TEST_F(JwsProbe, VersionBoundaries) {
  // Both ends of the range 230 to 700 are accepted. The negative version shows that the number is
  // read with its sign and not by its size alone.
  const struct {
    std::int32_t version;
    bool accepted;
  } cases[] = {{229, false}, {230, true}, {351, true}, {700, true}, {701, false}, {0, false}, {-230, false}};
  for (const auto& c : cases) {
    const Text path = Save(FigureJwsBytes(c.version));
    EXPECT_EQ(jws.FileCheck(path), c.accepted) << c.version;
    EXPECT_EQ(jws.FileHeaderIn(path), c.accepted) << c.version;
    // LastError is read after FileHeaderIn, the later of the two calls, so the text belongs to the
    // header read.
    if (!c.accepted) {
      EXPECT_EQ(jws.LastError(), "JWS-Version Error") << c.version;
    }
  }
}

TEST_F(JwsProbe, HeaderFields) {
  ASSERT_TRUE(jws.FileHeaderIn(Save(FigureJwsBytes(600))));
  const auto& h = jws.Enthd;
  EXPECT_EQ(h.jwID, u"JwsData");
  EXPECT_EQ(h.jwVer, 600);
  EXPECT_EQ(h.BasePoint_x, 1.5);
  EXPECT_EQ(h.BasePoint_y, -2.5);
  // The scales run from 1.0 in group 0 to 16.0 in group 15, so a group read from the wrong offset
  // would show at once. The rising numbers in the fields below serve the same end.
  ASSERT_EQ(jws.EntLgrp.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(jws.EntLgrp[i].adScale, i + 1.0);
    EXPECT_EQ(jws.EntLgrp[i].anGLay, 2);
    EXPECT_EQ(jws.EntLgrp[i].anWriteLay, 0);
    EXPECT_EQ(jws.EntLgrp[i].anGLayProtect, 0);
    EXPECT_EQ(jws.EntLgrp[i].aStrGLayName, u"");
  }
  EXPECT_EQ(h.dmy01, 11);
  EXPECT_EQ(h.dmy06, 16);
  EXPECT_EQ(h.dmy11, 21.0);
  EXPECT_EQ(h.dmy16, 26.0);
  EXPECT_EQ(h.Mx1, 31.0);
  EXPECT_EQ(h.My1, 32.0);
  EXPECT_EQ(h.Mx2, 33.0);
  EXPECT_EQ(h.My2, 34.0);
  EXPECT_EQ(h.n1, 0);
  EXPECT_EQ(h.n2, 0);

  // Freeing drops the group list altogether, so EntLgrp must not be indexed before the next
  // successful read.
  jws.DataFree();
  EXPECT_EQ(jws.Enthd.jwVer, 0);
  EXPECT_EQ(jws.Enthd.jwID, u"");
  EXPECT_TRUE(jws.EntLgrp.empty());
}

TEST_F(JwsProbe, ShortFiles) {
  // The check needs 204 bytes; the header read needs at least one byte of My2 at 444.
  const struct {
    // My2 takes the 8 bytes from 444 to 452. At 445 only its first byte is there and the header
    // still counts as read; at 444 there is none and the read fails, although the check passes.
    std::size_t length;
    bool check, header;
  } cases[] = {{452, true, true}, {445, true, true}, {444, true, false},
               {204, true, false}, {203, false, false}, {7, false, false}, {0, false, false}};
  for (const auto& c : cases) {
    const Text path = Save(FigureJwsBytes(700, c.length));
    EXPECT_EQ(jws.FileCheck(path), c.check) << c.length;
    EXPECT_EQ(jws.FileHeaderIn(path), c.header) << c.length;
  }
  // With 300 bytes the signature and version are complete, so the failure is reported as an I/O
  // error and not as a header or version error.
  EXPECT_FALSE(jws.FileHeaderIn(Save(FigureJwsBytes(700, 300))));
  EXPECT_EQ(jws.LastError(), "File I/O Error");
  EXPECT_FALSE(jws.FileCheck(dir.File(u"missing.jws")));
  EXPECT_FALSE(jws.FileHeaderIn(dir.File(u"missing.jws")));
}

TEST_F(JwsProbe, SignatureComparedExactly) {
  // All the signatures are 7 bytes long, so the version behind them stays in its place and only
  // the comparison can fail. The explicit length keeps the NUL as the seventh byte of the third
  // one.
  for (const std::string& signature : {std::string("jwsData"), std::string("JWSDATA"), std::string("JwsDat\0", 7),
                                       std::string("JwwData")}) {
    const Text path = Save(FigureJwsBytes(600, 452, signature));
    EXPECT_FALSE(jws.FileCheck(path)) << signature;
    EXPECT_FALSE(jws.FileHeaderIn(path)) << signature;
    EXPECT_EQ(jws.LastError(), "JWS-Header Error");
  }
}

TEST(JwsRealFigures, RecognisedWithTheirVersions) {
  VELTRANO_REQUIRE_CORPUS();
  const std::pair<const char*, std::int32_t> files[] = {
      {"jdo.jws", 351}, {"ほぞ下.jws", 600}, {"TB-35右.jws", 600}, {"S12.jws", 700}, {"24-1800.jws", 700}};
  // One probe reads every file in turn, so a version left over from the file before would show
  // wherever the version changes.
  TJwsData jws;
  for (const auto& [name, version] : files) {
    const Text path = FromUtf8(testkit::CorpusFile(name));
    EXPECT_TRUE(jws.FileCheck(path)) << name;
    // A failed read ends the test here, as the header values checked next would mean nothing.
    ASSERT_TRUE(jws.FileHeaderIn(path)) << name << ": " << jws.LastError();
    EXPECT_EQ(jws.Enthd.jwVer, version) << name;
    EXPECT_EQ(jws.Enthd.jwID, u"JwsData") << name;
  }
  EXPECT_FALSE(jws.FileCheck(FromUtf8(testkit::CorpusFile("sample.jww"))));
}

}  // namespace
}  // namespace veltrano
