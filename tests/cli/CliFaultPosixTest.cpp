// veltrano-cli convert when the process dies while it writes, and when the destination's
// file system is full: the drawing's name never holds a partial file, the source keeps its
// bytes, the file that was replaced survives as ".BAK", and a failure is reported.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "JwwDrawingBytes.h"
#include "CliRun.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"
#include "settings/ConvertSettings.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

// Some `lines` lines after the header, built from the file layout.
TBytes LargeDrawing(std::uint32_t lines) {
  TByteBuilder b;
  b.Bytes(BuildHeader(MakeHeaderSample(700)).bytes);
  TArchiveBytes arc(700);
  PutCount(b, lines);
  const TAttrVals att{0, 1, 2, 0, 3, 1, 0};
  for (std::uint32_t i = 0; i < lines; ++i) {
    arc.Tag(b, "CDataSen");
    PutLine(b, 700, {att, 0, 0, static_cast<double>(i), 1});
  }
  PutCount(b, 0);
  b.I32(0);
  return b.Get();
}

const std::string kOld = "the drawing this conversion replaces";

// Whether the process has a file of `folder` open for writing: the file it is writing
// there, which has no name until it is complete.
bool IsWritingIn(pid_t pid, const std::string& folder) {
  const std::string proc = "/proc/" + std::to_string(pid);
  for (const auto& fd : FolderEntries(proc + "/fd")) {
    char target[4096];
    const ssize_t n = ::readlink((proc + "/fd/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0 || std::string(target, static_cast<std::size_t>(n)).rfind(folder + "/", 0) != 0) continue;
    std::ifstream info(proc + "/fdinfo/" + fd);
    std::string key;
    unsigned flags = 0;
    while (info >> key)
      if (key == "flags:" && info >> std::oct >> flags) break;
    if ((flags & O_ACCMODE) != O_RDONLY) return true;
  }
  return false;
}

// A program folder of its own (the tool keeps its work folder beside itself), a source,
// a destination that already holds a file of the drawing's name, and a settings file.
class CliFault : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"bin", "src", "out"}) ::mkdir(dir.NativeFile(f).c_str(), 0755);
    ASSERT_TRUE(WriteSettingsFile(FromUtf8(settings), TWindowState{}, TConvertSettings{}));
    // A link, or else a copy, of the tool, so that its work folder is ours to watch.
    if (::link(VELTRANO_CLI_PATH, cli.c_str()) != 0) {
      WriteFileBytes(cli, ReadFileBytes(VELTRANO_CLI_PATH));
      ::chmod(cli.c_str(), 0755);
    }
  }

  void Prepare(const TBytes& drawing) {
    source = drawing;
    WriteFileBytes(dir.NativeFile("src/big.jww"), source);
    WriteFileBytes(out + "/big.jww", TBytes(kOld.begin(), kOld.end()));
  }

  // Starts `convert` of the drawing with a limit on the size of any file it writes.
  pid_t Start(rlim_t fileSizeLimit = RLIM_INFINITY) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (fileSizeLimit != RLIM_INFINITY) {
        const struct rlimit limit {fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      const int devnull = ::open("/dev/null", O_RDWR);
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      const std::string src = dir.NativeFile("src/big.jww");
      ::execl(cli.c_str(), cli.c_str(), "convert", "-s", settings.c_str(), "--keep-empty", "-d", out.c_str(), src.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return child;
  }

  // The state after the process ended, however it ended.
  void ExpectNothingLost(bool finished) {
    EXPECT_SAME_BYTES(ReadFileBytes(dir.NativeFile("src/big.jww")), source);
    // The backup is made once the new drawing is complete: a run that died before made none.
    if (finished || NativeExists(out + "/big.BAK")) {
      EXPECT_SAME_BYTES(ReadFileBytes(out + "/big.BAK"), TBytes(kOld.begin(), kOld.end()));
    }
    // Killed before the new drawing was in place, the old file is there; otherwise the
    // whole converted drawing, never a part of it.
    if (!finished && ReadFileBytes(out + "/big.jww") == TBytes(kOld.begin(), kOld.end())) return;
    TJwwData jww;
    EXPECT_TRUE(jww.FileIn(FromUtf8(out + "/big.jww"))) << jww.LastError();
    EXPECT_EQ(jww.EntLineN, 200000);
  }

  // What the dead process left: hidden temporaries beside the drawing, and its work folder.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> left;
    for (const auto& name : FolderEntries(out))
      if (name != "big.jww" && name != "big.BAK") left.push_back("out/" + name);
    for (const auto& name : FolderEntries(dir.NativeFile("bin")))
      if (name != "veltrano-cli") left.push_back("bin/" + name);
    return left;
  }

  TTempDir dir;
  std::string cli = dir.NativeFile("bin/veltrano-cli");
  std::string settings = dir.NativeFile("veltrano.dat");
  std::string out = dir.NativeFile("out");
  TBytes source;
};

