#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "TestKit.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

using namespace veltrano;
using veltrano::testkit::B;

TEST(CodePage932, EncodesAndDecodesJapaneseText) {
  struct Case {
    Text text;
    TBytes bytes;
  };
  const Case cases[] = {
      {u"abc", B({0x61, 0x62, 0x63})},
      {u"\u3042", B({0x82, 0xA0})},              // hiragana a
      {u"\u6F22\u5B57", B({0x8A, 0xBF, 0x8E, 0x9A})},  // kanji
      {u"\uFF71", B({0xB1})},                    // half-width katakana a
      {u"\uFF21", B({0x82, 0x60})},              // full-width A
      {u"", B({})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToAnsiBytes(c.text), c.bytes);
    EXPECT_EQ(AnsiBytesToText(c.bytes), c.text);
    EXPECT_EQ(AnsiByteLength(c.text), static_cast<int>(c.bytes.size()));
  }
}

TEST(CodePage932, UnmappableCharactersBecomeQuestionMarks) {
  // An emoji (outside the code page) and a Latin letter with an accent that cp932 lacks.
  const TBytes emoji = TextToAnsiBytes(u"A\U0001F600B");
  ASSERT_GE(emoji.size(), 3u);
  EXPECT_EQ(emoji.front(), 'A');
  EXPECT_EQ(emoji.back(), 'B');
  for (std::size_t i = 1; i + 1 < emoji.size(); ++i) EXPECT_EQ(emoji[i], '?');
  EXPECT_EQ(TextToAnsiBytes(u"\u0101"), B({'?'}));
}

TEST(CodePage932, ControlCodesMapToThemselves) {
  // As in Windows' code page 932; ICU's table would swap 0x1A, 0x1C and 0x7F.
  const Text controls(u"\u0001\u001A\u001C\u007F", 4);
  const TBytes bytes = B({0x01, 0x1A, 0x1C, 0x7F});
  EXPECT_EQ(TextToAnsiBytes(controls), bytes);
  EXPECT_EQ(AnsiBytesToText(bytes), controls);
  EXPECT_EQ(AnsiBytesToText(TextToAnsiBytes(u"A\u007FB\u001AC")), u"A\u007FB\u001AC");
}

TEST(CodePage932, DecodingStopsAtZeroAndSurvivesBadBytes) {
  EXPECT_EQ(AnsiBytesToText(B({0x41, 0x42, 0x00, 0x43})), u"AB");
  // A lead byte with nothing after it must not throw or read past the end.
  const Text t = AnsiBytesToText(B({0x41, 0x82}));
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0], u'A');
  EXPECT_EQ(AnsiByteLength(Text(u"AB\0C", 4)), 2);
}

// Name fields of fixed width: the text before the first NUL, control characters dropped,
// the same whether the field takes the plain-ASCII way or goes through the converter.
TEST(CodePage932, NameFieldsReadAlikeEitherWay) {
  const struct {
    TBytes field;
    Text expected;
  } cases[] = {
      {B({0, 0, 0, 0, 0, 0, 0, 0}), u""},
      {B({'W', 'A', 'L', 'L', 0, 'x', 'y', 0}), u"WALL"},
      {B({'1', '2', '3', '4', '5', '6', '7', '8'}), u"12345678"},      // fills the field, no NUL
      {B({'A', '\t', 'B', 0x01, 0, 0, 0, 0}), u"AB"},                   // controls dropped
      {B({0x82, 0xA0, 0x82, 0xA2, 0, 0, 0, 0}), u"\u3042\u3044"},      // あい
      {B({'A', 0x82, 0xA0, 'B', 0, 'Z', 0, 0}), u"A\u3042B"},
      {B({0x7F, 'A', 0, 0}), u"\u007FA"},                                 // DEL is kept, as the converter keeps it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiFieldToText(c.field.data(), c.field.size()), c.expected);
    EXPECT_EQ(AnsiFieldToText(c.field.data(), c.field.size()),
              StripControlChars(AnsiBytesToText(c.field.data(), c.field.size())));
  }
  // A lead byte right before the NUL: no fast way, and no read past the field.
  const TBytes lead = B({'A', 0x82, 0, 'B'});
  EXPECT_EQ(AnsiFieldToText(lead.data(), lead.size()), StripControlChars(AnsiBytesToText(lead.data(), lead.size())));
}

