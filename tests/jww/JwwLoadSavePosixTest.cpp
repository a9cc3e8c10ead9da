// Saving whole drawings where the test needs the POSIX system itself: a disk that fills up
// (a file-size limit) and a folder nobody may write into (file modes).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

TEST(JwwLoadSavePosix, FailedSavesLeaveNoFileAndTheDocumentUnchanged) {
  TTempDir tmp;
  WriteFileBytes(tmp.NativeFile("in.jww"), SmallDrawing(700));
  TJwwData doc;
  ASSERT_TRUE(doc.FileIn(tmp.File(u"in.jww")));
  ASSERT_TRUE(doc.FileOut(tmp.File(u"whole.jww"), 700));
  const TBytes before = ReadFileBytes(tmp.NativeFile("whole.jww"));
  ASSERT_TRUE(RemoveFile(tmp.File(u"whole.jww")));
  const std::vector<std::string> onlyInput{"in.jww"};

  // A disk that fills up at many points of the file: no partial file under any name.
  const std::size_t limits[] = {0, 1, 100, 4000, 6000, before.size() - 1};
  for (const std::size_t limit : limits) {
    SCOPED_TRACE(limit);
    bool saved = true, limited = false;
    {
      TFileSizeLimit full(limit);
      limited = full.Active();
      saved = doc.FileOut(tmp.File(u"out.jww"), 700);
    }
    ASSERT_TRUE(limited);
    EXPECT_FALSE(saved);
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    EXPECT_EQ(tmp.Entries(), onlyInput);
  }
  ASSERT_TRUE(doc.FileOut(tmp.File(u"out.jww"), 700));
  EXPECT_SAME_BYTES(ReadFileBytes(tmp.NativeFile("out.jww")), before);

  // An existing drawing of that name stays as it was when the save fails.
  WriteFileBytes(tmp.NativeFile("old.jww"), {1, 2, 3});
  bool saved = true;
  {
    TFileSizeLimit full(50);
    saved = doc.FileOut(tmp.File(u"old.jww"), 700);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(tmp.NativeFile("old.jww")), (TBytes{1, 2, 3}));

  // A folder nobody may write into.
  ::mkdir(tmp.NativeFile("ro").c_str(), 0555);
  ::chmod(tmp.Native().c_str(), 0755);
  const auto written = AsUnprivilegedUser([&] { return doc.FileOut(tmp.File(u"ro/out.jww"), 700); });
  if (!written) GTEST_SKIP() << "could not run as an unprivileged user";
  EXPECT_FALSE(*written);
  EXPECT_FALSE(NativeExists(tmp.NativeFile("ro/out.jww")));
}