// The process dies inside a write (the file-size limit stops it with SIGXFSZ at 1 MB of
// the 10 MB drawing), at the same point every time. A later run converts the drawing.
TEST_F(CliFault, DiesWhileWritingALargeDrawing) {
  Prepare(LargeDrawing(200000));
  const pid_t child = Start(1 << 20);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  ExpectNothingLost(false);
  const std::vector<std::string> left = Leftovers();
  RecordProperty("left_after_crash", ::testing::PrintToString(left));

  // What the dead run left is at most a hidden temporary file (on file systems without
  // unnamed files) and its lock of the destination, never a drawing's name.
  for (const auto& name : left)
    EXPECT_EQ(name.rfind("out/.~big.jww.", 0) == 0 || name.rfind("bin/TEMP", 0) == 0 || name == "out/.veltrano.lock", true)
        << name;

  // Run again to the end: it takes over the dead run's lock, the drawing is written, and the
  // backup holds the old file (the dead run never replaced it).
  const pid_t again = Start();
  ASSERT_EQ(::waitpid(again, &status, 0), again);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectNothingLost(true);
  std::vector<std::string> drawings;
  for (const auto& name : FolderEntries(out))
    if (name[0] != '.') drawings.push_back(name);
  EXPECT_EQ(drawings, (std::vector<std::string>{"big.BAK", "big.jww"}));
}

// kill -9 while the drawing is being written: once the backup is made, the process is
// watched until it has a file of the destination folder open for writing, and killed
// then. The destination then holds the old file, or the whole new drawing if the kill
// came after it was put in place; if the process won the race and finished, the
// finished state must be whole.
TEST_F(CliFault, KilledWhileWritingALargeDrawing) {
  Prepare(LargeDrawing(200000));
  const pid_t child = Start();
  bool killed = false;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (!killed && IsFile(FromUtf8(out + "/big.BAK")) && IsWritingIn(child, out)) {
      ::kill(child, SIGKILL);
      killed = true;
    }
    ::sched_yield();
  }
  if (killed && WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ExpectNothingLost(false);
    RecordProperty("left_after_kill", ::testing::PrintToString(Leftovers()));
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectNothingLost(true);
  }
}

// A destination file system too small for the drawing: the conversion fails, says so and
// exits with 1; the old file is whole, not backed up, and no temporary file is left.
TEST_F(CliFault, FullFileSystemIsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a size-limited file system needs root";
  if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=512k") != 0)
    GTEST_SKIP() << "cannot mount a size-limited tmpfs here (" << std::strerror(errno) << ")";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{out};
  Prepare(LargeDrawing(20000));  // about 1 MB
  const clitest::TRun run = clitest::RunProgram(
      cli, {"convert", "-s", settings, "--keep-empty", "-d", out, dir.NativeFile("src/big.jww")});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_TRUE(clitest::Contains(run.Out, "failed")) << run.Out;
  EXPECT_SAME_BYTES(ReadFileBytes(dir.NativeFile("src/big.jww")), source);
  // The drawing never complete, the old file was neither replaced nor backed up.
  EXPECT_SAME_BYTES(ReadFileBytes(out + "/big.jww"), TBytes(kOld.begin(), kOld.end()));
  EXPECT_EQ(FolderEntries(out), (std::vector<std::string>{"big.jww"}));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