TEST(FixedAnsi, FillsCutsAndNeverSplitsADoubleByteCharacter) {
  std::uint8_t buf[6];
  std::memset(buf, 0xEE, sizeof buf);
  TextToFixedAnsi(u"A\u3042", 2, buf);
  EXPECT_EQ(buf[0], 0x41);
  EXPECT_EQ(buf[1], 0x00);
  EXPECT_EQ(buf[2], 0xEE);  // nothing beyond the width is touched

  TextToFixedAnsiSpaced(u"", 4, buf);
  EXPECT_EQ(TBytes(buf, buf + 4), B({0x20, 0x20, 0x20, 0x20}));

  TextToFixedAnsi(u"\u3042\u3044", 4, buf);  // fills the field exactly: no terminator
  EXPECT_EQ(TBytes(buf, buf + 4), B({0x82, 0xA0, 0x82, 0xA2}));

  TextToFixedAnsiSpaced(u"\u3042\u3044", 3, buf);
  EXPECT_EQ(TBytes(buf, buf + 3), B({0x82, 0xA0, 0x20}));

  // 0x80 and 0xFD are single bytes of the code page (as read from 0x80 and 0xFD): they take
  // no trail byte with them, and the cut keeps whole characters only.
  TextToFixedAnsi(u"\uF8F1\u3042", 2, buf);
  EXPECT_EQ(TBytes(buf, buf + 2), B({0xFD, 0x00}));
  TextToFixedAnsi(u"\u0080\uF8F1\u3042", 4, buf);
  EXPECT_EQ(TBytes(buf, buf + 4), B({0x80, 0xFD, 0x82, 0xA0}));
  // What the field holds reads back to what it was written from.
  TextToFixedAnsi(u"A\uF8F1\u3042", 3, buf);
  EXPECT_EQ(AnsiFieldToText(buf, 3), u"A\uF8F1");
}

TEST(Utf16AndUtf8, ConvertAndCut) {
  EXPECT_EQ(Utf16BytesToText(B({0x61, 0x00, 0x42, 0x30, 0x00, 0x00, 0x62, 0x00})), u"a\u3042");
  EXPECT_EQ(Utf16BytesToText(B({0x61, 0x00, 0x62})), u"a");  // lone last byte ignored
  EXPECT_EQ(TextToUtf16Bytes(u"a\u3042"), B({0x61, 0x00, 0x42, 0x30}));
  EXPECT_EQ(TextToUtf8Hex(u"\u3042"), u"E38182");
  EXPECT_EQ(TextToUtf8Hex(u"ABC"), u"414243");
  EXPECT_EQ(TextToUtf8Hex(u""), u"");
  EXPECT_EQ(Utf8HexToText(u"E38182"), u"\u3042");
  EXPECT_EQ(Utf8HexToText(u"e38182"), u"\u3042");
  EXPECT_EQ(Utf8HexToText(u"4G41"), u"");      // malformed first pair ends the text
  EXPECT_EQ(Utf8HexToText(u"41424"), u"AB");   // lone final digit
  EXPECT_EQ(Utf8HexToText(u"E381"), u"?");     // cut UTF-8 sequence
  const Text emoji = u"\U0001F600\u9AD9";
  EXPECT_EQ(Utf8HexToText(TextToUtf8Hex(emoji)), emoji);
  EXPECT_EQ(HexToBytes(u"4142"), B({0x41, 0x42, 0x00}));
}

