// An unwritable destination stops each command that writes before it does any work (exit 2),
// rather than failing every file in turn: a read-only folder, as a user to whom modes apply.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>

#include "CliExitCases.h"

using namespace veltrano;
using namespace veltrano::clitest;

TEST(CliExitPosix, AReadOnlyDestinationStopsTheCommandBeforeTheFirstFile) {
  TExitPlace p;
  const std::string ro = p.dir.NativeFile("ro");
  ASSERT_TRUE(MakeFolder(FromUtf8(ro + "/sets")));
  TExitPlace::Write(ro + "/sets/old.csv", "group,layer,name\n0,,x\n");
  const std::vector<std::vector<std::string>> cases = {
      {"convert", "-d", ro, "--keep-empty", "-s", p.settings, p.drawing},
      {"convert", "--dry-run", "-d", ro, "--keep-empty", "-s", p.settings, p.drawing},
      {"render", p.drawing, "-o", ro + "/plan.svg"},
      {"names", "export", p.drawing, "-o", ro + "/plan.csv"},
      {"names", "import", p.goodCsv, "-s", ro + "/veltrano.dat"},
      {"sets", "save", "k", "--from", p.goodCsv, "-s", ro + "/veltrano.dat"},
      {"sets", "remove", "old", "-s", ro + "/veltrano.dat"},
  };
  // The one who runs the program reads the sources and cannot write into the folder.
  ::chmod(p.dir.Native().c_str(), 0755);
  ::chmod((ro + "/sets").c_str(), 0555);
  ::chmod(ro.c_str(), 0555);
  const auto allRefused = testkit::AsUnprivilegedUser([&] {
    bool ok = true;
    for (const auto& args : cases) {
      const TRun run = Cli(args);
      if (run.Status != 2 || !Contains(run.Err, "cannot create files in folder")) {
        std::cerr << Joined(args) << ": status " << run.Status << "\n" << run.Err;
        ok = false;
      }
    }
    return ok;
  });
  ::chmod(ro.c_str(), 0755);
  ::chmod((ro + "/sets").c_str(), 0755);
  if (!allRefused) GTEST_SKIP() << "could not run as an unprivileged user";
  EXPECT_TRUE(*allRefused) << "see the commands above";
  EXPECT_EQ(testkit::FolderEntries(ro), (std::vector<std::string>{"sets"}));
  EXPECT_EQ(testkit::FolderEntries(ro + "/sets"), (std::vector<std::string>{"old.csv"}));
}
