#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <regex>

#include "TestKit.h"
#include "app/FileListing.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using veltrano::testkit::TByteBuilder;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

namespace {

// A 200-byte header block of NUL-padded code-page bytes.
TBytes Block(const TBytes& content) {
  TBytes block = content;
  block.resize(200, 0);
  return block;
}

// Header block 1 of a JWC or JWK file: identification (40 bytes), two memo lines (32 each).
TBytes IdBlock(const std::string& id, const Text& comment1, const Text& comment2) {
  TByteBuilder b;
  TBytes idBytes(id.begin(), id.end());
  idBytes.resize(40, 0);
  TBytes c1 = TextToAnsiBytes(comment1), c2 = TextToAnsiBytes(comment2);
  c1.resize(32, 0);
  c2.resize(32, 0);
  b.Bytes(idBytes).Bytes(c1).Bytes(c2);
  return Block(b.Get());
}

TBytes TextBlock(const std::string& items) { return Block(TBytes(items.begin(), items.end())); }

// The four header blocks of a JWC drawing; enough for the header probe.
TBytes JwcHeader(const Text& comment1, const Text& comment2) {
  TByteBuilder b;
  b.Bytes(IdBlock("jw_cad(c)data.......f", comment1, comment2));
  b.Bytes(TextBlock("0,0,0,0,0,1,1,1,1,1,0,3,2,1,0,0,5,10,0,1,1,1,1,1,1,5,5,0,0,0,518,0"));
  b.Bytes(TextBlock("0,0,3,15,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,100,100,100,100,100,100,0,0,1"));
  b.Bytes(TextBlock("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
  return b.Get();
}

// The two header blocks of a JWK figure.
TBytes JwkHeader(const Text& comment1, const Text& comment2) {
  TByteBuilder b;
  b.Bytes(IdBlock("jw_cad(c)sym........", comment1, comment2));
  b.Bytes(TextBlock("0,0,0,0,0,0,1,0,1"));
  return b.Get();
}

const TFileRow* Find(const std::vector<TFileRow>& rows, const Text& name) {
  for (const auto& r : rows)
    if (r.Name == name) return &r;
  return nullptr;
}

std::vector<Text> Names(const std::vector<TFileRow>& rows) {
  std::vector<Text> names;
  for (const auto& r : rows) names.push_back(r.Name);
  return names;
}

std::vector<Text> SortedNames(const std::vector<TFileRow>& rows) {
  auto names = Names(rows);
  std::sort(names.begin(), names.end());
  return names;
}

TFileRow SizeRow(const Text& name, const Text& size) {
  TFileRow r;
  r.Name = name;
  r.Size = size;
  return r;
}

}  // namespace

TEST(FileListing, RowsShowTypeMemoVersionOfEachKind) {
  TTempDir dir;
  WriteFileBytes(dir.NativeFile("plan.JWC"), JwcHeader(u"AB", u"CD"));
  WriteFileBytes(dir.NativeFile("part.jwk"), JwkHeader(u"\u90E8\u54C1", u"x y"));  // 部品
  WriteFileBytes(dir.NativeFile("note.txt"), TBytes(900, 'a'));
  WriteFileBytes(dir.NativeFile("broken.jwc"), TBytes(50, 'j'));  // not a JWC file: a row all the same
  WriteFileBytes(dir.NativeFile("fake.jw$"), TBytes(30, 'x'));    // probed as JWW, fails the probe

  const auto rows = ListFileRows(dir.Path(), 0);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 5u);

  const TFileRow* jwc = Find(*rows, u"plan.JWC");
  ASSERT_NE(jwc, nullptr);
  EXPECT_EQ(jwc->Type, u".jwc");
  EXPECT_EQ(jwc->Memo, u"ABCD");  // the two memo lines joined by a space, which is then removed
  EXPECT_EQ(jwc->Version, u"DOS");
  EXPECT_EQ(jwc->Size, u"800");
  EXPECT_EQ(jwc->SizeBytes, 800);

  const TFileRow* jwk = Find(*rows, u"part.jwk");
  ASSERT_NE(jwk, nullptr);
  EXPECT_EQ(jwk->Memo, u"\u90E8\u54C1xy");
  EXPECT_EQ(jwk->Version, u"DOS");

  for (const Text name : {u"note.txt", u"broken.jwc", u"fake.jw$"}) {
    const TFileRow* row = Find(*rows, name);
    ASSERT_NE(row, nullptr) << ToUtf8(name);
    EXPECT_EQ(row->Memo, u"") << ToUtf8(name);
    EXPECT_EQ(row->Version, u"") << ToUtf8(name);
  }
  EXPECT_EQ(Find(*rows, u"note.txt")->Type, u".txt");
  EXPECT_EQ(Find(*rows, u"note.txt")->Size, u"900");
  EXPECT_EQ(Find(*rows, u"fake.jw$")->Type, u".jw$");

  const std::regex dateTime(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
  for (const auto& r : *rows) EXPECT_TRUE(std::regex_match(ToUtf8(r.DateTime), dateTime)) << ToUtf8(r.DateTime);
}

TEST(FileListing, MemoLosesLineMarksAndEverySpace) {
  // The two comment lines are joined by a space; line marks are found in the joined text
  // before its spaces go, so a mark split by that space stays.
  struct TCase {
    Text First, Second, Memo;
  };
  const TCase cases[] = {
      {u"A B^mC", u"\u3000D", u"ABCD"},      // a half-width space, a mark, an ideographic space
      {u"a\\nb", u"c\u0001d", u"abcd"},      // the other mark and a control character
      {u"x^", u"m", u"x^m"},                  // "^ m" is no mark
      {u"^m\\n", u"  ", u""},                 // nothing but marks and spaces
      {u"\u56F3\u9762", u"", u"\u56F3\u9762"},  // nothing to take out
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    WriteFileBytes(dir.NativeFile("m.jwc"), JwcHeader(c.First, c.Second));
    const auto rows = ListFileRows(dir.Path(), 4);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].Memo, c.Memo) << ToUtf8(c.First) << " / " << ToUtf8(c.Second);
  }
}

