// The names CSV: the exact text written, a round trip of awkward names, the variants
// the reader takes, and a clear error (line and reason) for each malformed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKit.h"
#include "settings/NamesCsv.h"
#include "util/BinaryStream.h"
#include "util/Platform.h"

namespace veltrano {
namespace {

using testkit::ReadFileBytes;
using testkit::TTempDir;
using testkit::WriteFileBytes;

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text must end with CR LF";
  return lines;
}

TEST(NamesCsv, WritesAllRowsInOrderWithQuotingWhereNeeded) {
  TConvertSettings s;
  s.GroupNames[0] = u"壁";
  s.GroupNames[15] = u"a,b";
  s.LayerNames[0] = u"say \"hi\"";
  s.LayerNames[15] = u"two\nlines";
  s.LayerNames[16 * 10 + 11] = u" spaced ";
  s.LayerNames[255] = u"\U0001F600";
  s.SxfColorNamePrefix = u"not,listed";

  const std::vector<std::string> lines = SplitCrLf(NamesCsvText(s));
  // Rows end in CR LF; the LF inside the quoted name below does not end one.
  ASSERT_EQ(lines.size(), 1u + 16 * 17);
  EXPECT_EQ(lines[0], "group,layer,name");
  EXPECT_EQ(lines[1], "0,,\xE5\xA3\x81");
  EXPECT_EQ(lines[2], "0,0,\"say \"\"hi\"\"\"");
  EXPECT_EQ(lines[3], "0,1,");
  EXPECT_EQ(lines[16], "0,E,");
  EXPECT_EQ(lines[17], "0,F,\"two\nlines\"");  // LF alone is inside the quotes, not a row end
  EXPECT_EQ(lines[18], "1,,");
  EXPECT_EQ(lines[19], "1,0,");
  // Group A's row is line 1 + 10 * 17; its layer B follows 12 rows later.
  EXPECT_EQ(lines[1 + 10 * 17], "A,,");
  EXPECT_EQ(lines[1 + 10 * 17 + 12], "A,B, spaced ");
  EXPECT_EQ(lines[1 + 15 * 17], "F,,\"a,b\"");
  EXPECT_EQ(lines.back(), "F,F,\xF0\x9F\x98\x80");
}

TEST(CsvFields, QuotedOnlyWhereNeededAndReadBackAsWritten) {
  struct Case {
    std::string field, written;
  };
  const Case cases[] = {
      {"", ""},
      {"壁 plain", "壁 plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\n", "\"lf\n\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
    std::vector<TCsvRecord> records;
    TNamesCsvError error;
    ASSERT_TRUE(SplitCsvRecords("x," + out + ",y\r\n", 1, records, error)) << c.field;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Fields, (std::vector<std::string>{"x", c.field, "y"})) << c.field;
  }
}

TEST(NamesCsv, RoundTripKeepsEveryName) {
  TConvertSettings s;
  const Text awkward[] = {u"", u"plain", u"a,b", u"\"", u"x\"\"y", u"\"a,\"\"b\"", u"\u3000full-width space",
                          u"#", u"한글\U0001F4D0", u" lead", u"trail ", u"group,layer,name", u"\uFEFFbom"};
  for (int g = 0; g < 16; ++g) s.GroupNames[g] = awkward[g % std::size(awkward)] + IntToText(g);
  for (int i = 0; i < 256; ++i) s.LayerNames[i] = awkward[i % std::size(awkward)];
  s.LayerNames[100] = u"";

  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsv(NamesCsvText(s), csv, error)) << error.ToString();
  EXPECT_EQ(csv.Entries.size(), 16u + 256u);

