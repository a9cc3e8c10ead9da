// The settings file: hand-made files read back, the exact bytes written, short and
// malformed files, and saves that fail without harming the file already there.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestKit.h"
#include "settings/ConvertSettings.h"
#include "util/BinaryStream.h"

namespace veltrano {
namespace {

using testkit::ReadFileBytes;
using testkit::TTempDir;
using testkit::WriteFileBytes;

// The lines of a file holding the values used before any file is read.
std::vector<std::string> DefaultLines() {
  std::vector<std::string> lines = {"64", "64", "600", "520", "200", "", "", "0"};
  for (const char* width : {"78", "38", "66", "86", "52", "36"}) lines.push_back(width);
  lines.push_back("64");
  lines.push_back("64");
  for (int i = 0; i < 16 + 256; ++i) lines.push_back("");
  for (const char* v : {"0", "", "0", "", "0"}) lines.push_back(v);
  return lines;
}

// Puts eol after every line, the last one included, and copies the bytes unchanged, so a line may
// hold text in any encoding or even a stray CR.
TBytes Join(const std::vector<std::string>& lines, const std::string& eol) {
  TBytes out;
  for (const std::string& line : lines) {
    out.insert(out.end(), line.begin(), line.end());
    out.insert(out.end(), eol.begin(), eol.end());
  }
  return out;
}

// Line numbers are 1-based, as a person counts them in an editor.
std::string& Line(std::vector<std::string>& lines, int number) { return lines.at(number - 1); }

// 8 + 6 + 2 = 16 lines come before the names. Layer names start 16 lines later, and the Unicode
// flag is the fifth line after the 256 layer names: 33 + 256 + 4 = 293.
constexpr int kGroupLine = 17;   // group 0
constexpr int kLayerLine = 33;   // layer 0
constexpr int kUnicodeLine = 293;

// These numbers repeat the ones in DefaultLines, so a changed default has to be changed in both
// places.
void ExpectWindowDefaults(const TWindowState& w) {
  EXPECT_EQ(w.Left, 64);
  EXPECT_EQ(w.Top, 64);
  EXPECT_EQ(w.Width, 600);
  EXPECT_EQ(w.Height, 520);
  EXPECT_EQ(w.PanelWidth, 200);
  EXPECT_EQ(w.preFolder, u"");
  EXPECT_EQ(w.DestFolder, u"");
  EXPECT_EQ(w.FilterIndex, 0);
  EXPECT_EQ(w.ColumnWidths, (std::array<std::int32_t, 6>{78, 38, 66, 86, 52, 36}));
  EXPECT_EQ(w.DialogLeft, 64);
  EXPECT_EQ(w.DialogTop, 64);
}

// Checks for full lists of empty names, which is not the same as the empty lists left by
// ReleaseConversionSettings. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectNamesEmpty(const TConvertSettings& s) {
  ASSERT_EQ(s.GroupNames.size(), 16u);
  ASSERT_EQ(s.LayerNames.size(), 256u);
  for (const Text& n : s.GroupNames) EXPECT_EQ(n, u"");
  for (const Text& n : s.LayerNames) EXPECT_EQ(n, u"");
}

// A state far from the defaults, with names that code page 932 cannot hold.
void FillOddState(TWindowState& w, TConvertSettings& s) {
  w.Left = -1200;
  w.Top = 33;
  w.Width = 1024;
  w.Height = 768;
  w.PanelWidth = 310;
  w.preFolder = u"/home/ユーザー/도면/😀";
  w.DestFolder = u"D:\\out\\é";
  w.FilterIndex = 5;
  // The last two are the largest and smallest 32-bit values. The smallest is written as a
  // subtraction because 2147483648 does not fit an int, and its negation would be a narrowing
  // error inside the braces.
  w.ColumnWidths = {1, 0, 300, 45, 2147483647, -2147483647 - 1};
  w.DialogLeft = 7;
  w.DialogTop = -3;
  for (int g = 0; g < 16; ++g) s.GroupNames[g] = u"群" + IntToText(g) + u"한";
  // The first character after the number needs two UTF-16 units, and the comma and quotes would
  // show up any separator or quoting logic.
  for (int i = 0; i < 256; ++i) s.LayerNames[i] = IntToText(i) + u"\U0001F4D0\u00E9,\"x\"";
  // A gap among filled names: if its line were left out, every later name would move down by one.
  s.LayerNames[7].clear();
  s.SxfColorNamesOn = 5;
  s.SxfColorNamePrefix = u"色\U00020BB7";
  s.SxfLineTypeNamesOn = 0;
  s.SxfLineTypeNamePrefix = u"line ";
  s.UseUnicode = true;
}

TEST(SettingsFile, MissingFileGivesDefaults) {
  TTempDir dir;
  TWindowState w;
  // Values that are not defaults, set beforehand, show that loading resets the structures even
  // when there is no file.
  w.Left = 999;
  TConvertSettings s;
  s.GroupNames[2] = u"old";
  s.SxfColorNamesOn = 1;
  s.UseUnicode = true;
  EXPECT_EQ(LoadSettingsFile(dir.File(u"none.dat"), w, s), TSettingsLoad::NoFile);
  ExpectWindowDefaults(w);
  ExpectNamesEmpty(s);
  EXPECT_EQ(s.SxfColorNamesOn, 0);
  EXPECT_EQ(s.SxfLineTypeNamesOn, 0);
  EXPECT_EQ(s.SxfColorNamePrefix, u"");
  EXPECT_EQ(s.SxfLineTypeNamePrefix, u"");
  EXPECT_FALSE(s.UseUnicode);
}

TEST(SettingsFile, ReadsEveryLineOfAHandMadeFile) {
  std::vector<std::string> lines = DefaultLines();
  const char* values[] = {"10", "-20", "700", "480", "150"};
  for (int i = 0; i < 5; ++i) Line(lines, i + 1) = values[i];
  Line(lines, 6) = "2F686F6D652F75";  // /home/u
  Line(lines, 7) = "443A5C6F7574";    // D:\out
  Line(lines, 8) = "3";
  // Gives 11, 22, 33, 44, 55 and 66, all different so that swapped columns would be noticed.
  for (int c = 0; c < 6; ++c) Line(lines, 9 + c) = std::to_string(11 * (c + 1));
  Line(lines, 15) = "120";
  Line(lines, 16) = "90";
  Line(lines, kGroupLine + 3) = "E5A381";          // 壁
  Line(lines, kGroupLine + 15) = "47462C";         // GF,
  Line(lines, kLayerLine + 0) = "4C30";            // L0
  Line(lines, kLayerLine + 82) = "4C3832";         // L82: group 5, layer 2
  Line(lines, kLayerLine + 255) = "F09F9880E282AC";  // U+1F600 U+20AC
  Line(lines, 289) = "5";
  Line(lines, 290) = "E889B2";  // 色
  Line(lines, 291) = "1";
  Line(lines, 292) = "4C54";  // LT
  Line(lines, 293) = "1";

  // Files are written with CR LF, but one saved with bare LF must read the same.
  for (const std::string eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    TTempDir dir;
    const Text path = dir.File(u"veltrano.dat");
    WriteFileBytes(dir.NativeFile("veltrano.dat"), Join(lines, eol));
    TWindowState w;
    TConvertSettings s;
    ASSERT_EQ(LoadSettingsFile(path, w, s), TSettingsLoad::Read);
    EXPECT_EQ(w.Left, 10);
    EXPECT_EQ(w.Top, -20);
    EXPECT_EQ(w.Width, 700);
    EXPECT_EQ(w.Height, 480);
    EXPECT_EQ(w.PanelWidth, 150);
    EXPECT_EQ(w.preFolder, u"/home/u");
    EXPECT_EQ(w.DestFolder, u"D:\\out");
    EXPECT_EQ(w.FilterIndex, 3);
    EXPECT_EQ(w.ColumnWidths, (std::array<std::int32_t, 6>{11, 22, 33, 44, 55, 66}));
    EXPECT_EQ(w.DialogLeft, 120);
    EXPECT_EQ(w.DialogTop, 90);
    ASSERT_EQ(s.GroupNames.size(), 16u);
    ASSERT_EQ(s.LayerNames.size(), 256u);
    EXPECT_EQ(s.GroupNames[3], u"壁");
    EXPECT_EQ(s.GroupNames[15], u"GF,");
    EXPECT_EQ(s.GroupNames[0], u"");
    EXPECT_EQ(s.LayerNames[0], u"L0");
    EXPECT_EQ(s.LayerNames[5 * 16 + 2], u"L82");
    EXPECT_EQ(s.LayerNames[255], u"\U0001F600\u20AC");
    // The neighbour of a filled name stays empty, which rules out a shift by one line.
    EXPECT_EQ(s.LayerNames[81], u"");
    EXPECT_EQ(s.SxfColorNamesOn, 5);  // stored as read; any non-zero value is on
    EXPECT_EQ(s.SxfColorNamePrefix, u"色");
    EXPECT_EQ(s.SxfLineTypeNamesOn, 1);
    EXPECT_EQ(s.SxfLineTypeNamePrefix, u"LT");
    EXPECT_TRUE(s.UseUnicode);
  }
}

TEST(SettingsFile, WritesTheLinesExactly) {
  TWindowState w;
  w.Left = -5;
  w.preFolder = u"/d";
  w.DestFolder = u"D:\\out";
  w.ColumnWidths[5] = 123;
  TConvertSettings s;
  s.GroupNames[0] = u"壁";
  s.LayerNames[255] = u"\U0001F600";
  s.SxfColorNamesOn = 5;
  s.SxfLineTypeNamePrefix = u"a";
  s.UseUnicode = true;

  std::vector<std::string> expected = DefaultLines();
  Line(expected, 1) = "-5";
  Line(expected, 6) = "2F64";
  Line(expected, 7) = "443A5C6F7574";
  Line(expected, 14) = "123";
  Line(expected, kGroupLine) = "E5A381";
  Line(expected, kLayerLine + 255) = "F09F9880";
  Line(expected, 289) = "5";
  Line(expected, 292) = "61";
  Line(expected, kUnicodeLine) = "1";
  ASSERT_EQ(expected.size(), 293u);

  TTempDir dir;
  ASSERT_TRUE(WriteSettingsFile(dir.File(u"veltrano.dat"), w, s));
  // Line ends are CR LF on every platform, after the last line too.
  EXPECT_EQ(ReadFileBytes(dir.NativeFile("veltrano.dat")), Join(expected, "\r\n"));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"veltrano.dat"});
}

