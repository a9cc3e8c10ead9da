// Name sets: the description lines of a names file, the sets folder and its keys, and faults
// that touch no other set.
#include <gtest/gtest.h>

#include "TestKit.h"
#include "names/NameSets.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"

namespace veltrano {
namespace {

using testkit::TTempDir;
using testkit::WriteFileBytes;

TBytes Bytes(const std::string& s) { return TBytes(s.begin(), s.end()); }

TEST(NameSets, DescriptionLinesAreReadKeptAndWritten) {
  // The sample mixes CRLF and LF ends, a key with a capital and no spaces, a "#" line without a
  // known key, and a repeated note. Only the last row is at fault: "G" is not a layer.
  const std::string text =
      "# title: 意匠 (A社)\r\n"
      "\r\n"
      "#Source:template.jww\n"
      "# a plain comment\n"
      "# note: first\n"
      "# note: second\n"
      "group,layer,name\n"
      "0,,壁\n"
      "0,G,x\n";
  TNamesCsv names;
  TNamesCsvError error;
  EXPECT_FALSE(ReadNamesCsv(text, names, error));
  EXPECT_EQ(error.Line, 9);  // lines keep their numbers after the description
  EXPECT_EQ(error.Fault, TTextId::CsvBadLayer);
  // The title was well formed, yet a failed read must hand back no description at all.
  EXPECT_EQ(names.Info, TNamesCsvInfo{});

  // Cutting at the last "0,G" drops just the faulty row, so the same text now reads whole.
  ASSERT_TRUE(ReadNamesCsv(text.substr(0, text.rfind("0,G")), names, error)) << error.ToString();
  EXPECT_EQ(ToUtf8(names.Info.Title), "意匠 (A社)");
  EXPECT_EQ(ToUtf8(names.Info.Source), "template.jww");
  EXPECT_EQ(names.Info.Notes, (std::vector<Text>{u"first", u"second"}));
  ASSERT_EQ(names.Entries.size(), 1u);
  EXPECT_EQ(names.Entries[0].Line, 8);

  // After the header a "#" line is a row like any other, and a wrong one.
  EXPECT_FALSE(ReadNamesCsv("group,layer,name\n# note,,x\n", names, error));
  EXPECT_EQ(error.Line, 2);
  EXPECT_EQ(error.Fault, TTextId::CsvBadGroup);
}

TEST(NameSets, DescriptionRoundTripsWithoutBreakingLines) {
  TConvertSettings s;
  s.LayerNames[3] = u"通り芯";
  // Each line-break character becomes one space, so "\r\n" leaves two and "\n" one. A break kept
  // as it is would end the "#" line early and leave the rest to be read as a row.
  const TNamesCsvInfo info{u"two\r\nlines", u"src", {u"n1", u"n\n2"}};
  const std::string text = NamesCsvText(s, info);
  EXPECT_EQ(text.substr(0, text.find("group")), "# title: two  lines\r\n# source: src\r\n# note: n1\r\n# note: n 2\r\n");
  TNamesCsv names;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsv(text, names, error)) << error.ToString();
  EXPECT_EQ(names.Info, (TNamesCsvInfo{u"two  lines", u"src", {u"n1", u"n 2"}}));
  TConvertSettings back;
  ApplyNamesCsv(names, back);
  // The settings differ from the defaults in one layer name only, so names alone must survive the
  // trip for the two to be equal.
  EXPECT_EQ(back, s);
}

TEST(NameSets, KeysNameOneFileOnEverySystem) {
  // "COM0" and "console" come close to Windows device names but are not refused, and the
  // last-but-two key is a surrogate pair.
  for (const char16_t* good : {u"arch", u"意匠-2024", u"A.B", u"x y", u"\U0001F4D0", u"COM0", u"console"})
    EXPECT_TRUE(IsValidSetKey(good)) << ToUtf8(good);
  // Device names are refused in either case and even with an extension, as "Lpt9.txt" shows;
  // separators, wildcards, control characters and a dot or space at the wrong end are refused too.
  for (const char16_t* bad : {u"", u"a/b", u"a\\b", u"..", u".hidden", u"end.", u" lead", u"a:b", u"a*", u"a?",
                              u"con", u"NUL", u"com1", u"Lpt9.txt", u"tab\t", u"del\x7F"})
    EXPECT_FALSE(IsValidSetKey(bad)) << ToUtf8(bad);
  // The longest key is 64 UTF-16 units.
  EXPECT_FALSE(IsValidSetKey(Text(65, u'a')));
  EXPECT_TRUE(IsValidSetKey(Text(64, u'a')));
}

TEST(NameSets, SaveListLoadRemove) {
  TTempDir dir;
  const Text folder = SetsFolderFor(dir.File(u"veltrano.dat"));
  EXPECT_EQ(folder, IncludeTrailingSeparator(dir.File(u"sets")));  // with the system's own separator
  EXPECT_TRUE(ListNameSets(folder).empty());  // no folder yet: no sets

  TConvertSettings s;
  s.GroupNames[0] = u"意匠";
  s.LayerNames[0] = u"壁";
  ASSERT_EQ(SaveNameSet(folder, u"b-arch", s, {u"Architecture", u"example", {}}), TSetResult::Done);
  ASSERT_EQ(SaveNameSet(folder, u"A-plain", TConvertSettings(), {}), TSetResult::Done);
  // Of these three files only "broken" is listed: its header lacks the name column, but its key is
  // good. "notes.txt" has the wrong extension, and ".csv" has a valid header but leaves an empty
  // key.
  WriteFileBytes(dir.NativeFile("sets/broken.csv"), Bytes("group,layer\n"));
  WriteFileBytes(dir.NativeFile("sets/notes.txt"), Bytes("not a set"));
  WriteFileBytes(dir.NativeFile("sets/.csv"), Bytes("group,layer,name\n"));

  const std::vector<TNameSetEntry> sets = ListNameSets(folder);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].Key, u"A-plain");
  EXPECT_EQ(sets[0].Title(), u"A-plain");  // no title: the key
  EXPECT_EQ(sets[0].NamesGiven, 0);
  EXPECT_EQ(sets[1].Key, u"b-arch");
  EXPECT_EQ(sets[1].Title(), u"Architecture");
  EXPECT_EQ(sets[1].Info.Source, u"example");
  // One group name and one layer name were set; empty slots are not counted.
  EXPECT_EQ(sets[1].NamesGiven, 2);
  EXPECT_EQ(sets[2].Key, u"broken");
  EXPECT_FALSE(sets[2].Readable);
  EXPECT_EQ(sets[2].Error.Fault, TTextId::CsvBadHeader);

  TNamesCsv names;
  TNamesCsvError error;
  ASSERT_EQ(LoadNameSet(folder, u"b-arch", names, error), TSetResult::Done);
  TConvertSettings loaded;
  ApplyNamesCsv(names, loaded);
  EXPECT_EQ(loaded, s);
  EXPECT_EQ(LoadNameSet(folder, u"missing", names, error), TSetResult::Unknown);
  // The key is judged before any file is looked for, so a path leading out of the folder gives
  // BadKey, not Unknown.
  EXPECT_EQ(LoadNameSet(folder, u"../veltrano", names, error), TSetResult::BadKey);
  EXPECT_EQ(LoadNameSet(folder, u"broken", names, error), TSetResult::Unreadable);

  // A key that differs only in case would be the same file on Windows: refused, the old set kept.
  EXPECT_EQ(SaveNameSet(folder, u"B-ARCH", TConvertSettings(), {}), TSetResult::Clash);
  EXPECT_EQ(ClashingSetKey(folder, u"B-ARCH"), Text(u"b-arch"));
  // An exact match is no clash, which is what lets a save under the same key replace the set.
  EXPECT_EQ(ClashingSetKey(folder, u"b-arch"), std::nullopt);
  ASSERT_EQ(LoadNameSet(folder, u"b-arch", names, error), TSetResult::Done);
  // A saved set has a row for each slot, empty ones included: 16 groups and 256 layers make 272.
  EXPECT_EQ(names.Entries.size(), 272u);
  // The same key replaces.
  ASSERT_EQ(SaveNameSet(folder, u"b-arch", TConvertSettings(), {u"new", {}, {}}), TSetResult::Done);
  EXPECT_EQ(ListNameSets(folder)[1].Title(), u"new");

  EXPECT_EQ(RemoveNameSet(folder, u"A-plain"), TSetResult::Done);
  EXPECT_EQ(RemoveNameSet(folder, u"A-plain"), TSetResult::Unknown);
  EXPECT_EQ(RemoveNameSet(folder, u"a/b"), TSetResult::BadKey);
  // Nothing but the folder is left beside the data file's path, which the test never creates.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"sets"}));
  // "b-arch" and the unreadable "broken" remain.
  EXPECT_EQ(ListNameSets(folder).size(), 2u);
}

}  // namespace
}  // namespace veltrano
