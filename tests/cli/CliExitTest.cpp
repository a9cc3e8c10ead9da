// One meaning per exit status, through the built program: each fault given to each command
// that can meet it, and the command lines around the arguments (--version after a command,
// "--" before a file named "-...").
#include <gtest/gtest.h>

#include "CliExitCases.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::clitest;

// Both tables run against the one TExitPlace, so their order matters: the faulty command lines go
// first, while the destination is empty and neither the import target nor set "k" exists, and the
// checks between the tables rely on that. The good command lines then create those files. A row
// that succeeds in the first table would therefore upset the checks after it.
TEST(CliExit, EachFaultGivesItsStatusFromEveryCommand) {
  TExitPlace p;
  const std::string& a = p.drawing;
  const std::string missing = p.dir.NativeFile("missing.jwc");
  const std::string noFolder = p.dir.NativeFile("no-folder");
  // The fault text only labels failures. The arguments leave out the program name, which Joined
  // puts in front again for the message.
  struct TCase {
    const char* fault;
    std::vector<std::string> args;
    int status;
  };
  // A row should carry just the fault it is named for, or its status proves nothing about that
  // fault. Where a good drawing stands before the missing one, convert must refuse before it
  // writes the good one, which the empty destination shows afterwards. The "differs" row gets 1
  // because good.csv names group 0 "壁" while WriteJwc named it "1F".
  const TCase cases[] = {
      // 2: unknown option
      {"unknown option", {"convert", "--bogus", "-d", p.out, "--keep-empty", "-s", p.settings, a}, 2},
      {"unknown option", {"check", "--bogus", "--keep-empty", "-s", p.settings, a}, 2},
      {"unknown option", {"info", "--bogus", a}, 2},
      {"unknown option", {"list", "--bogus", p.dir.Native()}, 2},
      {"unknown option", {"names", "export", "--bogus", a}, 2},
      {"unknown option", {"names", "import", "--bogus", p.goodCsv, "-s", p.importTo}, 2},
      {"unknown option", {"render", "--bogus", a}, 2},
      {"unknown option", {"sets", "list", "--bogus", "-s", p.settings}, 2},
      {"unknown option", {"sets", "show", "--bogus", "k", "-s", p.settings}, 2},
      {"unknown option", {"sets", "save", "--bogus", "k", "-s", p.settings}, 2},
      {"unknown option", {"sets", "remove", "--bogus", "k", "-s", p.settings}, 2},
      // 2: missing file
      {"missing file", {"convert", "-d", p.out, "--keep-empty", "-s", p.settings, a, missing}, 2},
      {"missing file", {"check", "--keep-empty", "-s", p.settings, a, missing}, 2},
      {"missing file", {"info", a, missing}, 2},
      {"missing file", {"names", "export", missing}, 2},
      {"missing file", {"names", "import", p.dir.NativeFile("missing.csv"), "-s", p.importTo}, 2},
      {"missing file", {"render", missing}, 2},
      {"missing file", {"sets", "save", "k", "--from", missing, "-s", p.settings}, 2},
      {"missing file", {"convert", "-d", p.out, "-s", p.settings, "--names", p.dir.NativeFile("missing.csv"), a}, 2},
      {"missing file", {"convert", "-d", p.out, "-s", p.dir.NativeFile("missing.dat"), a}, 2},
      // 2: missing folder, or a folder given for a file
      {"missing folder", {"convert", "-d", noFolder, "--keep-empty", "-s", p.settings, a}, 2},
      {"missing folder", {"list", noFolder}, 2},
      {"missing folder", {"render", a, "-o", noFolder + "/a.svg"}, 2},
      {"missing folder", {"names", "export", a, "-o", noFolder + "/a.csv"}, 2},
      // convert, check, info and list take folders; the commands of one drawing do not.
      {"folder for a file", {"render", p.sub, "-o", p.out + "/a.svg"}, 2},
      {"folder for a file", {"names", "export", p.sub}, 2},
      // 2: malformed names CSV
      {"malformed names", {"convert", "-d", p.out, "-s", p.settings, "--names", p.badCsv, a}, 2},
      {"malformed names", {"check", "--names", p.badCsv, a}, 2},
      {"malformed names", {"names", "import", p.badCsv, "-s", p.importTo}, 2},
      {"malformed names", {"sets", "save", "k", "--from", p.badCsv, "-s", p.settings}, 2},
      // 2: malformed rules CSV
      {"malformed rules", {"convert", "-d", p.out, "-s", p.settings, "--rules", p.badRules, a}, 2},
      {"malformed rules", {"check", "--rules", p.badRules, a}, 2},
      // 2: a settings file that is not one
      {"not settings", {"convert", "-d", p.out, "--keep-empty", "-s", p.binary, a}, 2},
      {"not settings", {"check", "--keep-empty", "-s", p.binary, a}, 2},
      {"not settings", {"names", "export", p.binary}, 2},
      {"not settings", {"names", "import", p.goodCsv, "-s", p.binary}, 2},
      {"not settings", {"sets", "list", "-s", p.binary}, 2},
      {"not settings", {"sets", "save", "k", "-s", p.binary}, 2},
      // 2: unknown set key
      {"unknown set", {"convert", "-d", p.out, "-s", p.settings, "--set", "nope", a}, 2},
      {"unknown set", {"check", "-s", p.settings, "--set", "nope", a}, 2},
      {"unknown set", {"sets", "show", "nope", "-s", p.settings}, 2},
      {"unknown set", {"sets", "remove", "nope", "-s", p.settings}, 2},
      // 1: files that fail, or differ
      {"not a drawing", {"convert", "-d", p.out, "--keep-empty", "-s", p.settings, p.text}, 1},
      {"not a drawing", {"info", a, p.text}, 1},
      {"not a drawing", {"render", p.text}, 1},
      {"not a drawing", {"names", "export", p.fake}, 1},
      {"differs", {"check", "--names", p.goodCsv, a}, 1},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after one fails, so a single run shows
  // each command whose status is off.
  for (const TCase& c : cases) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.Status, c.status) << c.fault << ": " << Joined(c.args) << "\n" << run.Err;
    // A refusal has to explain itself on stderr; rows with status 1 are checked for their status
    // alone.
    if (c.status == 2) {
      EXPECT_NE(run.Err, "") << c.fault << ": " << Joined(c.args) << " says why on stderr";
    }
  }
  // No fault that stops a command wrote a file, and a failed drawing was not written either.
  EXPECT_TRUE(ListFolder(FromUtf8(p.out), u"*").empty());
  // These two must stay ahead of the second table, whose import and save rows create exactly these
  // files. Sets live in a "sets" folder beside the settings file, so a refused save of "k" would
  // have shown up there.
  EXPECT_FALSE(IsFile(FromUtf8(p.importTo)));
  EXPECT_FALSE(IsFile(p.dir.File(u"sets/k.csv")));

  // 0: the same commands without the fault.
  const TCase done[] = {
      {"", {"convert", "-d", p.out, "--keep-empty", "-s", p.settings, a}, 0},
      {"", {"check", "--keep-empty", "-s", p.settings, a}, 0},
      {"", {"info", a}, 0},
      {"", {"list", p.dir.Native()}, 0},
      {"", {"names", "export", a}, 0},
      {"", {"names", "import", p.goodCsv, "-s", p.importTo}, 0},
      {"", {"render", a}, 0},
      {"", {"sets", "save", "k", "--from", p.goodCsv, "-s", p.settings}, 0},
      {"", {"sets", "list", "-s", p.settings}, 0},
      {"", {"sets", "show", "k", "-s", p.settings}, 0},
      {"", {"sets", "remove", "k", "-s", p.settings}, 0},
  };
  // The sets rows depend on each other: save creates "k", show needs it and remove takes it away
  // again. Moving remove ahead of show would turn show into the "unknown set" case with status 2.
  for (const TCase& c : done) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.Status, 0) << Joined(c.args) << "\n" << run.Err;
  }
}