TEST(FileListing, FilterSelectsByMask) {
  TTempDir dir;
  for (const char* name : {"a.jww", "b.JWS", "c.jwc", "d.jwk", "e.txt", "f.jw$", "g.jwwx"})
    WriteFileBytes(dir.NativeFile(name), TBytes(4, 0));
  struct Case {
    int filter;
    std::vector<Text> names;
  };
  const Case cases[] = {
      {0, {u"a.jww", u"b.JWS", u"c.jwc", u"d.jwk", u"e.txt", u"f.jw$", u"g.jwwx"}},
      {1, {u"a.jww", u"b.JWS", u"c.jwc", u"d.jwk", u"f.jw$"}},
      {2, {u"a.jww"}},
      {3, {u"b.JWS"}},
      {4, {u"c.jwc"}},
      {5, {u"d.jwk"}},
      {-1, {u"a.jww", u"b.JWS", u"c.jwc", u"d.jwk", u"e.txt", u"f.jw$", u"g.jwwx"}},
      {6, {u"a.jww", u"b.JWS", u"c.jwc", u"d.jwk", u"e.txt", u"f.jw$", u"g.jwwx"}},
  };
  for (const auto& c : cases) {
    const auto rows = ListFileRows(dir.Path(), c.filter);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(SortedNames(*rows), c.names) << "filter " << c.filter;
  }
  EXPECT_EQ(FileFilterTexts()[2], u"Jw_cad 図面ファイル (*.jww)");
  EXPECT_EQ(FileFilterMask(1), u"*.jw?");
}

