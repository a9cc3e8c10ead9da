// Code page 932 as Windows converts it, the same bytes on every system: this table holds
// on Linux and under Wine alike.
#include <gtest/gtest.h>

#include "TestKit.h"
#include "util/Cp932.h"
#include "util/TextUtils.h"

using namespace veltrano;
using veltrano::testkit::B;

namespace {

Text Decode(const TBytes& bytes) { return DecodeCp932(bytes.data(), bytes.size()); }

struct TCodeCase {
  Text text;
  TBytes bytes;
};

}  // namespace

// Characters the code page holds: written as their code and read back as themselves.
TEST(Cp932Table, HeldCharactersRoundTrip) {
  const TCodeCase cases[] = {
      {u"A~\\", B({'A', 0x7E, 0x5C})},
      {u"\u6F22\u5B57\u9ED1", B({0x8A, 0xBF, 0x8E, 0x9A, 0xFC, 0x4B})},  // kanji, the last of the IBM rows
      {u"\uFF61\uFF71\uFF9F", B({0xA1, 0xB1, 0xDF})},                    // half-width katakana
      {u"\uFF5E\uFF0D\u2225\u2015", B({0x81, 0x60, 0x81, 0x7C, 0x81, 0x61, 0x81, 0x5C})},
      {u"\uFFE0\uFFE1\uFFE2\uFFE4", B({0x81, 0x91, 0x81, 0x92, 0x81, 0xCA, 0xFA, 0x55})},
      // Duplicates as Windows writes them: NEC row 13 for its own, JIS row 2 before it, the
      // IBM rows before the NEC-selected ones.
      {u"\u2460\u2116\u2160", B({0x87, 0x40, 0x87, 0x82, 0x87, 0x54})},
      {u"\u2252\u2235", B({0x81, 0xE0, 0x81, 0xE6})},
      {u"\u7E8A\u2170", B({0xFA, 0x5C, 0xFA, 0x40})},
      {u"\uE000\uE757", B({0xF0, 0x40, 0xF9, 0xFC})},  // the user-defined area
      // Bytes no character starts with, as Windows decodes them.
      {u"\u0080\uF8F0\uF8F1\uF8F3", B({0x80, 0xA0, 0xFD, 0xFF})},
      {Text(u"\u001A\u001C\u007F", 3), B({0x1A, 0x1C, 0x7F})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCp932(c.text), c.bytes) << ToUtf8(c.text);
    EXPECT_EQ(Decode(c.bytes), c.text) << ToUtf8(c.text);
    EXPECT_EQ(Cp932Fit(c.text), TCp932Fit::Exact) << ToUtf8(c.text);
  }
}

// Characters the code page holds only as a look-alike, and those it cannot hold at all.
TEST(Cp932Table, OtherCharactersBecomeLookAlikesOrQuestionMarks) {
  const struct {
    Text text;
    TBytes bytes;
    TCp932Fit fit;
  } cases[] = {
      {u"\u301C\u2212\u2016\u2014", B({0x81, 0x60, 0x81, 0x7C, 0x81, 0x61, 0x81, 0x5C}), TCp932Fit::LookAlike},
      {u"\u00A2\u00A3\u00AC\u00A6", B({0x81, 0x91, 0x81, 0x92, 0x81, 0xCA, 0xFA, 0x55}), TCp932Fit::LookAlike},
      {u"\u00A5\u203E", B({0x5C, 0x7E}), TCp932Fit::LookAlike},  // as Japanese fonts draw 0x5C and 0x7E
      {u"\u525D\u4FE0", B({0x94, 0x8D, 0x8B, 0xA0}), TCp932Fit::LookAlike},  // 剝 俠 as 剥 侠
      {u"caf\u00E9", B({'c', 'a', 'f', '?'}), TCp932Fit::Loss},
      {u"\u00E9\u301C", B({'?', 0x81, 0x60}), TCp932Fit::Loss},
      {u"A\U0001F600B", B({'A', '?', 'B'}), TCp932Fit::Loss},  // a surrogate pair is one "?"
      {Text(u"\xD800x", 2), B({'?', 'x'}), TCp932Fit::Loss},
      {u"a\u200Bb\u0101", B({'a', '?', 'b', '?'}), TCp932Fit::Loss},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCp932(c.text), c.bytes) << ToUtf8(c.text);
    EXPECT_EQ(Cp932Fit(c.text), c.fit) << ToUtf8(c.text);
  }
}

// Bytes that no pair of the table holds, and duplicates, decode as Windows decodes them.
TEST(Cp932Table, DecodesEveryByteAsWindows) {
  const TCodeCase cases[] = {
      {u"\u2252\u2235\u2235", B({0x87, 0x90, 0x87, 0x9A, 0xFA, 0x5B})},  // NEC row 13, IBM
      {u"\u7E8A\u2170\u2160", B({0xED, 0x40, 0xEE, 0xEF, 0xFA, 0x4A})},  // NEC-selected IBM, IBM
      {u"\uFFE2\uFFE2", B({0xEE, 0xF9, 0xFA, 0x54})},
      {u"\u30FB", B({0x85, 0x40})},                // a lead byte without characters
      {u"\u30FBA", B({0x81, 0x20, 'A'})},          // an undefined pair is one default character
      {Text(u"\u30FB\0A", 3), B({0x81, 0x00, 'A'})},  // the NUL ending a field stays
      {u"A\u30FB", B({'A', 0x82})},                // a lead byte at the end
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.text) << ToUtf8(c.text);
}
