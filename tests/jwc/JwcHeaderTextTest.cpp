// Number forms of the comma-separated header blocks.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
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
      {0.0001220703125f, u"1.2207031E-4"},  // shorter than 0.00012207031
      {1e20f, u"1E20"},
      {1e14f, u"1E14"},  // not 15 digits
      {1e15f, u"1E15"},
      {100000.0f, u"1E5"},
      {1000.0f, u"1E3"},
      {100.0f, u"100"},  // a tie keeps the plain form
      {0.001f, u"1E-3"},
      {0.01f, u"0.01"},
      {123456792.0f, u"123456790"},
      {3e9f, u"3E9"},
      {-1.23456791e-20f, u"-1.2345679E-20"},
      {0.0f, u"0"},
      {-0.0f, u"0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToHeaderItem(value), text) << value;
}

// Beyond the float range an item holds the nearest float, the largest of its sign, and
// the writer never puts a text that no reader takes for a number.
TEST(JwcHeaderText, NumbersBeyondTheFloatRange) {
  const float max = std::numeric_limits<float>::max();
  const std::pair<Text, float> read[] = {
      {u"1e39", max},
      {u"-1E39", -max},
      {u"1e400", max},  // beyond the double range too
      {Text(250, u'9'), max},
      {u"3.4028235E38", max},
      {u"1e-50", 0.0f},
  };
  for (const auto& [item, value] : read) EXPECT_EQ(HeaderItemToFloat(item), value) << ToUtf8(item);

  const std::pair<float, const char16_t*> written[] = {
      {max, u"3.4028235E38"},
      {std::numeric_limits<float>::infinity(), u"3.4028235E38"},
      {-std::numeric_limits<float>::infinity(), u"-3.4028235E38"},
      {std::numeric_limits<float>::quiet_NaN(), u"0"},
      {-std::numeric_limits<float>::quiet_NaN(), u"0"},
  };
  for (const auto& [value, text] : written) {
    EXPECT_EQ(FloatToHeaderItem(value), text) << value;
    const float back = HeaderItemToFloat(FloatToHeaderItem(value));
    EXPECT_EQ(FloatToHeaderItem(back), text) << value;
  }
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
