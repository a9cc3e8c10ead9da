// The JWK figure probe on hand-built headers, and the JWC/JWK identifications
// telling the two DOS formats apart.
#include <gtest/gtest.h>

#include <functional>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "figures/JwkUnit.h"
#include "jwc/JwcUnit.h"

namespace veltrano {
namespace {

using testkit::FigureJwkBytes;

// Each test gets its own folder and probe, but within a test the probe is reused, so a read must
// replace what the read before left. Save returns the path of a file it overwrites when the name
// is the same, so a path has to be checked before the next Save under that name.
class JwkProbe : public ::testing::Test {
 protected:
  Text Save(const TBytes& bytes, const std::string& name = "a.jwk") {
    testkit::WriteFileBytes(dir.NativeFile(name), bytes);
    return dir.File(FromUtf8(name));
  }
  testkit::TTempDir dir;
  TJwkData jwk;
};

TEST_F(JwkProbe, HeaderFieldsInTheirOrder) {
  // Every item has a value of its own, so two swapped fields would show. The bytes 82 A0 are one
  // character in code page 932 and must come out as a single one.
  ASSERT_TRUE(jwk.FileHeaderIn(Save(FigureJwkBytes("1,2,3,4,-5.5,6.25,0.5,8,2", "memo \x82\xa0", "second"))));
  const auto& h = jwk.Enthd;
  EXPECT_EQ(h.jwID, u"jw_cad(c)sym........V2");
  EXPECT_EQ(h.comment1, u"memo あ");
  EXPECT_EQ(h.comment2, u"second");
  EXPECT_EQ(h.lineCount, 1);
  EXPECT_EQ(h.arcCount, 2);
  EXPECT_EQ(h.tenCount, 3);  // points come before texts
  EXPECT_EQ(h.mojiCount, 4);
  EXPECT_EQ(h.org_x, -5.5f);
  EXPECT_EQ(h.org_y, 6.25f);
  EXPECT_EQ(h.dispScale, 0.5f);
  EXPECT_EQ(h.strSpace, 8);
  EXPECT_EQ(h.scale, 2.0f);
  EXPECT_TRUE(h.para.empty());

  // Freeing sets the counts to 0 but both scales to 1, so a freed header never offers a scale of
  // zero.
  jwk.DataFree();
  EXPECT_EQ(jwk.Enthd.lineCount, 0);
  EXPECT_EQ(jwk.Enthd.dispScale, 1.0f);
  EXPECT_EQ(jwk.Enthd.scale, 1.0f);
  EXPECT_EQ(jwk.Enthd.comment1, u"");
}

TEST_F(JwkProbe, ScaleNeverZeroOrLess) {
  // Zero, negative, non-numeric and missing scales all become 1, and so does 1e-15, while 1e-13 is
  // still kept. The trailing blank in "2 " makes the whole item invalid, so it gives 1 and not 2.
  const struct {
    const char* block2;
    float scale;
  } cases[] = {{"0,0,0,0,0,0,1,0,0", 1},      {"0,0,0,0,0,0,1,0,-3", 1},     {"0,0,0,0,0,0,1,0,abc", 1},
               {"0,0,0,0,0,0,1,0", 1},        {"0,0,0,0,0,0,1,0,1e-15", 1},  {"0,0,0,0,0,0,1,0,0.5", 0.5f},
               {"0,0,0,0,0,0,1,0,1e-13", 1e-13f}, {"0,0,0,0,0,0,1,0,2 ", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(jwk.FileHeaderIn(Save(FigureJwkBytes(c.block2)))) << c.block2;
    EXPECT_EQ(jwk.Enthd.scale, c.scale) << c.block2;
  }
}

TEST_F(JwkProbe, ItemsConvertLikeTheDrawingHeader) {
  // A blank before the number is accepted, but one after it turns the item into 0. A NUL ends the
  // number without hiding the comma behind it, so 12 and 5 are both read; the explicit length 5
  // keeps the text from stopping at that NUL.
  const struct {
    std::string block2;
    std::int32_t lineCount, arcCount;
  } cases[] = {{"12 ,5", 0, 5}, {" 12,5", 12, 5}, {std::string("12\0,5", 5), 12, 5}, {"7", 7, 0}, {"", 0, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(jwk.FileHeaderIn(Save(FigureJwkBytes(c.block2))));
    EXPECT_EQ(jwk.Enthd.lineCount, c.lineCount) << c.block2;
    EXPECT_EQ(jwk.Enthd.arcCount, c.arcCount) << c.block2;
  }
}

TEST_F(JwkProbe, ShortFiles) {
  // The check is content with the first 20 bytes, while the header read needs at least one byte
  // past offset 200. A file can therefore pass FileCheck and still fail FileHeaderIn with an I/O
  // error.
  const TBytes whole = FigureJwkBytes("1,2,3,4,0,0,1,0,1");
  const Text exactly200 = Save(TBytes(whole.begin(), whole.begin() + 200));
  EXPECT_TRUE(jwk.FileCheck(exactly200));
  EXPECT_FALSE(jwk.FileHeaderIn(exactly200));
  EXPECT_EQ(jwk.LastError(), "File I/O Error");
  const Text oneMore = Save(TBytes(whole.begin(), whole.begin() + 201));
  EXPECT_TRUE(jwk.FileHeaderIn(oneMore));
  EXPECT_EQ(jwk.Enthd.lineCount, 1);
  EXPECT_FALSE(jwk.FileCheck(Save(TBytes(whole.begin(), whole.begin() + 19))));
  EXPECT_TRUE(jwk.FileCheck(Save(TBytes(whole.begin(), whole.begin() + 20))));
  EXPECT_FALSE(jwk.FileCheck(dir.File(u"missing.jwk")));
  EXPECT_FALSE(jwk.FileHeaderIn(dir.File(u"missing.jwk")));
}

TEST_F(JwkProbe, DrawingsAndFiguresTellEachOtherApart) {
  // The two files have different names because both must exist at once for the cross checks.
  const Text figure = Save(FigureJwkBytes("1,2,3,4,0,0,1,0,1"), "a.jwk");
  const Text drawing = Save(testkit::JwcFileBuilder().Build(), "a.jwc");
  TJwcData jwc;
  EXPECT_TRUE(jwk.FileCheck(figure));
  EXPECT_FALSE(jwk.FileCheck(drawing));
  EXPECT_TRUE(jwc.FileCheck(drawing));
  EXPECT_FALSE(jwc.FileCheck(figure));
  // A near miss in the dots after the name fails too.
  EXPECT_FALSE(jwk.FileCheck(Save(FigureJwkBytes("", "", "", "jw_cad(c)sym.......x"), "b.jwk")));
}

}  // namespace
}  // namespace veltrano
