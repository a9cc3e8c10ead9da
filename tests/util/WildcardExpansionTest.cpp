// The expansion of "*" and "?" in a file argument, which on Windows the program does itself:
// each match keeps the argument's drive and folder part exactly as typed, so that it names
// the file the pattern found, whatever the current folder of each drive is.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

namespace {

// The current folder, restored at the end of the test.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~TCurrentFolder() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

std::string Shown(const std::vector<Text>& texts) {
  std::string out;
  for (const Text& t : texts) out += "[" + ToUtf8(t) + "] ";
  return out;
}

TEST(WildcardExpansion, KeepsTheDriveAndTheFolderPartAsTyped) {
  if (!platform::IsWindows()) GTEST_SKIP() << "a POSIX shell expands wildcards before the program starts";
  TTempDir dir;
  ASSERT_TRUE(testkit::MakeFolderAt(dir.NativeFile("sub")));
  for (const char* name : {"a.jww", "B.JWW", "c.txt", "sub/d.jww", "sub/E.Jww"}) WriteFileBytes(dir.NativeFile(name), TBytes{1});
  const Text folder = dir.Path();
  ASSERT_TRUE(folder.size() > 2 && folder[1] == u':') << ToUtf8(folder) << ": a folder on a drive";
  const Text drive = folder.substr(0, 2);  // "C:" under Wine, whose drive_c holds the temporary folders
  // "C:name" is relative to the current folder of drive C:, the process's own while it is on C:.
  const TCurrentFolder here(platform::FsPath(folder));

  struct TCase {
    Text Argument;
    std::vector<Text> Files;
  };
  const TCase cases[] = {
      {drive + u"*.jww", {drive + u"a.jww", drive + u"B.JWW"}},
      {drive + u"sub\\*.jww", {drive + u"sub\\d.jww", drive + u"sub\\E.Jww"}},
      {drive + u"?.txt", {drive + u"c.txt"}},
      {u".\\*.JWW", {u".\\a.jww", u".\\B.JWW"}},
      {u"sub/*.JWW", {u"sub/d.jww", u"sub/E.Jww"}},
      {u"*.jww", {u"a.jww", u"B.JWW"}},
      {folder + u"*.jww", {folder + u"a.jww", folder + u"B.JWW"}},
      // No match, and a share that is not there: the argument stays as typed.
      {drive + u"*.none", {drive + u"*.none"}},
      {u"\\\\server\\share\\*.jww", {u"\\\\server\\share\\*.jww"}},
      {drive + u"a.jww", {drive + u"a.jww"}},  // nothing to expand
  };
  for (const TCase& c : cases) {
    const std::vector<Text> files = platform::ExpandFileArgument(c.Argument);
    EXPECT_EQ(files, c.Files) << ToUtf8(c.Argument) << " gave " << Shown(files);
    if (c.Argument.find_first_of(u"*?") == Text::npos || files.front() == c.Argument) continue;
    // Each match names the file that was found, read from the current folder of its drive.
    for (const Text& file : files) EXPECT_TRUE(IsFile(file)) << ToUtf8(file);
  }
}

}  // namespace
