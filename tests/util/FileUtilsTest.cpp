/*
 * Exercises the path, folder, listing, copy, atomic write and bounded read functions against real
 * files. Each test that needs the disk starts from its own temporary folder, plants files by their
 * native names, calls the function under test with the Text path, then checks both the result and
 * what is left in the folder. Behaviour that differs between systems is chosen at run time by
 * asking the platform or the file-size limit, so one source serves them all. The listing functions
 * differ in where results go: ListFolderFiles fills the shared FileList, while ListFolder returns
 * its own list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "TestKit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;

namespace {
// The content is a filler byte, since callers look only at names and sizes; the default size makes
// an empty file.
void Touch(const std::string& path, std::size_t size = 0) {
  veltrano::testkit::WriteFileBytes(path, TBytes(size, 0x41));
}
// Sorted so that the checks do not depend on the order in which the system lists a folder. The
// order is by code unit, which puts "." before capitals and capitals before small letters: .c.jww,
// B.JWW, a.jww.
std::vector<Text> Names(const std::vector<TFileField>& files) {
  std::vector<Text> names;
  for (const auto& f : files) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(Paths, TakeApartAtTheSystemsSeparators) {
  struct Case {
    Text path, name, ext, bak;
  };
  // A lone final dot counts as an extension, but a dot in a folder name does not: x.y/a has none,
  // so .BAK is appended instead of replacing ".y/a".
  const Case common[] = {
      {u"/home/u/A.JWW", u"A.JWW", u".jww", u"/home/u/A.BAK"},
      {u"a.", u"a.", u".", u"a.BAK"},
      {u"a", u"a", u"", u"a.BAK"},
      {u"x.y/a", u"a", u"", u"x.y/a.BAK"},
      {u"dir/", u"", u"", u"dir/.BAK"},
      {u"*.jw?", u"*.jw?", u".jw?", u"*.BAK"},
  };
  // A backslash separates folders on Windows only; elsewhere it is part of the name, so
  // a\b.jww is one file that must never be taken for b.jww.
  const Case windows[] = {
      {u"D:\\w\\a.jww", u"a.jww", u".jww", u"D:\\w\\a.BAK"},
      {u"x.y\\a", u"a", u"", u"x.y\\a.BAK"},
      {u"a\\b.jww", u"b.jww", u".jww", u"a\\b.BAK"},
  };
  // With no separator in x.y\a, its last dot is the one after x. The extension is therefore
  // ".y\a", and changing it leaves x.BAK.
  const Case posix[] = {
      {u"D:\\w\\a.jww", u"D:\\w\\a.jww", u".jww", u"D:\\w\\a.BAK"},
      {u"x.y\\a", u"x.y\\a", u".y\\a", u"x.BAK"},
      {u"d/a\\b.jww", u"a\\b.jww", u".jww", u"d/a\\b.BAK"},
  };
  const bool backslashSeparates = platform::IsPathSeparator(u'\\');
  std::vector<Case> cases(std::begin(common), std::end(common));
  if (backslashSeparates)
    cases.insert(cases.end(), std::begin(windows), std::end(windows));
  else
    cases.insert(cases.end(), std::begin(posix), std::end(posix));
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << ToUtf8(c.path);
    EXPECT_EQ(LowerExtOf(c.path), c.ext) << ToUtf8(c.path);
    EXPECT_EQ(ChangeExtOf(c.path, u".BAK"), c.bak) << ToUtf8(c.path);
  }
  // The folder part keeps its closing separator, and a bare name has an empty folder.
  EXPECT_EQ(FolderOf(u"a\\b.jww"), backslashSeparates ? u"a\\" : u"");
  // The length is given because a literal without it would end at the NUL and leave just "a".
  const Text withNul(u"a\0b.jww", 7);
  EXPECT_EQ(FileNameOf(withNul), u"");
  EXPECT_EQ(ChangeExtOf(withNul, u".BAK"), u"");
  // An empty extension is a valid answer, as for "a" above, so this function throws where the
  // other two return an empty text.
  EXPECT_THROW(LowerExtOf(withNul), std::invalid_argument);
  // JoinPath adds the system's separator only where the folder lacks one; a closing slash already
  // there is kept as it is.
  const Text sep(1, platform::PreferredSeparator());
  EXPECT_EQ(JoinPath(u"/a/b", u"c.jww"), u"/a/b" + sep + u"c.jww");
  EXPECT_EQ(JoinPath(u"/a/b/", u"c.jww"), u"/a/b/c.jww");
  EXPECT_EQ(FolderOf(u"/a/b/c.jww"), u"/a/b/");
}

TEST(Folders, MakeRemoveAndTest) {
  TTempDir tmp;
  // None of the three levels exists yet, so one call has to create the parents too.
  const Text deep = tmp.File(u"x/\u56F3\u9762/z");
  EXPECT_TRUE(MakeFolder(deep));
  EXPECT_TRUE(IsFolder(deep));
  EXPECT_FALSE(IsFile(deep));
  EXPECT_TRUE(MakeFolder(deep));  // existing folder is fine
  // The same folder name in UTF-8 bytes. IsFile below finds the file only if both spellings reach
  // the same folder.
  Touch(tmp.NativeFile("x/\xE5\x9B\xB3\xE9\x9D\xA2/z/f.jww"));
  const Text file = deep + u"/f.jww";
  EXPECT_TRUE(IsFile(file));
  EXPECT_FALSE(IsFolder(file));
  EXPECT_FALSE(RemoveFolder(deep));  // not empty: folder and file stay
  EXPECT_TRUE(IsFile(file));
  EXPECT_TRUE(RemoveFile(file));
  // Removing what is no longer there reports failure, for files and folders alike.
  EXPECT_FALSE(RemoveFile(file));
  EXPECT_TRUE(RemoveFolder(deep));
  EXPECT_FALSE(RemoveFolder(deep));
  Touch(tmp.NativeFile("plain"));
  // A plain file stands where the parent folder would have to be.
  EXPECT_FALSE(MakeFolder(tmp.File(u"plain/sub")));
  EXPECT_FALSE(MakeFolder(u""));
}

TEST(Listing, MatchesMasksCaseInsensitivelyAndSkipsFolders) {
  TTempDir tmp;
  Touch(tmp.NativeFile("a.jww"), 3);
  Touch(tmp.NativeFile("B.JWW"), 5);
  Touch(tmp.NativeFile(".c.jww"));  // hidden files are listed
  Touch(tmp.NativeFile("d.jwc"));
  Touch(tmp.NativeFile("e.jwwx"));
  Touch(tmp.NativeFile("f.jw"));
  ASSERT_TRUE(MakeFolder(tmp.File(u"sub.jww")));  // folder of a matching name: skipped
  ListFolderFiles(tmp.Path(), u"*.jww");
  // The mask must cover the whole name: e.jwwx has a letter too many and f.jw one too few.
  EXPECT_EQ(Names(FileList), (std::vector<Text>{u".c.jww", u"B.JWW", u"a.jww"}));
  for (const auto& f : FileList) {
    EXPECT_FALSE(f.dirf);
    if (f.name == u"B.JWW") { EXPECT_EQ(f.size, 5); }
  }
  // "?" needs exactly one character, so d.jwc joins the list while f.jw still stays out.
  EXPECT_EQ(Names(ListFolder(tmp.Path(), u"*.jw?")), (std::vector<Text>{u".c.jww", u"B.JWW", u"a.jww", u"d.jwc"}));
  EXPECT_EQ(ListFolder(tmp.Path(), u"*").size(), 6u);
  ClearFileList();
  EXPECT_TRUE(FileList.empty());
  // A missing folder gives an empty list, not an exception.
  ListFolderFiles(tmp.File(u"missing/"), u"*");
  EXPECT_TRUE(FileList.empty());
}

TEST(Listing, SizeKeepsLow32Bits) {
  TTempDir tmp;
  const std::string big = tmp.NativeFile("big.jww");
  // The file must exist before it can be resized. Its length becomes 4294967301, whose low 32 bits
  // are 5.
  Touch(big);
  // A sparse file: takes no disk space.
  std::filesystem::resize_file(platform::FsPath(tmp.File(u"big.jww")), (1ULL << 32) + 5);
  const auto files = ListFolder(tmp.Path(), u"*.jww");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size, 5);
}

// A "*" that first matched too little takes more on a later mismatch.
TEST(Listing, MasksTakeMoreForAStarOnALaterMismatch) {
  TTempDir tmp;
  for (const char* name : {"aXbYbZc", "abc", "AXB", "acbd"}) Touch(tmp.NativeFile(name));
  // In aXbYbZc the second star first takes nothing, then grows over "YbZ" until the c fits. acbd
  // fails because no c follows its b.
  EXPECT_EQ(Names(ListFolder(tmp.Path(), u"a*b*c")), (std::vector<Text>{u"aXbYbZc", u"abc"}));
  // The mask must end with the name: abc has a c left over after its only b.
  EXPECT_EQ(Names(ListFolder(tmp.Path(), u"a*b")), (std::vector<Text>{u"AXB"}));
}

TEST(Copy, FailuresLeaveTheOldDestinationAndNoTemporary) {
  TTempDir tmp;
  Touch(tmp.NativeFile("old.BAK"), 7);
  EXPECT_FALSE(CopyFileKeepTimes(tmp.File(u"missing.jww"), tmp.File(u"old.BAK")));
  EXPECT_EQ(veltrano::testkit::ReadFileBytes(tmp.NativeFile("old.BAK")).size(), 7u);

  Touch(tmp.NativeFile("src.jww"), 10000);
  // Starts as true, so the check below passes only if the copy really returned false.
  bool copied = true, limited = false;
  {
    // The limit lasts for this block only, so the checks afterwards run without it.
    veltrano::testkit::TFileSizeLimit full(100);
    limited = full.Active();
    if (limited) copied = CopyFileKeepTimes(tmp.File(u"src.jww"), tmp.File(u"old.BAK"));
  }
  if (limited) {  // Windows cannot fill the disk for one process: there it is not tried
    EXPECT_FALSE(copied);
    EXPECT_EQ(veltrano::testkit::ReadFileBytes(tmp.NativeFile("old.BAK")).size(), 7u);
    EXPECT_EQ(tmp.Entries(), (std::vector<std::string>{"old.BAK", "src.jww"}));
  }

  // Missing destination folders are not created.
  EXPECT_FALSE(CopyFileKeepTimes(tmp.File(u"src.jww"), tmp.File(u"no/such/folder/x.BAK")));
}


// The settings, names, rules, report and picture files are all written this way.
TEST(AtomicWrite, ReplacesTheWholeFileOrLeavesItAsItWas) {
  TTempDir tmp;
  Touch(tmp.NativeFile("a.txt"), 5000);
  ASSERT_TRUE(WriteFileAtomically(tmp.File(u"a.txt"), "short"));
  EXPECT_EQ(veltrano::testkit::ReadFileBytes(tmp.NativeFile("a.txt")), (TBytes{'s', 'h', 'o', 'r', 't'}));  // no old tail
  // Empty content is a success that makes an empty file, not a failure.
  ASSERT_TRUE(WriteFileAtomically(tmp.File(u"empty.txt"), ""));
  EXPECT_TRUE(veltrano::testkit::ReadFileBytes(tmp.NativeFile("empty.txt")).empty());
  EXPECT_EQ(tmp.Entries(), (std::vector<std::string>{"a.txt", "empty.txt"}));  // no temporary left

  bool written = true, limited = false;
  {
    veltrano::testkit::TFileSizeLimit full(100);
    limited = full.Active();
    if (limited) written = WriteFileAtomically(tmp.File(u"a.txt"), std::string(10000, 'x'));
  }
  if (limited) {  // Windows cannot fill the disk for one process: there it is not tried
    EXPECT_FALSE(written);
    // Five bytes are the "short" written above, not part of the 10000.
    EXPECT_EQ(veltrano::testkit::ReadFileBytes(tmp.NativeFile("a.txt")).size(), 5u);
  }
  ASSERT_TRUE(veltrano::testkit::MakeFolderAt(tmp.NativeFile("dir")));
  EXPECT_FALSE(WriteFileAtomically(tmp.File(u"dir"), "x"));  // a folder is never replaced
  EXPECT_TRUE(IsFolder(tmp.File(u"dir")));
  EXPECT_FALSE(WriteFileAtomically(tmp.File(u"no/such/x.txt"), "x"));
  EXPECT_EQ(tmp.Entries(), (std::vector<std::string>{"a.txt", "dir", "empty.txt"}));
}

TEST(SmallRead, TakesAtMostTheLimitAndSaysWhetherMoreFollowed) {
  TTempDir tmp;
  struct Case {
    std::size_t size, limit;
    TFileRead result;
  };
  // Sizes around the limit and across the reading blocks of 64 KiB.
  const Case cases[] = {{0, 10, TFileRead::Whole},          {10, 10, TFileRead::Whole},
                        {11, 10, TFileRead::Cut},           {5, 0, TFileRead::Cut},
                        {200000, 70000, TFileRead::Cut},    {200000, 200000, TFileRead::Whole},
                        {65536, 65536, TFileRead::Whole},   {65537, 65536, TFileRead::Cut}};
  // The limit alone does not decide the result: 65536 bytes at limit 65536 are Whole, one byte
  // more is Cut. With limit 0 a file of 5 bytes is Cut and the text empty.
  for (const Case& c : cases) {
    TBytes bytes(c.size);
    // 65536 is not a multiple of 26, so the letters are out of step from one block to the next and
    // a repeated or misplaced block would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
    veltrano::testkit::WriteFileBytes(tmp.NativeFile("f.txt"), bytes);
    // Old text must be replaced, not appended to; a failed read empties it as well.
    std::string text = "old";
    EXPECT_EQ(ReadFileUpTo(tmp.File(u"f.txt"), c.limit, text), c.result) << c.size << " " << c.limit;
    bytes.resize(std::min(c.size, c.limit));
    EXPECT_EQ(text, std::string(bytes.begin(), bytes.end())) << c.size << " " << c.limit;
  }
  std::string text = "old";
  EXPECT_EQ(ReadFileUpTo(tmp.File(u"missing.txt"), 10, text), TFileRead::Failed);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(ReadFileUpTo(tmp.Path(), 10, text), TFileRead::Failed);  // a folder
}

// The copy has the source's write time, and its creation time where the system keeps one
// that can be set (Windows); an older destination is replaced. Kanji names work.
TEST(Copy, KeepsTheTimesTheSystemCanSet) {
  TTempDir tmp;
  const Text src = tmp.File(u"\u56F3\u9762.jww");
  const Text bak = tmp.File(u"\u56F3\u9762.BAK");
  veltrano::testkit::WriteFileBytes(NativePath(src), TBytes(5000, 0x5A));
  const auto fsSrc = platform::FsPath(src);
  // Moved 400 days back, so that a copy merely stamped with the current time cannot pass for one
  // that kept the source's.
  std::filesystem::last_write_time(fsSrc, std::filesystem::last_write_time(fsSrc) - std::chrono::hours(24 * 400));
  // Three bytes against the source's 5000, so the size check below shows that the old destination
  // was replaced.
  veltrano::testkit::WriteFileBytes(NativePath(bak), TBytes(3, 1));
  ASSERT_TRUE(CopyFileKeepTimes(src, bak));
  const platform::TFileInfo from = platform::QueryFileInfo(src), to = platform::QueryFileInfo(bak);
  EXPECT_EQ(to.Size, 5000u);
  EXPECT_EQ(to.Times.Write, from.Times.Write);
  if (platform::IsWindows()) {
    EXPECT_EQ(to.Times.Creation, from.Times.Creation);
  }
  EXPECT_EQ(tmp.Entries().size(), 2u);  // no temporary left
}
