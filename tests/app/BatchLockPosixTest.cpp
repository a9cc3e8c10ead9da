// The destination's lock and its files between processes, where the test needs the POSIX
// system itself: a symbolic link as a source, a lock left by a process that has ended, and
// two processes that convert into one folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BatchConvertFixture.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::testkit;
using namespace veltrano::batchtest;

namespace {

// The id of a process of this computer that has ended (and been waited for).
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::string LockOf(pid_t pid, const Text& computer) {
  return std::to_string(pid) + "\n" + ToUtf8(computer) + "\n";
}

}  // namespace

// A source that is a symbolic link to the file it would replace: refused, the file and the
// link stay, and no backup is made.
TEST_F(Batch, ASourceLinkedToItsDestinationIsRefused) {
  WriteFileBytes(Dest("a.jww"), SmallDrawing(600));
  ASSERT_EQ(::symlink(Dest("a.jww").c_str(), Ref("a.jww").c_str()), 0);
  const TBatchReport report = Run({u"a.jww"});
  EXPECT_EQ(report.Files[0].Reason.Kind, TFailKind::SameFile);
  EXPECT_EQ(report.Converted, 0);
  EXPECT_EQ(ReadFileBytes(Dest("a.jww")), SmallDrawing(600));
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"a.jww"});
  EXPECT_EQ(FolderEntries(root.NativeFile("ref")), std::vector<std::string>{"a.jww"});
}

TEST(PlatformProcess, ALiveAndAnEndedProcess) {
  EXPECT_TRUE(platform::ProcessIsRunning(platform::CurrentProcessId()));
  EXPECT_TRUE(platform::ProcessIsRunning(1)) << "another user's process is running too";
  EXPECT_FALSE(platform::ProcessIsRunning(EndedProcess()));
  EXPECT_FALSE(platform::ProcessIsRunning(0));
  EXPECT_FALSE(platform::ProcessIsRunning(-5));
}

// A lock whose process has ended on this computer is taken over; the batch runs and removes it.
TEST_F(Batch, ALockLeftByAnEndedProcessIsTakenOver) {
  Source("a.jww", SmallDrawing(600));
  const std::string lock = LockOf(EndedProcess(), platform::ComputerName());
  WriteFileBytes(Dest(".veltrano.lock"), TBytes(lock.begin(), lock.end()));
  const TBatchReport report = Run({u"a.jww"});
  EXPECT_FALSE(report.Refused);
  EXPECT_EQ(report.Converted, 1);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"a.jww"});
}

// Two processes: while a child holds the destination (as a running batch does), the batch of
// this process is refused and writes nothing; once the child has ended without releasing
// it (killed), its lock is taken over.
TEST_F(Batch, ABatchOfAnotherProcessHoldsTheDestination) {
  Source("a.jww", SmallDrawing(600));
  WriteFileBytes(Dest("a.jww"), SmallDrawing(700));
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TDestinationLock held(DestFolder());
    const char ready = held.HeldByOther() ? 'n' : 'y';
    (void)!::write(fromChild[1], &ready, 1);
    char go = 0;
    (void)!::read(toChild[0], &go, 1);
    ::_exit(0);  // without the destructor: as a killed batch leaves it
  }
  char ready = 0;
  ASSERT_EQ(::read(fromChild[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  const TBatchReport refused = Run({u"a.jww"});
  EXPECT_TRUE(refused.Refused);
  EXPECT_EQ(refused.LockedBy, u"プロセス " + FromUtf8(std::to_string(child)) + u"、コンピュータ " + platform::ComputerName());
  EXPECT_EQ(ReadFileBytes(Dest("a.jww")), SmallDrawing(700));
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), (std::vector<std::string>{".veltrano.lock", "a.jww"}));

  const char go = 'x';
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
  const TBatchReport later = Run({u"a.jww"});
  EXPECT_FALSE(later.Refused);
  EXPECT_EQ(later.Converted, 1);
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), (std::vector<std::string>{"a.BAK", "a.jww"}));
}