TEST(FileListing, SubFoldersAreNotListedAndMissingFolderGivesNoList) {
  TTempDir dir;
  ASSERT_TRUE(MakeFolder(dir.File(u"sub.jww")));
  WriteFileBytes(dir.NativeFile("x.jww"), TBytes(1, 0));
  const auto rows = ListFileRows(dir.Path(), 2);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(Names(*rows), std::vector<Text>{u"x.jww"});

  EXPECT_FALSE(ListFileRows(dir.File(u"gone"), 0).has_value());
  EXPECT_FALSE(ListFileRows(dir.File(u"x.jww"), 0).has_value());  // a file is no folder
}

// The list opens each Jw_cad file once and takes its status from the open file; what it
// shows must be what probing each file by its name shows, for files of every kind and for
// names that are no regular file (pipes and links: FileListingPosixTest.cpp).
TEST(FileListing, RowsAgreeWithProbingEachFileByName) {
  TTempDir dir;
  TJwwData drawing;
  drawing.Enthd.strMemo = u"平面図 1階";
  ASSERT_TRUE(drawing.FileOut(dir.File(u"plan.jww"), 600));
  ASSERT_TRUE(drawing.FileOut(dir.File(u"plan.BK1"), 700));
  const TBytes whole = veltrano::testkit::ReadFileBytes(dir.NativeFile("plan.jww"));
  WriteFileBytes(dir.NativeFile("cut.jww"), TBytes(whole.begin(), whole.begin() + 5000));
  WriteFileBytes(dir.NativeFile("plan.jwc"), JwcHeader(u"AB", u"CD"));
  WriteFileBytes(dir.NativeFile("part.jwk"), JwkHeader(u"x", u"y"));
  WriteFileBytes(dir.NativeFile("fake.jws"), TBytes(30, 'x'));
  WriteFileBytes(dir.NativeFile("note.txt"), TBytes(9, 'a'));
  ASSERT_TRUE(MakeFolder(dir.File(u"sub.jww")));

  const auto rows = ListFileRows(dir.Path(), 0);
  ASSERT_TRUE(rows.has_value());
  TFileProbe probe;
  std::vector<TFileRow> byName;
  for (const TFileField& field : ListFolder(dir.Path(), u"*")) byName.push_back(FileRowOf(dir.Path(), field, probe));
  ASSERT_EQ(SortedNames(*rows), SortedNames(byName));
  for (const TFileRow& expected : byName) {
    const TFileRow* row = Find(*rows, expected.Name);
    for (int column = 0; column < kFileColumnCount; ++column)
      EXPECT_EQ(row->Column(column), expected.Column(column)) << ToUtf8(expected.Name) << " column " << column;
  }
  EXPECT_EQ(Find(*rows, u"plan.jww")->Version, u"600");
  EXPECT_EQ(Find(*rows, u"plan.jww")->Memo, u"平面図1階");
  EXPECT_EQ(Find(*rows, u"plan.BK1")->Version, u"700");
  EXPECT_EQ(Find(*rows, u"cut.jww")->Version, u"");
  EXPECT_EQ(Find(*rows, u"sub.jww"), nullptr);

  // The desktop list takes the rows one by one and may stop early.
  std::size_t seen = 0;
  EXPECT_EQ(ForEachFileRow(dir.Path(), 0, probe, [&](TFileRow&) { return ++seen < 3; }), std::optional<std::size_t>(3));
  EXPECT_EQ(seen, 3u);
  EXPECT_FALSE(ForEachFileRow(dir.File(u"gone"), 0, probe, [](TFileRow&) { return true; }).has_value());
}

TEST(FileListing, JwwExtensionsIncludeNumberedBackups) {
  for (const Text ext : {u".jww", u".bak", u".jw$", u".bk1", u".bk5", u".bk9", u".bk10"})
    EXPECT_TRUE(IsJwwListExtension(ext)) << ToUtf8(ext);
  for (const Text ext : {u".jws", u".jwc", u".bk0", u".bk9x", u".bk", u".txt", u""})
    EXPECT_FALSE(IsJwwListExtension(ext)) << ToUtf8(ext);
}

