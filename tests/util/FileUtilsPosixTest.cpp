// File helpers where the test needs the POSIX system itself: times set to the second,
// permissions, and names that are not UTF-8.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "TestKit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;

namespace {
void Touch(const std::string& path, std::size_t size = 0) {
  veltrano::testkit::WriteFileBytes(path, TBytes(size, 0x41));
}
}  // namespace

TEST(Listing, ManyFilesAndLocalDateTime) {
  TTempDir tmp;
  for (int i = 0; i < 250; ++i) Touch(tmp.NativeFile("f" + std::to_string(i) + ".jww"));
  // ListFolderFiles puts its result in the shared FileList, while ListFolder further down returns
  // a vector of its own.
  ListFolderFiles(tmp.Path(), u"*.jww");
  EXPECT_EQ(FileList.size(), 250u);

  // 2024-03-09 07:05:30 local time.
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 9;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 30;
  // A negative value lets mktime work out whether daylight saving applies; a fixed 0 or 1 could
  // move the hour.
  when.tm_isdst = -1;
  const std::time_t t = std::mktime(&when);
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, tmp.NativeFile("f7.jww").c_str(), times, 0), 0);
  // With no wildcard in the mask, f70.jww and f170.jww stay out, and the upper case still finds
  // f7.jww.
  const auto files = ListFolder(tmp.Path(), u"F7.JWW");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].date, u"2024/03/09");
  EXPECT_EQ(files[0].time, u"07:05:30");
}

TEST(Copy, KeepsTimesAndReplacesTheDestination) {
  TTempDir tmp;
  const std::string src = tmp.NativeFile("src.jww");
  veltrano::testkit::WriteFileBytes(src, TBytes(100000, 0x5A));
  // utimensat takes the access time first and the write time second. The two differ, so a copy
  // that swapped them or set both alike would fail below.
  const struct timespec times[2] = {{1600000000, 0}, {1500000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  Touch(tmp.NativeFile("dst.BAK"), 3);
  ASSERT_TRUE(CopyFileKeepTimes(tmp.File(u"src.jww"), tmp.File(u"dst.BAK")));
  struct stat st;  // before reading it, which may move the access time
  ASSERT_EQ(::stat(tmp.NativeFile("dst.BAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
  EXPECT_EQ(veltrano::testkit::ReadFileBytes(tmp.NativeFile("dst.BAK")), TBytes(100000, 0x5A));
  EXPECT_EQ(tmp.Entries(), (std::vector<std::string>{"dst.BAK", "src.jww"}));  // no temporary left
}

TEST(Copy, ReadOnlyDestinationFolderFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders anyway";
  TTempDir tmp;
  Touch(tmp.NativeFile("src.jww"), 10);
  ::mkdir(tmp.NativeFile("ro").c_str(), 0555);
  // Mode 0555 lets the folder be entered and listed but not written to, so no file can be created
  // in it.
  EXPECT_FALSE(CopyFileKeepTimes(tmp.File(u"src.jww"), tmp.File(u"ro/x.BAK")));
}

TEST(NativeNames, NamesThatAreNotUtf8ListAndOpenAsTheSameFile) {
  // Some of these are valid UTF-8, others hold stray bytes, a sequence cut short or an encoded
  // surrogate. Each must come back byte for byte from Text, or a listed name would no longer open
  // its file.
  const std::string cases[] = {"\x83\x65\x83\x58\x83\x67.jwc", "a\xff\xfe.jww", "\xe3\x81", "ok-\xe5\xa3\x81.jww",
                               "\xed\xa0\x80", "\xf0\x9f\x8f\xa0.jww"};
  for (const auto& native : cases) EXPECT_EQ(NativePath(PathFromNative(native)), native);
  TTempDir tmp;
  Touch(tmp.NativeFile(cases[0]), 11);
  const auto files = ListFolder(tmp.Path(), u"*.jwc");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(IsFile(JoinPath(tmp.Path(), files[0].name)));
  EXPECT_EQ(files[0].size, 11);
  EXPECT_TRUE(CopyFileKeepTimes(JoinPath(tmp.Path(), files[0].name), tmp.File(u"copy.jwc")));
}