// The output of the bare --version is the reference for the others, hence the ASSERT on its status
// before anything is compared with it.
TEST(CliExit, VersionAndHelpWorkAfterACommand) {
  const TRun top = Cli({"--version"});
  ASSERT_EQ(top.Status, 0);
  // None of these lines is complete, as convert has neither destination nor drawing, so status 0
  // shows that --version is answered before required arguments are demanded. The last one puts it
  // behind another option.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"convert", "--version"}, {"names", "export", "--version"},
                                             {"sets", "--version"}, {"check", "--keep-empty", "--version"}}) {
    const TRun run = Cli(args);
    EXPECT_EQ(run.Status, 0) << Joined(args) << "\n" << run.Err;
    EXPECT_EQ(run.Out, top.Out) << Joined(args);
  }
  // Help must also come without the required arguments, and on stdout, since it was asked for and
  // is no error.
  const TRun help = Cli({"convert", "--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(Contains(help.Out, "--dest")) << help.Out;
}

TEST(CliExit, UnknownCommandListsEveryCommand) {
  const TRun run = Cli({"convrt"});
  EXPECT_EQ(run.Status, 2);
  // The mistyped "convrt" contains none of these names, so a message that merely repeats it cannot
  // pass. A new command has to be added to this list by hand.
  for (const char* command : {"convert", "list", "info", "names", "render", "sets", "check"})
    EXPECT_TRUE(Contains(run.Err, command)) << command << " missing from: " << run.Err;
  // One name stands for the whole list here.
  EXPECT_TRUE(Contains(CliJa({"convrt"}).Err, "check")) << "the Japanese message lists them too";
}

TEST(CliExit, AFileNamedLikeAnOptionIsTakenAfterDoubleDash) {
  TExitPlace p;
  const std::string dashed = p.dir.NativeFile("-plan.jwc");
  WriteJwc(FromUtf8(dashed));
  // The bare name starts with a dash and is read as an option, so the refusal does not depend on
  // whether such a file exists in the working folder. The message has to point the user to the
  // double dash.
  const TRun before = Cli({"info", "-plan.jwc"});
  EXPECT_EQ(before.Status, 2);
  EXPECT_TRUE(Contains(before.Err, "put it after --")) << before.Err;
  const TRun after = Cli({"info", "--", dashed});
  EXPECT_EQ(after.Status, 0) << after.Err;
  EXPECT_TRUE(Contains(after.Out, "-plan.jwc")) << after.Out;
  // The options come before the double dash because whatever follows it is taken as a file.
  const TRun convert = Cli({"convert", "-d", p.out, "--keep-empty", "-s", p.settings, "--", dashed});
  EXPECT_EQ(convert.Status, 0) << convert.Err;
  // The converted file keeps the source's name, leading dash included.
  EXPECT_TRUE(IsFile(FromUtf8(p.out + "/-plan.jwc")));
}