TEST(FileListing, SizesSortByValueAndClicksAlternateDirection) {
  std::vector<TFileRow> rows{SizeRow(u"a", u"900"), SizeRow(u"b", u"12000"), SizeRow(u"c", u"80")};
  TListSortState sort;
  sort.ColumnClick(ColSize);  // the first click sorts descending
  EXPECT_EQ(sort.Sort2, 1);
  SortRows(rows, sort.Sort1, sort.Sort2 == 1);
  EXPECT_EQ(Names(rows), (std::vector<Text>{u"b", u"a", u"c"}));
  sort.ColumnClick(ColSize);
  SortRows(rows, sort.Sort1, sort.Sort2 == 1);
  EXPECT_EQ(Names(rows), (std::vector<Text>{u"c", u"a", u"b"}));
}

TEST(FileListing, TextsCompareIgnoringCaseOfAsciiLettersOnly) {
  auto row = [](const Text& name) {
    TFileRow r;
    r.Name = name;
    return r;
  };
  std::vector<TFileRow> rows{row(u"b.jww"), row(u"A.jww"), row(u"c.jww")};
  SortRows(rows, ColName, false);
  EXPECT_EQ(Names(rows), (std::vector<Text>{u"A.jww", u"b.jww", u"c.jww"}));
  SortRows(rows, ColName, true);
  EXPECT_EQ(Names(rows), (std::vector<Text>{u"c.jww", u"b.jww", u"A.jww"}));

  EXPECT_EQ(CompareRows(row(u"ABC"), row(u"abc"), ColName, false), 0);
  EXPECT_LT(CompareRows(row(u"ab"), row(u"abc"), ColName, false), 0);
  // Full-width letters are not folded: they compare by code unit.
  EXPECT_NE(CompareRows(row(u"\uFF21"), row(u"\uFF41"), ColName, false), 0);
  // "_" (0x5F) lies between the upper- and lower-case letters; letters fold to upper case,
  // so it sorts after them whatever their case.
  EXPECT_GT(CompareRows(row(u"_"), row(u"A"), ColName, false), 0);
  EXPECT_GT(CompareRows(row(u"_"), row(u"a"), ColName, false), 0);
  EXPECT_LT(CompareRows(row(u"aab"), row(u"a_b"), ColName, false), 0);
}

namespace {

// Names in name order: a-z without case, everything else by UTF-16 code unit (no natural
// number order, no locale), names that differ only in case upper-case first.
const std::vector<Text>& NamesInNameOrder() {
  static const std::vector<Text> names{
      u"10.jww", u"9.jww", u"A.jww", u"a.jww", u"Ab.jww", u"ab.jww", u"B.JWW", u"b.jww",
      u"d0580.jww", u"d1091.jww", u"d1210.jww",
      u"_x.jww",                         // "_" after every letter
      u"\u00C9.jww", u"\u00E9.jww",      // É, é: not folded
      u"\u3042.jww", u"\u30A2.jww",      // あ, ア
      u"図面.jww", u"図面1.jww",
      u"\U00020BB7.jww",                 // 𠮷: a surrogate pair, before U+FF21 by code unit
      u"\uFF21.jww", u"\uFF41.jww",      // Ａ, ａ: full-width letters are not folded
      u"\uFF71.jww",                     // ｱ
  };
  return names;
}

std::vector<TFileRow> RowsNamed(const std::vector<Text>& names) {
  std::vector<TFileRow> rows;
  for (const Text& name : names) rows.push_back(SizeRow(name, u"1"));
  return rows;
}

}  // namespace

TEST(FileListing, NameOrderIsTheNameColumnsAscendingOrder) {
  const std::vector<TFileRow> rows = RowsNamed(NamesInNameOrder());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LE(CompareRows(rows[i - 1], rows[i], ColName, false), 0) << ToUtf8(rows[i].Name);
    EXPECT_TRUE(NameOrderLess(rows[i - 1], rows[i])) << ToUtf8(rows[i].Name);
    EXPECT_FALSE(NameOrderLess(rows[i], rows[i - 1])) << ToUtf8(rows[i].Name);
  }
  // A header click on the name column leaves rows in name order as they are.
  std::vector<TFileRow> clicked = rows;
  SortRows(clicked, ColName, false);
  EXPECT_EQ(Names(clicked), NamesInNameOrder());
}

