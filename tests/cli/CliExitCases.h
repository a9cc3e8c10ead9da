// A folder with one of each file the exit-status tests give the commands: a drawing, files
// that are no drawing, good and malformed names and rules, a binary file for a settings file.
#pragma once

#include <string>
#include <vector>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"

namespace veltrano::clitest {

struct TExitPlace : TCliPlace {
  std::string drawing = dir.NativeFile("plan.jwc");
  std::string text = dir.NativeFile("note.txt");
  std::string fake = dir.NativeFile("fake.jww");
  std::string sub = dir.NativeFile("sub");
  std::string goodCsv = dir.NativeFile("good.csv");
  std::string badCsv = dir.NativeFile("bad.csv");
  std::string badRules = dir.NativeFile("bad-rules.csv");
  std::string binary = dir.NativeFile("image.dat");
  std::string importTo = dir.NativeFile("import.dat");

  TExitPlace() {
    WriteJwc(FromUtf8(drawing));
    Write(text, "not a drawing\n");
    Write(fake, std::string(300, 'x'));
    EXPECT_TRUE(MakeFolder(FromUtf8(sub)));
    WriteCsv(goodCsv, {"0,,壁"});
    WriteCsv(badCsv, {"0,,ok", "0,G,bad digit"});
    Write(badRules, "scope,from,to\nall,x,*\n");
    Write(binary, std::string("\x89PNG\0\0\0\0", 8));
  }
  static void Write(const std::string& path, const std::string& bytes) {
    testkit::WriteFileBytes(path, TBytes(bytes.begin(), bytes.end()));
  }
};

inline std::string Joined(const std::vector<std::string>& args) {
  std::string line = "veltrano-cli";
  for (const std::string& a : args) line += " " + a;
  return line;
}

}  // namespace veltrano::clitest