  TConvertSettings t;
  t.GroupNames[3] = u"old";
  t.SxfColorNamesOn = 1;
  t.SxfColorNamePrefix = u"keep";
  t.UseUnicode = true;
  ApplyNamesCsv(csv, t);
  EXPECT_EQ(t.GroupNames, s.GroupNames);
  EXPECT_EQ(t.LayerNames, s.LayerNames);
  EXPECT_EQ(t.SxfColorNamesOn, 1);  // not part of the names file
  EXPECT_EQ(t.SxfColorNamePrefix, u"keep");
  EXPECT_TRUE(t.UseUnicode);
}

TEST(NamesCsv, ReaderTakesHandWrittenVariants) {
  // Byte-order mark, LF and CR LF mixed, lower-case digits, rows out of order,
  // empty lines, and no line end after the last row.
  const std::string text =
      "\xEF\xBB\xBFgroup,layer,name\n"
      "f,f,last\r\n"
      "\n"
      "2,,\"Group, two\"\n"
      "2,3,\xE5\xA3\x81\n"
      "\r\n"
      "0,a,\"say \"\"hi\"\"\"\n"
      "1,0,";
  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsv(text, csv, error)) << error.ToString();
  ASSERT_EQ(csv.Entries.size(), 5u);
  EXPECT_EQ(csv.Entries[0].Line, 2);
  EXPECT_EQ(csv.Entries[2].Line, 5);
  EXPECT_EQ(csv.Entries[4].Line, 8);

  TConvertSettings s;
  for (Text& n : s.LayerNames) n = u"stale";
  s.GroupNames[0] = u"stale";
  ApplyNamesCsv(csv, s);
  EXPECT_EQ(s.LayerNames[255], u"last");
  EXPECT_EQ(s.GroupNames[2], u"Group, two");
  EXPECT_EQ(s.LayerNames[2 * 16 + 3], u"壁");
  EXPECT_EQ(s.LayerNames[10], u"say \"hi\"");
  EXPECT_EQ(s.LayerNames[16], u"");
  // Names the file does not give are empty.
  EXPECT_EQ(s.GroupNames[0], u"");
  EXPECT_EQ(s.LayerNames[0], u"");
  EXPECT_EQ(s.LayerNames[254], u"");
}

