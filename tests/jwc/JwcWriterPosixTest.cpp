// Writing JWC drawings where the test needs the POSIX system itself: a disk that fills up
// (a file-size limit) and a folder nobody may write into (file modes).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "jwc/JwcUnit.h"

namespace veltrano {
namespace {

class JwcWriterPosix : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::WriteFileBytes(dir.NativeFile("src.jwc"), testkit::JwcDrawingOfEveryKind().Build());
    ASSERT_TRUE(jwc.FileIn(dir.File(u"src.jwc"))) << jwc.LastError();
  }
  testkit::TTempDir dir;
  TJwcData jwc;
};

// The disk fills up at points of the file: the save says so, and nothing is left under any name.
TEST_F(JwcWriterPosix, FailedWritesLeaveNoFileBehind) {
  TMemorySink whole;
  ASSERT_TRUE(jwc.FileOut(whole));
  const std::size_t size = whole.bytes.size();
  testkit::TTempDir target;
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{800}, std::size_t{4000},
                              std::size_t{4800}, size - 1}) {
    SCOPED_TRACE(n);
    bool saved = true, limited = false;
    {
      testkit::TFileSizeLimit full(n);
      limited = full.Active();
      saved = jwc.FileOut(target.File(u"out.jwc"));
    }
    ASSERT_TRUE(limited);
    EXPECT_FALSE(saved);
    EXPECT_EQ(jwc.LastError(), "File I/O Error");
    EXPECT_TRUE(target.Entries().empty());
  }
  ASSERT_TRUE(jwc.FileOut(target.File(u"whole.jwc")));
  EXPECT_SAME_BYTES(testkit::ReadFileBytes(target.NativeFile("whole.jwc")), whole.bytes);
}

TEST_F(JwcWriterPosix, FailedWriteKeepsAnExistingFile) {
  testkit::TTempDir target;
  const TBytes before{'o', 'l', 'd'};
  testkit::WriteFileBytes(target.NativeFile("out.jwc"), before);
  bool saved = true, limited = false;
  {
    testkit::TFileSizeLimit full(100);
    limited = full.Active();
    saved = jwc.FileOut(target.File(u"out.jwc"));
  }
  ASSERT_TRUE(limited);
  EXPECT_FALSE(saved);
  EXPECT_EQ(target.Entries(), std::vector<std::string>{"out.jwc"});
  EXPECT_EQ(testkit::ReadFileBytes(target.NativeFile("out.jwc")), before);
  ASSERT_TRUE(jwc.FileOut(target.File(u"out.jwc")));  // a good save replaces it
  EXPECT_EQ(testkit::ReadFileBytes(target.NativeFile("out.jwc")).size(),
            testkit::JwcDrawingOfEveryKind().Build().size());
}

TEST_F(JwcWriterPosix, ReadOnlyDestinationFolder) {
  testkit::TTempDir target;
  ASSERT_EQ(::chmod(target.Native().c_str(), 0555), 0);
  const auto written = testkit::AsUnprivilegedUser([&] { return jwc.FileOut(target.File(u"out.jwc")); });
  ::chmod(target.Native().c_str(), 0755);
  if (!written) GTEST_SKIP() << "could not run as an unprivileged user";
  EXPECT_FALSE(*written);
  EXPECT_TRUE(target.Entries().empty());
}

}  // namespace
}  // namespace veltrano