TEST(Cleaning, StripsControlsSpacesAndLineMarks) {
  EXPECT_EQ(StripControlChars(u"A\tB\r\nC"), u"ABC");
  EXPECT_EQ(StripSpaces(u" \uFF21\u3000B "), u"\uFF21B");
  struct Case {
    Text in, out;
  };
  const Case marks[] = {
      {u"^m", u" "}, {u"A^mB", u"AB"}, {u"A\\nB", u"AB"}, {u"", u""}, {u"\t", u" "}, {u"^", u"^"}, {u"A^M", u"A^M"},
  };
  for (const auto& c : marks) EXPECT_EQ(StripLineMarks(c.in), c.out) << ToUtf8(c.in);
}

TEST(HalfWidth, CountsAndCuts) {
  EXPECT_TRUE(IsHalfWidthChar(u' '));
  EXPECT_TRUE(IsHalfWidthChar(u'~'));
  EXPECT_TRUE(IsHalfWidthChar(u'\uFF61'));
  EXPECT_TRUE(IsHalfWidthChar(u'\uFF9F'));
  EXPECT_FALSE(IsHalfWidthChar(u'\x7F'));
  EXPECT_FALSE(IsHalfWidthChar(u'\t'));
  EXPECT_FALSE(IsHalfWidthChar(u'\uFFA0'));
  struct Case {
    Text text;
    int start, limit;
    Text cut;
    int next;
  };
  const Case cases[] = {
      {u"AB\u3042\u3044\u3046", 0, 5, u"AB\u3042", 3},
      {u"AB\u3042\u3044\u3046", 0, 6, u"AB\u3042\u3044", 4},
      {u"AB\u3042\u3044\u3046", 0, 0, u"", 0},
      {u"AB\u3042", 1, 10, u"B\u3042", 3},
      {u"A\tB", 0, 2, u"A", 1},  // a control character counts 2
      {u"\uFF71\uFF72\uFF73", 0, 2, u"\uFF71\uFF72", 2},
      // A character outside the basic plane is one double-width character, never split.
      {u"\u3042\U0001F3E0B", 0, 4, u"\u3042\U0001F3E0", 3},
      {u"\u3042\U0001F3E0B", 0, 5, u"\u3042\U0001F3E0B", 4},
      {u"\u3042\U0001F3E0B", 0, 3, u"\u3042", 1},
      {u"A\U0001F3E0", 0, 2, u"A", 1},
      {u"\U0001F3E0\U0001F3E0", 2, 2, u"\U0001F3E0", 4},
      {RepeatText(u"\u6F22", 126) + u"\U0001F3E0", 0, 254, RepeatText(u"\u6F22", 126) + u"\U0001F3E0", 128},
      {RepeatText(u"\u6F22", 127) + u"\U0001F3E0", 0, 254, RepeatText(u"\u6F22", 127), 127},
      {u"A\xD800" u"B", 0, 3, u"A\xD800", 2},  // a lone surrogate counts as itself
  };
  for (const auto& c : cases) {
    const auto r = CutToHalfWidth(c.text, c.start, c.limit);
    EXPECT_EQ(r.text, c.cut) << ToUtf8(c.text) << " " << c.limit;
    EXPECT_EQ(r.next, c.next) << ToUtf8(c.text) << " " << c.limit;
  }
  EXPECT_EQ(HalfWidthLength(u"A\u3042\uFF71"), 4);
  EXPECT_EQ(HalfWidthLength(u"A\U0001F3E0"), 3);
  // In code page 932 such a character is one "?".
  EXPECT_EQ(TextToAnsiBytes(u"A\U0001F3E0B"), (TBytes{'A', '?', 'B'}));
}

TEST(Utf16, WalksByCharacterAndKeepsLoneSurrogates) {
  // A pair, a lone high surrogate before a letter and a lone low one at the end.
  const Text text = Text(u"a\U0001F4D0") + char16_t(0xD800) + u"b" + char16_t(0xDC00);
  struct Case {
    std::size_t at, length;
    char32_t code;
  };
  const Case cases[] = {{0, 1, U'a'}, {1, 2, 0x1F4D0}, {3, 1, 0xD800}, {4, 1, U'b'}, {5, 1, 0xDC00}};
  Text back;
  std::size_t i = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(i, c.at);
    EXPECT_EQ(CharLengthAt(text, i), c.length) << i;
    EXPECT_EQ(CodePointAt(text, i), c.code) << i;
    AppendCodePoint(back, c.code);
    i += CharLengthAt(text, i);
  }
  EXPECT_EQ(i, text.size());
  EXPECT_EQ(back, text);  // lone surrogates come back as they were
  EXPECT_EQ(CharLengthAt(Text(1, char16_t(0xD83D)), 0), 1u);  // a high surrogate cut off at the end
  EXPECT_TRUE(IsSurrogate(0xDFFF) && !IsSurrogate(0xE000) && !IsSurrogate(0xD7FF));
}