TEST(SettingsFile, RoundTripRestoresEveryValue) {
  TWindowState w;
  TConvertSettings s;
  FillOddState(w, s);
  TTempDir dir;
  const Text path = dir.File(u"veltrano.dat");
  ASSERT_TRUE(WriteSettingsFile(path, w, s));

  TWindowState w2;
  TConvertSettings s2;
  ASSERT_EQ(LoadSettingsFile(path, w2, s2), TSettingsLoad::Read);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(s2, s);
  // Compares one name with a literal, so the test does not rest on the equality operators alone.
  EXPECT_EQ(s2.LayerNames[200], u"200\U0001F4D0\u00E9,\"x\"");
}

TEST(SettingsFile, ShortFilesReadMissingLinesAsEmpty) {
  struct TCase {
    const char* name;
    std::string bytes;
    std::array<std::int32_t, 5> geometry;  // left, top, width, height, panel
  };
  // A file that exists but ends early is not treated like a missing one: lines it lacks read as
  // empty, and an empty number is 0. An empty file therefore gives a width of 0, where a missing
  // file gives 600.
  const TCase cases[] = {
      {"five lines", "100\r\n200\r\n300\r\n400\r\n250\r\n", {100, 200, 300, 400, 250}},
      {"five lines, last unterminated", "100\n200\n300\n400\n250", {100, 200, 300, 400, 250}},
      {"empty file", "", {0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    WriteFileBytes(dir.NativeFile("v.dat"), TBytes(c.bytes.begin(), c.bytes.end()));
    TWindowState w;
    TConvertSettings s;
    // Must be gone after loading, although the file has no line for it.
    s.LayerNames[9] = u"stale";
    ASSERT_EQ(LoadSettingsFile(dir.File(u"v.dat"), w, s), TSettingsLoad::Read);
    EXPECT_EQ((std::array<std::int32_t, 5>{w.Left, w.Top, w.Width, w.Height, w.PanelWidth}), c.geometry);
    EXPECT_EQ(w.preFolder, u"");
    EXPECT_EQ(w.DestFolder, u"");
    EXPECT_EQ(w.FilterIndex, 0);
    EXPECT_EQ(w.ColumnWidths, (std::array<std::int32_t, 6>{}));  // zero, not the defaults
    EXPECT_EQ(w.DialogLeft, 0);
    EXPECT_EQ(w.DialogTop, 0);
    ExpectNamesEmpty(s);
    EXPECT_FALSE(s.UseUnicode);
  }
}

TEST(SettingsFile, UnicodeFlagSpellings) {
  struct TCase {
    std::string line;
    bool on;
  };
  // Any leading part of TRUE counts as on, in either case, but TRUEX does not. Of the digits only
  // 1 is on, unlike the SXF switches, where any non-zero value is. Bytes are accepted as UTF-8 or
  // as code page 932.
  const TCase cases[] = {
      {"1", true},
      {"TRUE", true},
      {"true", true},
      {"T", true},
      {"tr", true},
      {"Tru", true},
      {"on", true},
      {"ON", true},
      {"\xEF\xBC\x91", true},  // full-width 1 in UTF-8
      {"\x82\x50", true},      // full-width 1 in code page 932
      {"\xE2\x97\x8B", true},  // ○
      {"\xE7\x9C\x9F", true},  // 真
      {"\xE6\xAD\xA3", true},  // 正
      {"\x90\x5E", true},      // 真 in code page 932
      {"0", false},
      {"2", false},
      {"yes", false},
      {"", false},
      {"F", false},
      {"TRUEX", false},
      {"OFF", false},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    std::vector<std::string> lines = DefaultLines();
    Line(lines, kUnicodeLine) = c.line;
    WriteFileBytes(dir.NativeFile("v.dat"), Join(lines, "\r\n"));
    TWindowState w;
    TConvertSettings s;
    LoadSettingsFile(dir.File(u"v.dat"), w, s);
    EXPECT_EQ(s.UseUnicode, c.on);
  }
}

TEST(SettingsFile, MalformedLinesFallBackLineByLine) {
  struct TCase {
    int line;
    std::string value;
    Text name;  // expected for a name line
  };
  // Name lines are hex pairs of UTF-8, decoded up to the first bad pair, so "41ZZ42" gives only
  // "A". In the broken UTF-8 row the first three bytes are a complete character, yet the whole
  // name becomes a single "?".
  const TCase names[] = {
      {kGroupLine, "414", u"A"},             // odd count: the lone digit is dropped
      {kGroupLine, "4", u""},
      {kGroupLine, "41ZZ42", u"A"},          // stops at the first bad pair
      {kGroupLine, "41 42", u"A"},
      {kGroupLine, "E5A381E5A3", u"?"},  // broken UTF-8 reads as "?"
      {kLayerLine + 40, "E5A381E5A381", u"壁壁"},
      {kLayerLine + 40, "not hex at all", u""},
  };
  TTempDir dir;
  for (const TCase& c : names) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.value + "\"");
    std::vector<std::string> lines = DefaultLines();
    Line(lines, c.line) = c.value;
    // The leading digits are not used: the result is 0, neither 12 nor the default of 64.
    Line(lines, 1) = "12px";  // a malformed number reads as 0
    Line(lines, 2) = "77";
    WriteFileBytes(dir.NativeFile("v.dat"), Join(lines, "\r\n"));
    TWindowState w;
    TConvertSettings s;
    ASSERT_EQ(LoadSettingsFile(dir.File(u"v.dat"), w, s), TSettingsLoad::Read);
    const Text& got = c.line < kLayerLine ? s.GroupNames[c.line - kGroupLine] : s.LayerNames[c.line - kLayerLine];
    EXPECT_EQ(got, c.name);
    EXPECT_EQ(w.Left, 0);
    EXPECT_EQ(w.Top, 77);
    EXPECT_EQ(w.Width, 600);  // the lines around it are unaffected
  }
}

