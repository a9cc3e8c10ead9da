// Number forms of the comma-separated header blocks.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "jwc/JwcHeaderText.h"
#include "jwc/JwcUnit.h"

namespace veltrano {
namespace {

// The shortest general form that reads back to the same float, so that a block of
// ordinary values keeps within its 199 bytes.
TEST(JwcHeaderText, FloatItemsInTheShortestGeneralForm) {
  const std::pair<float, const char16_t*> cases[] = {
      {5.0f, u"5"},
      {0.5f, u"0.5"},
      {0.1f, u"0.1"},
      {-1234.5f, u"-1234.5"},
      {0.00005f, u"5E-5"},
      {0.0001220703125f, u"0.00012207031"},
      {1e20f, u"1E20"},
      {123456792.0f, u"123456790"},
      {-1.23456791e-20f, u"-1.2345679E-20"},
      {0.0f, u"0"},
      {-0.0f, u"0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToHeaderItem(value), text) << value;
}

TEST(JwcHeaderText, FloatItemsReadBackToTheSameFloat) {
  for (int e = -30; e <= 30; ++e)
    for (float m : {1.0f, 1.1f, -3.3f, 7.77777f, 9.999999f, 0.3333333f}) {
      const float v = m * std::pow(10.0f, static_cast<float>(e));
      EXPECT_EQ(static_cast<float>(TextToDouble(FloatToHeaderItem(v))), v) << v;
    }
}

TEST(JwcHeaderText, WrittenHeaderUsesAPointWhateverTheLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";

  testkit::TTempDir dir;
  testkit::WriteFileBytes(dir.NativeFile("src.jwc"), testkit::JwcFileBuilder().Build());
  TJwcData jwc;
  const bool loaded = jwc.FileIn(dir.File(u"src.jwc"));
  jwc.Enthd.wLayScale = 0.5f;
  jwc.Enthd.plotOrgX = 0.1f;
  const bool saved = jwc.FileOut(dir.File(u"out.jwc"));
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_TRUE(loaded && saved) << comma;
  const TBytes out = testkit::ReadFileBytes(dir.NativeFile("out.jwc"));
  const std::string expected = "0,0,0,0,0,1,1,1,1,0.5,0,3,2,1,0.1,0,5,10,";
  EXPECT_EQ(std::string(out.begin() + 200, out.begin() + 200 + expected.size()), expected);
}

}  // namespace
}  // namespace veltrano
