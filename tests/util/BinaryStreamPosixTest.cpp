// Streams where the test needs the POSIX system itself: a disk that fills up (a file-size
// limit), pipes and devices.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestKit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;

namespace {

TBytes Sequence(std::size_t n) {
  TBytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// Both ways of writing, as in BinaryStreamTest.cpp.
class AtomicFileOnAFullDisk : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { TAtomicFileSink::NamedTemporaryForTesting = GetParam(); }
  void TearDown() override { TAtomicFileSink::NamedTemporaryForTesting = false; }
};

INSTANTIATE_TEST_SUITE_P(Ways, AtomicFileOnAFullDisk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedTemporary" : "UnnamedFile"; });

}  // namespace

// A disk that fills up while the file is written: the write fails, and the sink destroyed
// without Commit leaves the earlier file as it was and no temporary file.
TEST_P(AtomicFileOnAFullDisk, FailsTheWriteAndLeavesNothing) {
  TTempDir tmp;
  testkit::WriteFileBytes(tmp.NativeFile("old.jww"), {7, 7, 7});
  for (const char* name : {"n.jww", "old.jww"}) {
    SCOPED_TRACE(name);
    bool threw = false, limited = false;
    {
      TAtomicFileSink sink(tmp.File(FromUtf8(name)));
      TBinaryWriter out(sink, 64);
      testkit::TFileSizeLimit full(100);
      limited = full.Active();
      try {
        out.WriteBytes(Sequence(300));
        out.Flush();
      } catch (const EInOutError& e) {
        threw = std::string(e.what()) == "File I/O Error";
      }
    }
    ASSERT_TRUE(limited);
    EXPECT_TRUE(threw);
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"old.jww"});
    EXPECT_EQ(testkit::ReadFileBytes(tmp.NativeFile("old.jww")), (TBytes{7, 7, 7}));
  }
  EXPECT_THROW(TAtomicFileSink(tmp.File(u"missing/n.jww")), EInOutError);
}

TEST(BinaryReader, PipesAndDevicesAreRefusedWithoutWaiting) {
  TTempDir tmp;
  ASSERT_EQ(::mkfifo(tmp.NativeFile("pipe.jww").c_str(), 0600), 0);
  // Opening a pipe that has no writer would block; it must fail at once instead.
  EXPECT_THROW(TFileSource(tmp.File(u"pipe.jww")), EInOutError);
  EXPECT_THROW(TFileSource(u"/dev/zero"), EInOutError);  // endless: never a drawing
  EXPECT_FALSE(CopyFileKeepTimes(tmp.File(u"pipe.jww"), tmp.File(u"pipe.BAK")));
  EXPECT_FALSE(testkit::NativeExists(tmp.NativeFile("pipe.BAK")));
}