TEST(Ascii, FoldsLettersOnlyAndReadsHexDigits) {
  struct Case {
    char32_t c, upper, lower;
    int hex;
  };
  const Case cases[] = {
      {U'a', U'A', U'a', 10}, {U'f', U'F', U'f', 15}, {U'z', U'Z', U'z', -1}, {U'A', U'A', U'a', 10},
      {U'F', U'F', U'f', 15}, {U'G', U'G', U'g', -1}, {U'0', U'0', U'0', 0},   {U'9', U'9', U'9', 9},
      // The neighbours of the ranges, a Latin-1 letter and full-width ones stay.
      {U'@', U'@', U'@', -1}, {U'[', U'[', U'[', -1}, {U'`', U'`', U'`', -1}, {U'{', U'{', U'{', -1},
      {U'/', U'/', U'/', -1}, {U':', U':', U':', -1}, {0xE9, 0xE9, 0xE9, -1},  {0xFF41, 0xFF41, 0xFF41, -1},
      {0xFF10, 0xFF10, 0xFF10, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiToUpper(char16_t(c.c)), char16_t(c.upper)) << unsigned(c.c);
    EXPECT_EQ(AsciiToLower(char16_t(c.c)), char16_t(c.lower)) << unsigned(c.c);
    EXPECT_EQ(AsciiToUpper(c.c), c.upper) << unsigned(c.c);
    EXPECT_EQ(HexDigitValue(c.c), c.hex) << unsigned(c.c);
  }
  // Bytes of UTF-8 text (a negative char) are no letters and no digits.
  EXPECT_EQ(AsciiToLower('Q'), 'q');
  EXPECT_EQ(AsciiToLower(static_cast<char>(0xC3)), static_cast<char>(0xC3));
  EXPECT_EQ(HexDigitValue(static_cast<char>(0xC3)), -1);
  EXPECT_EQ(AsciiUpperText(u"con.Txt\u00E9\uFF41"), u"CON.TXT\u00E9\uFF41");
  struct HexCase {
    std::uint64_t value;
    int minDigits;
    Text text;
  };
  const HexCase hex[] = {{0, 1, u"0"},      {0, 0, u"0"},        {15, 1, u"F"},      {0xAB, 1, u"AB"},
                         {10, 2, u"0A"},    {0x12345, 4, u"12345"}, {0x3A, 4, u"003A"},
                         {~std::uint64_t{0}, 4, u"FFFFFFFFFFFFFFFF"}};
  for (const HexCase& c : hex) EXPECT_EQ(HexText(c.value, c.minDigits), c.text) << c.value << " " << c.minDigits;
}

