// Faults part way through a batch. Whatever happens, no drawing name holds a partial file, no
// temporary file is left behind, every source keeps its bytes, every file that was replaced
// survives as ".BAK", and every failure is reported. (A full disk, a destination made
// read-only and an unreadable source, which need the POSIX system, are in
// BatchFaultPosixTest.cpp.)
#include <gtest/gtest.h>

#include "BatchFaultFixture.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::testkit;
using namespace veltrano::batchtest;

// While the first file is converted, the second source is deleted: it fails with a reason,
// the others are converted.
TEST_F(BatchFault, SourceDeletedPartWay) {
  AddTheUsualFour();
  const std::string second = Ref("b.jww");
  window.onFileStart = [&](int k) {
    if (k == 0) {
      EXPECT_TRUE(RemoveFile(FromUtf8(second)));
    }
  };
  const TBatchReport report = Run();
  ExpectSoundAftermath(report, {"b.jww"});
  EXPECT_FALSE(NativeExists(second));
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[1].Outcome, TFileOutcome::Failed);
  EXPECT_EQ(report.Files[2].Outcome, TFileOutcome::Converted);
  EXPECT_EQ(report.Files[3].Outcome, TFileOutcome::Converted);
  // The system's own words for a missing file.
  const Text missing = platform::IsWindows() ? platform::CheckReadable(FromUtf8(second)).SystemError
                                             : Text(u"No such file or directory");
  EXPECT_EQ(ReasonText(report.Files[1].Reason), u"ファイルを開けませんでした。（" + missing + u"）");
}