TEST(SettingsFile, ByteOrderMarkStrayCarriageReturnsAndExtraLines) {
  std::vector<std::string> lines = DefaultLines();
  // The literal is split because a hex escape takes in every hex digit that follows, so "\xBF42"
  // would be read as one oversized escape.
  Line(lines, 1) = "\xEF\xBB\xBF" "42";  // an editor's byte-order mark
  // Decoding stops at the CR and gives "A". If the CR ended the line, 42 would become the next
  // group's name, "B", and the Unicode flag would move down a line.
  Line(lines, kGroupLine) = "41\r42";   // a lone CR is not a line end
  Line(lines, kUnicodeLine) = "1";
  lines.push_back("0");  // lines after the last one mean nothing
  lines.push_back("garbage");
  TTempDir dir;
  WriteFileBytes(dir.NativeFile("v.dat"), Join(lines, "\r\n"));
  TWindowState w;
  TConvertSettings s;
  ASSERT_EQ(LoadSettingsFile(dir.File(u"v.dat"), w, s), TSettingsLoad::Read);
  EXPECT_EQ(w.Left, 42);
  EXPECT_EQ(s.GroupNames[0], u"A");
  EXPECT_EQ(s.GroupNames[1], u"");
  EXPECT_TRUE(s.UseUnicode);
}