TEST(CaseAndSubText, MapAndClamp) {
  EXPECT_EQ(TextToUpper(u"abc\uFF41"), u"ABC\uFF21");  // full-width letters too
  EXPECT_EQ(TextToLower(u"ABC\uFF21"), u"abc\uFF41");
  EXPECT_EQ(TextToUpper(u""), u"");
  // Texts of printable ASCII alone (most file names) map letter by letter, nothing else changes.
  Text ascii, upper, lower;
  for (char16_t c = 0x20; c < 0x7F; ++c) {
    ascii.push_back(c);
    upper.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c);
    lower.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c);
  }
  EXPECT_EQ(TextToUpper(ascii), upper);
  EXPECT_EQ(TextToLower(ascii), lower);
  EXPECT_EQ(TextToUpper(u"plan.jww\u00E9"), u"PLAN.JWW\u00C9");
  EXPECT_EQ(IndexOfText(u"b", u"abc"), 1);
  EXPECT_EQ(IndexOfText(u"x", u"abc"), -1);
  EXPECT_EQ(SubText(u"abcdef", 2, 3), u"cde");
  EXPECT_EQ(SubText(u"abc", 1, 100), u"bc");
  EXPECT_EQ(SubText(u"abc", 10, 2), u"");
  EXPECT_EQ(SubText(u"abc", -5, 2), u"ab");
  EXPECT_EQ(SubTextFrom(u"abc", 1), u"bc");
  EXPECT_EQ(SubTextFrom(u"abc", 9), u"");
  EXPECT_EQ(RepeatText(u"ab", 3), u"ababab");
  EXPECT_EQ(RepeatText(u"ab", -1), u"");
  std::uint8_t buf[3] = {1, 1, 1};
  FillBytes(7, 2, buf);
  EXPECT_EQ(TBytes(buf, buf + 3), B({7, 7, 1}));
  FillBytes(9, -1, buf);
  EXPECT_EQ(buf[0], 7);
}

TEST(Numbers, TextToIntAcceptsWhatTheFileFormatsHold) {
  struct Case {
    Text text;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"12", 12},           {u" 12", 12},         {u"12 ", 0},     {u"-7", -7},          {u"+7", 7},
      {u"$1F", 31},          {u"x1f", 31},         {u"0X10", 16},   {u"12a", 0},          {u"", 0},
      {u"-", 0},             {u"$", 0},            {u"2147483647", 2147483647},         {u"-2147483648", INT32_MIN},
      {u"2147483648", 0},    {u"99999999999", 0},  {Text(u"12\0xyz", 6), 12},          {u"\uFF11", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << ToUtf8(c.text);
  EXPECT_EQ(IntToText(-42), u"-42");
  EXPECT_EQ(IntToText(INT32_MIN), u"-2147483648");
}

TEST(Numbers, TextToDoubleUsesAPointWhateverTheLocale) {
  struct Case {
    Text text;
    double value;
  };
  const Case cases[] = {
      {u"1.5", 1.5}, {u" -2.25", -2.25}, {u"1e3", 1000}, {u"1E-2", 0.01}, {u".5", 0.5}, {u"5.", 5},
      {u"1,5", 0},   {u"abc", 0},        {u"", 0},       {u"1.5 ", 0},     {u"1e", 0},   {Text(u"2.5\0x", 5), 2.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.value) << ToUtf8(c.text);
}

TEST(Numbers, DoubleToTextGeneralFormat) {
  struct Case {
    double value;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"0"},
      {1, u"1"},
      {-1.5, u"-1.5"},
      {0.0001, u"0.0001"},
      {0.00005, u"5E-5"},
      {-0.00005, u"-5E-5"},
      {123456789012345.0, u"123456789012345"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {1e20, u"1E20"},
      {0.1, u"0.1"},
      {1.0 / 3.0, u"0.333333333333333"},
      {2.5e-10, u"2.5E-10"},
      {100, u"100"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleToText(c.value), c.text) << c.value;
  EXPECT_EQ(TextToDouble(DoubleToText(12.375)), 12.375);
}

TEST(Flags, TextToBoolSpellings) {
  for (const Text t : {u"true", u"On", u"\uFF11", u"\u25CB", u"T", u"tr", u"1", u"\u771F", u"\u6B63"})
    EXPECT_TRUE(TextToBool(t)) << ToUtf8(t);
  for (const Text t : {u"yes", u"0", u"", u" 1", u"TRUEX", u"off"}) EXPECT_FALSE(TextToBool(t)) << ToUtf8(t);
  EXPECT_EQ(BoolToText(true), u"1");
  EXPECT_EQ(BoolToText(false), u"0");
  EXPECT_TRUE(IsFiniteNumber(1.0));
  EXPECT_FALSE(IsFiniteNumber(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(IsFiniteNumber(-std::numeric_limits<double>::infinity()));
}
