// The batch where the test needs the POSIX system itself: a link to the reference folder,
// and a disk that fills up (a file-size limit).
#include <gtest/gtest.h>
#include <unistd.h>

#include "BatchConvertFixture.h"
#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;
using namespace veltrano::batchtest;

// A link to the reference folder is the reference folder: refused, nothing done.
TEST_F(Batch, RefusesALinkToTheReferenceFolder) {
  Source("a.jww", SmallDrawing(600));
  ASSERT_EQ(::symlink(Ref("").c_str(), root.NativeFile("link").c_str()), 0);
  std::vector<TBatchItem> items{{JoinPath(RefFolder(), u"a.jww"), u"a.jww"}};
  const TBatchReport report = ConvertBatch(window, settings, root.File(u"work"), {RefFolder()}, root.File(u"link"), items);
  EXPECT_TRUE(report.Refused);
  EXPECT_EQ(window.messages, std::vector<Text>{u"保存先フォルダは参照フォルダと同じにしないで下さい。"});
  EXPECT_EQ(window.focused, 1);
  EXPECT_TRUE(window.statuses.empty());
  EXPECT_EQ(root.Entries(), (std::vector<std::string>{"dest", "link", "ref", "work"}));
  EXPECT_EQ(ReadFileBytes(Ref("a.jww")), SmallDrawing(600));
}

TEST_F(Batch, AFailedWriteLeavesNoFileAndIsReported) {
  Source("a.jww", SmallDrawing(600));
  Source("c.jwc", SmallJwc().Build());
  TBatchReport report;
  {
    TFileSizeLimit full(100);
    ASSERT_TRUE(full.Active());
    report = Run({u"a.jww", u"c.jwc"});
  }
  EXPECT_EQ(report.Converted, 0);
  EXPECT_EQ(report.FailedCount(), 2);
  EXPECT_EQ(root.Entries(), (std::vector<std::string>{"dest", "ref", "work"}));
  EXPECT_TRUE(ListFolder(DestFolder(), u"*").empty());  // no drawing, no temporary file
  EXPECT_EQ(ReadFileBytes(Ref("a.jww")), SmallDrawing(600));
}