TEST(SettingsFile, IncompleteInputKeepsDefaultsPastTheLastWholeLine) {
  // Three whole lines, then a line that was never fully obtained.
  const std::string bytes = "1\r\n2\r\n3\r\n4";
  TWindowState w;
  TConvertSettings s;
  // Passing false says that the bytes are incomplete. The unterminated "4" may then be only the
  // start of a number, so it is dropped and the height stays 520. In a complete file an
  // unterminated last line does count, as the "250" in ShortFilesReadMissingLinesAsEmpty shows.
  ApplySettingsFileBytes(TBytes(bytes.begin(), bytes.end()), false, w, s);
  EXPECT_EQ(w.Left, 1);
  EXPECT_EQ(w.Top, 2);
  EXPECT_EQ(w.Width, 3);
  EXPECT_EQ(w.Height, 520);
  EXPECT_EQ(w.PanelWidth, 200);
  EXPECT_EQ(w.ColumnWidths[0], TWindowState{}.ColumnWidths[0]);
}

TEST(SettingsFile, HugeLineIsNotReadWhole) {
  TTempDir dir;
  {
    // The stream closes at the end of this block, so the whole file is on disk before it is
    // loaded.
    std::ofstream out(dir.NativeFile("v.dat"), std::ios::binary);
    out << "5\r\n6\r\n";
    const std::string block(1 << 20, 'A');
    // Because the test is <=, the blocks add up to more than the limit: with a limit of exactly
    // one block, two are written. The end of this line is thus always out of reach.
    for (std::size_t written = 0; written <= kSettingsFileReadLimit; written += block.size()) out << block;
    out << "\r\n600\r\n";
  }
  TWindowState w;
  TConvertSettings s;
  // The result reports a failure, yet the whole lines read before the limit are still applied.
  EXPECT_EQ(LoadSettingsFile(dir.File(u"v.dat"), w, s), TSettingsLoad::ReadFailed);
  EXPECT_EQ(w.Left, 5);
  EXPECT_EQ(w.Top, 6);
  EXPECT_EQ(w.Width, 600);  // the line cut by the limit keeps its default
  // Would be 600 if the loader had skipped the long line and gone on to the next.
  EXPECT_EQ(w.Height, 520);
  ExpectNamesEmpty(s);
}