TEST(FileListing, RowsArrivingInChunksGoToTheirPlaceInNameOrder) {
  std::vector<Text> arrival = NamesInNameOrder();
  std::shuffle(arrival.begin(), arrival.end(), std::mt19937(27));
  for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{3}, std::size_t{7}, arrival.size()}) {
    std::vector<TFileRow> rows;
    for (std::size_t from = 0; from < arrival.size(); from += chunkSize) {
      const std::size_t to = std::min(arrival.size(), from + chunkSize);
      std::vector<TFileRow> chunk = RowsNamed({arrival.begin() + from, arrival.begin() + to});
      SortRowsByName(chunk);
      const std::size_t first = rows.size();
      rows.insert(rows.end(), chunk.begin(), chunk.end());
      const std::vector<Text> appended = Names(rows);
      const std::vector<std::size_t> newPlace = MergeAppendedRowsByName(rows, first);

      ASSERT_TRUE(std::is_sorted(rows.begin(), rows.end(), NameOrderLess)) << "chunks of " << chunkSize;
      // Every row went where the returned places say.
      ASSERT_EQ(newPlace.size(), rows.size());
      for (std::size_t i = 0; i < appended.size(); ++i)
        ASSERT_EQ(rows.at(newPlace[i]).Name, appended[i]) << "chunks of " << chunkSize << ", row " << i;
    }
    EXPECT_EQ(Names(rows), NamesInNameOrder()) << "chunks of " << chunkSize;
  }
}

TEST(FileListing, StatusTexts) {
  EXPECT_EQ(SearchingStatusText(), u"ファイル検索中です");
  EXPECT_EQ(ListedStatusText(3), u"ファイル検索しました（ファイル数：3）");
  EXPECT_EQ(FileColumnCaptions()[ColDateTime], u"更新日時");
}

TEST(FileListing, RealFiguresShowTheirVersion) {
  VELTRANO_REQUIRE_CORPUS();
  const auto rows = ListFileRows(FromUtf8(veltrano::testkit::CorpusDir()), 3);
  ASSERT_TRUE(rows.has_value());
  const std::pair<Text, Text> expected[] = {
      {u"jdo.jws", u"351"}, {u"ほぞ下.jws", u"600"}, {u"S12.jws", u"700"}, {u"24-1800.jws", u"700"}};
  for (const auto& [name, version] : expected) {
    const TFileRow* row = Find(*rows, name);
    ASSERT_NE(row, nullptr) << ToUtf8(name);
    EXPECT_EQ(row->Version, version) << ToUtf8(name);
    EXPECT_EQ(row->Memo, u"") << ToUtf8(name);
  }
  const TFileRow* big = Find(*rows, u"24-1800.jws");
  EXPECT_EQ(big->Size, u"84053");
}

TEST(FileListing, RealDrawingIsProbedUnderEveryJwwExtension) {
  VELTRANO_REQUIRE_CORPUS();
  TTempDir dir;
  const TBytes bytes = veltrano::testkit::ReadFileBytes(veltrano::testkit::CorpusFile("sample.jww"));
  for (const char* name : {"A.JWW", "B.jw$", "C.bk10", "D.bak", "E.txt"}) WriteFileBytes(dir.NativeFile(name), bytes);
  const auto rows = ListFileRows(dir.Path(), 0);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 5u);
  for (const Text name : {u"A.JWW", u"B.jw$", u"C.bk10", u"D.bak"}) {
    EXPECT_EQ(Find(*rows, name)->Version, u"700") << ToUtf8(name);
    EXPECT_EQ(Find(*rows, name)->Memo, u"") << ToUtf8(name);
  }
  EXPECT_EQ(Find(*rows, u"A.JWW")->Type, u".jww");
  EXPECT_EQ(Find(*rows, u"E.txt")->Version, u"");  // any other extension is not probed
}
