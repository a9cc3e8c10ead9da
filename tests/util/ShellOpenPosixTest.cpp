/*
 * Puts a script named xdg-open first on PATH, opens a path through TMisc::Open and waits for the
 * script's output file, then compares the recorded argument with the path byte for byte.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "TestKit.h"
#include "util/fOpen.h"

using namespace veltrano;

// A stand-in opener on PATH records the argument it receives: a name full of shell
// syntax must arrive as one absolute path and run nothing.
TEST(ShellOpen, PassesTheNameVerbatimWithoutAShell) {
  testkit::TTempDir tmp;
  const std::string script = tmp.NativeFile("xdg-open");
  testkit::WriteFileBytes(script, [] {
    // The argument is written under another name and then renamed, so the polling test cannot read
    // a half-written file. printf adds no newline, which keeps the comparison exact.
    const std::string s = "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/received.part\"\n"
                          "mv \"$(dirname \"$0\")/received.part\" \"$(dirname \"$0\")/received\"\n";
    return TBytes(s.begin(), s.end());
  }());
  ::chmod(script.c_str(), 0755);
  const char* oldPath = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (tmp.Native() + ":" + savedPath).c_str(), 1);

  const std::string evil = tmp.Native() + "/a b; touch pwned $(touch pwned2) `touch pwned3`.jww";
  TMisc::Open(FromUtf8(evil));
  // Waits at most about five seconds, 500 turns of 10 ms.
  for (int i = 0; i < 500 && !testkit::NativeExists(tmp.NativeFile("received")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::setenv("PATH", savedPath.c_str(), 1);

  // Checked after PATH is restored, since a failed ASSERT leaves the test at once.
  ASSERT_TRUE(testkit::NativeExists(tmp.NativeFile("received")));
  const TBytes got = testkit::ReadFileBytes(tmp.NativeFile("received"));
  EXPECT_EQ(std::string(got.begin(), got.end()), evil);
  EXPECT_FALSE(testkit::NativeExists(tmp.NativeFile("pwned")));
  EXPECT_FALSE(testkit::NativeExists("pwned2"));
  EXPECT_FALSE(testkit::NativeExists("pwned3"));
}