TEST(NamesCsv, MalformedFilesAreRejectedWithLineAndReason) {
  struct TCase {
    const char* name;
    std::string text;
    int line;
    const char* reason;  // a part of the message
  };
  const std::string h = "group,layer,name\r\n";
  const TCase cases[] = {
      {"empty file", "", 1, "header line group,layer,name is missing"},
      {"only a BOM and empty lines", "\xEF\xBB\xBF\n\n", 1, "header"},
      {"wrong header", "grp,layer,name\n0,,a\n", 1, "bad header"},
      {"header with an extra column", "group,layer,name,x\n", 1, "bad header"},
      {"header after empty lines", "\n\nname,group,layer\n", 3, "bad header"},
      {"group not a digit", h + "0,,a\nG,,b\n", 3, "bad group digit \"G\""},
      {"group of two digits", h + "10,,a\n", 2, "bad group digit \"10\""},
      {"group empty", h + ",1,a\n", 2, "bad group digit \"\""},
      {"group with a space", h + " 1,1,a\n", 2, "bad group digit"},
      {"layer not a digit", h + "1,Z,a\n", 2, "bad layer digit \"Z\""},
      {"layer of two digits", h + "1,00,a\n", 2, "bad layer digit"},
      {"too many fields", h + "0,1,a,b\n", 2, "too many fields (4"},
      {"trailing comma", h + "0,1,a,\n", 2, "too many fields"},
      {"too few fields", h + "0,1\n", 2, "too few fields (2"},
      {"a lone field", h + "0\n", 2, "too few fields (1"},
      {"unbalanced quotes", h + "0,,ok\n1,,\"never closed\n2,,x\n", 3, "unbalanced quotes"},
      {"text after a closing quote", h + "0,,\"a\"b\n", 2, "after the closing quote"},
      {"quote inside a plain field", h + "0,,a\"b\n", 2, "quote inside an unquoted field"},
      {"carriage return inside a plain field", h + "0,,a\rb\n", 2, "carriage return"},
      {"duplicate layer", h + "0,1,a\n3,,b\n0,1,c\n", 4, "duplicate entry for group 0 layer 1 (first given on line 2)"},
      {"duplicate group, other letter case", h + "a,,x\nA,,y\n", 3, "duplicate entry for group A (first given on line 2)"},
      {"invalid UTF-8", h + "0,,ok\n1,,\xFF\xFE\n", 3, "UTF-8"},
      {"code page 932 bytes that do not decode", h + "0,,ok\n1,,\x85\x40\n", 3, "neither valid UTF-8 nor code page 932"},
      {"code page 932 after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + h + "0,,\x95\xC7\n", 2, "UTF-8"},
      {"a line break in a name", h + "0,,ok\n0,1,\"a\r\nb\"\n", 3, "line break"},
      {"a lone line feed as a name", h + "0,,\"\n\"\n", 2, "line break"},
      {"a control character in a name", h + "0,,a\x01" "b\n", 2, "control character"},
      {"a tab in a comma-separated name", h + "0,,a\tb\n", 2, "control character"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNamesCsv csv;
    csv.Entries.push_back(TNameEntry{});
    TNamesCsvError error;
    EXPECT_FALSE(ReadNamesCsv(c.text, csv, error));
    EXPECT_EQ(error.Line, c.line) << error.Message();
    EXPECT_NE(error.Message().find(c.reason), std::string::npos) << error.Message();
    EXPECT_TRUE(csv.Entries.empty());
    EXPECT_EQ(error.ToString(), "line " + std::to_string(c.line) + ": " + error.Message());
    // In a Japanese run the same fault, with the same details, in Japanese.
    const std::string japanese = error.Describe(TLanguage::Japanese);
    EXPECT_EQ(japanese.rfind(std::to_string(c.line) + "行目：", 0), 0u) << japanese;
    EXPECT_EQ(japanese.find("line"), std::string::npos) << japanese;
  }

  // The details a Japanese user needs to find the fault are all there.
  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_FALSE(ReadNamesCsv(h + "0,1,a\n3,,b\n0,1,c\n", csv, error));
  EXPECT_EQ(error.Describe(TLanguage::Japanese), "4行目：レイヤ0-1が二度あります（最初は2行目）");
  ASSERT_FALSE(ReadNamesCsv(h + "1,Z,a\n", csv, error));
  EXPECT_EQ(error.Describe(TLanguage::Japanese), "2行目：レイヤの番号 \"Z\" が正しくありません（0～F または空）");
}

// What Japanese Excel writes: "CSV" in code page 932 without a byte-order mark, "CSV UTF-8"
// with one, "Unicode text" as UTF-16 with tabs; and UTF-8 without a mark from an editor.
TEST(NamesCsv, ReadsTheFormsSpreadsheetsWrite) {
  const auto utf16 = [](const std::u16string& text, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
      const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
      out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", "# title: \xE5\xA3\x81\r\ngroup,layer,name\r\n0,,\xE5\xA3\x81\r\n0,1,\xEF\xBD\xB1-1\r\n"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF# title: \xE5\xA3\x81\ngroup,layer,name\n0,,\xE5\xA3\x81\n0,1,\xEF\xBD\xB1-1\n"},
      {"code page 932", "# title: \x95\xC7\r\ngroup,layer,name\r\n0,,\x95\xC7\r\n0,1,\xB1-1\r\n"},
      {"UTF-16 with tabs", utf16(u"# title: 壁\r\ngroup\tlayer\tname\r\n0\t\t壁\r\n0\t1\tｱ-1\r\n", true)},
      {"UTF-16 big-endian", utf16(u"# title: 壁\ngroup,layer,name\n0,,壁\n0,1,ｱ-1\n", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TNamesCsv csv;
    TNamesCsvError error;
    ASSERT_TRUE(ReadNamesCsv(c.bytes, csv, error)) << error.ToString();
    EXPECT_EQ(csv.Info.Title, u"壁");
    ASSERT_EQ(csv.Entries.size(), 2u);
    EXPECT_EQ(csv.Entries[0].Name, u"壁");
    EXPECT_EQ(csv.Entries[1].Layer, 1);
    EXPECT_EQ(csv.Entries[1].Name, u"ｱ-1");
    EXPECT_EQ(csv.Entries[1].Line, 4);
  }
  // A tab-separated file keeps commas in its names; an odd byte at the end of UTF-16 is a fault.
  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsv(utf16(u"group\tlayer\tname\n0\t\ta,b\n", true), csv, error)) << error.ToString();
  EXPECT_EQ(csv.Entries.at(0).Name, u"a,b");
  EXPECT_FALSE(ReadNamesCsv(utf16(u"group,layer,name\n0,,a\n", true) + "x", csv, error));
  EXPECT_EQ(error.Line, 3);
}

// For a spreadsheet: a byte-order mark, so that Excel takes the file as UTF-8, and the
// system's line ends; the reader takes it back.
TEST(NamesCsv, SpreadsheetFormHasAMarkAndTheSystemsLineEnds) {
  TConvertSettings s;
  s.GroupNames[0] = u"壁";
  const TNamesCsvForm form = SpreadsheetNamesCsvForm();
  EXPECT_TRUE(form.ByteOrderMark);
  EXPECT_EQ(std::string(form.LineEnd), platform::IsWindows() ? "\r\n" : "\n");
  const std::string text = NamesCsvText(s, {u"t", {}, {}}, form);
  const std::string nl = form.LineEnd;
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF# title: t" + nl + "group,layer,name" + nl + "0,,\xE5\xA3\x81" + nl + "0,0," + nl, 0), 0u);
  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsv(text, csv, error)) << error.ToString();
  EXPECT_EQ(csv.Entries.at(0).Name, u"壁");
  // The default form is the one name sets are kept in: no mark, CR LF.
  EXPECT_EQ(NamesCsvText(s).rfind("group,layer,name\r\n0,,", 0), 0u);
}

TEST(NamesCsv, FilesWrittenSafelyAndReadWithinBounds) {
  TTempDir dir;
  TConvertSettings s;
  s.GroupNames[4] = u"四";
  const Text path = dir.File(u"names.csv");
  ASSERT_TRUE(WriteNamesCsvFile(path, s));
  const TBytes before = ReadFileBytes(dir.NativeFile("names.csv"));

  TNamesCsv csv;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsvFile(path, csv, error)) << error.ToString();
  TConvertSettings t;
  ApplyNamesCsv(csv, t);
  EXPECT_EQ(t.GroupNames[4], u"四");

  // A write that fails part way (the disk full) leaves the earlier file and no temporary file.
  s.GroupNames[4] = u"changed";
  bool written = true, limited = false;
  {
    testkit::TFileSizeLimit full(50);
    limited = full.Active();
    if (limited) written = WriteNamesCsvFile(path, s);
  }
  if (limited) {  // Windows cannot fill the disk for one process: there it is not tried
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(dir.NativeFile("names.csv")), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"names.csv"});
  }

  EXPECT_FALSE(ReadNamesCsvFile(dir.File(u"missing.csv"), csv, error));
  EXPECT_EQ(error.Line, 0);
  EXPECT_NE(error.Message().find("cannot read"), std::string::npos);

  TBytes big(kNamesCsvReadLimit + 1, 'a');
  WriteFileBytes(dir.NativeFile("big.csv"), big);
  EXPECT_FALSE(ReadNamesCsvFile(dir.File(u"big.csv"), csv, error));
  EXPECT_NE(error.Message().find("too large"), std::string::npos);
  EXPECT_EQ(error.ToString(), error.Message());
}

}  // namespace
}  // namespace veltrano