TEST(SettingsFile, SaveOverSomethingThatIsNotAFileFails) {
  // A folder in the way cannot be replaced, even by root.
  TTempDir dir;
  ASSERT_TRUE(testkit::MakeFolderAt(dir.NativeFile("veltrano.dat")));
  // A file inside keeps the folder from being replaced by a rename or removed as empty, and its
  // bytes show whether anything in it was touched.
  testkit::WriteFileBytes(dir.NativeFile("veltrano.dat") + "/keep", TBytes{1, 2, 3});
  TWindowState w;
  TConvertSettings s;
  EXPECT_FALSE(WriteSettingsFile(dir.File(u"veltrano.dat"), w, s));
  EXPECT_EQ(ReadFileBytes(dir.NativeFile("veltrano.dat") + "/keep"), (TBytes{1, 2, 3}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"veltrano.dat"});
}

TEST(SettingsFile, FirstSaveCreatesTheMissingFolder) {
  TTempDir dir;
  // Two levels are missing here, config and veltrano, so creating only the last folder would not
  // be enough.
  const Text path = dir.Path() + u"config/veltrano/veltrano.dat";
  TWindowState w;
  TConvertSettings s;
  s.LayerNames[3] = u"x";
  ASSERT_TRUE(WriteSettingsFile(path, w, s));
  TWindowState w2;
  TConvertSettings s2;
  ASSERT_EQ(LoadSettingsFile(path, w2, s2), TSettingsLoad::Read);
  EXPECT_EQ(s2.LayerNames[3], u"x");
}

TEST(SettingsFile, ReleasedSettingsStillWriteAWholeFile) {
  TWindowState w;
  TConvertSettings s;
  s.GroupNames[0] = u"gone";
  ReleaseConversionSettings(s);
  EXPECT_TRUE(s.GroupNames.empty());
  EXPECT_TRUE(s.LayerNames.empty());
  // Released lists have no entries, but their 272 lines are still written as empty ones. Otherwise
  // the SXF lines and the Unicode flag would land on the wrong line numbers.
  EXPECT_EQ(SettingsFileBytes(w, s), Join(DefaultLines(), "\r\n"));

  // Brings the lists back to 16 and 256 empty names; until then, indexing into them is out of
  // range.
  ResetConversionSettings(s);
  ExpectNamesEmpty(s);
}

}  // namespace
}  // namespace veltrano
