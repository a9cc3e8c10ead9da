// veltrano-cli convert over folders: a folder stands for its drawings, -r takes its subfolders
// and keeps the tree below the destination, --include and --exclude narrow the files by name,
// --files-from reads the list to work on.
#include <gtest/gtest.h>

#include <algorithm>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::FolderEntries;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::WriteFileBytes;

namespace {

// 物件/平面図.jwc, 物件/意匠/1階/平面図.jwc (one name in two folders), 物件/意匠/旧版/立面.jwc,
// 物件/設備/memo.txt (no drawing), 物件/空 (an empty folder).
struct TTree : TCliPlace {
  std::string root = dir.NativeFile("物件");
  TTree() {
    for (const char* folder : {"", "/意匠", "/意匠/1階", "/意匠/旧版", "/設備", "/空"})
      EXPECT_TRUE(MakeFolder(FromUtf8(root + folder)));
    WriteJwc(FromUtf8(root + "/平面図.jwc"), u"top");
    WriteJwc(FromUtf8(root + "/意匠/1階/平面図.jwc"), u"first floor");
    WriteJwc(FromUtf8(root + "/意匠/旧版/立面.jwc"), u"old");
    WriteFileBytes(root + "/設備/memo.txt", TBytes{'h', 'i'});
  }
  std::vector<std::string> Convert(std::vector<std::string> extra) const {
    std::vector<std::string> args{"convert", "-s", settings, "-d", out, "--keep-empty"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  bool Arrived(const std::string& place) const {
    TJwcNames names;
    return ReadJwc(FromUtf8(out + "/" + place), names);
  }
};

}  // namespace

// With -r the tree arrives below the destination, the name of two folders in both; a file that
// is no drawing is not taken, and empty folders are not made.
TEST(CliTree, RecursiveKeepsTheTree) {
  TTree t;
  const TRun run = Cli(t.Convert({"-r", t.root}));
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_TRUE(t.Arrived("平面図.jwc"));
  EXPECT_TRUE(t.Arrived("意匠/1階/平面図.jwc"));
  EXPECT_TRUE(t.Arrived("意匠/旧版/立面.jwc"));
  EXPECT_EQ(FolderEntries(t.out), (std::vector<std::string>{"平面図.jwc", "意匠"}));
  EXPECT_TRUE(Contains(run.Out, "Converted: 3, unchanged: 0, skipped: 0, failed: 0, not reached: 0.")) << run.Out;

  // Without -r the folder stands for its own drawings only.
  const TRun flat = Cli(t.Convert({"--dry-run", t.root}));
  ASSERT_EQ(flat.Status, 0) << flat.Err;
  EXPECT_TRUE(Contains(flat.Out, "1 file checked")) << flat.Out;

  // An empty folder is an empty batch, not an error.
  EXPECT_EQ(Cli(t.Convert({"-r", t.root + "/空"})).Status, 0);
}

// A damaged drawing deep in the tree, and a file named as a drawing that is none: both reported,
// the rest converted, exit 1.
TEST(CliTree, ADamagedDrawingDeepInTheTreeFailsAlone) {
  TTree t;
  TBytes bytes = ReadFileBytes(t.root + "/意匠/旧版/立面.jwc");
  bytes.resize(bytes.size() / 2);
  WriteFileBytes(t.root + "/意匠/旧版/立面.jwc", bytes);
  WriteFileBytes(t.root + "/設備/偽物.jww", TBytes{'n', 'o'});
  const TRun run = Cli(t.Convert({"-r", t.root}));
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  EXPECT_TRUE(Contains(run.Out, "立面.jwc: ")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "偽物.jww")) << run.Out;
  EXPECT_TRUE(t.Arrived("意匠/1階/平面図.jwc"));
  EXPECT_FALSE(IsFile(FromUtf8(t.out + "/意匠/旧版/立面.jwc")));
}

// The destination inside a folder given with -r, or such a folder inside the destination: refused,
// exit 2, nothing written.
TEST(CliTree, TheDestinationInsideTheTreeIsRefused) {
  TTree t;
  const std::string inside = t.root + "/出力";
  ASSERT_TRUE(MakeFolder(FromUtf8(inside)));
  const TRun run = Cli({"convert", "-s", t.settings, "-d", inside, "--keep-empty", "-r", t.root});
  EXPECT_EQ(run.Status, 2) << run.Out;
  EXPECT_TRUE(Contains(run.Err, "must not lie one inside the other")) << run.Err;
  EXPECT_TRUE(FolderEntries(inside).empty());

  const TRun around = Cli({"convert", "-s", t.settings, "-d", t.dir.NativeFile(""), "--keep-empty", "-r", t.root});
  EXPECT_EQ(around.Status, 2) << around.Out;
}

// --include and --exclude match the file name, in any case, and only narrow what folders hold.
TEST(CliTree, IncludeAndExcludeNarrowByName) {
  TTree t;
  struct TCase {
    std::vector<std::string> Masks;
    std::vector<std::string> Arrive;
  };
  const TCase cases[] = {
      {{"--include", "平面*"}, {"平面図.jwc", "意匠"}},
      {{"--include", "*.JWC", "--exclude", "平面図.*"}, {"意匠"}},
      {{"--exclude", "*図*", "--exclude", "立面.jwc"}, {}},
      {{"--include", "立面.jwc", "--include", "平面図.jwc"}, {"平面図.jwc", "意匠"}},
  };
  for (const TCase& c : cases) {
    TTree f;
    std::vector<std::string> args{"-r", f.root};
    args.insert(args.end(), c.Masks.begin(), c.Masks.end());
    const TRun run = Cli(f.Convert(args));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FolderEntries(f.out), c.Arrive) << c.Masks[1];
  }
  TTree f;
  const TRun run = Cli(f.Convert({"-r", "--exclude", "*", f.root, f.root + "/意匠/旧版/立面.jwc"}));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(FolderEntries(f.out), std::vector<std::string>{"立面.jwc"}) << "a file given is taken as given";
}

// --files-from with -0: a name that holds a space, folders among them, one batch.
TEST(CliTree, FilesFromWithNul) {
  TTree t;
  const std::string odd = t.root + "/意匠/a b.jwc";
  WriteJwc(FromUtf8(odd));
  const std::string list = t.dir.NativeFile("list");
  std::string names = odd + '\0' + t.root + "/意匠/1階" + '\0';
  WriteFileBytes(list, TBytes(names.begin(), names.end()));
  const TRun run = Cli(t.Convert({"-0", "--files-from", list}));
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(FolderEntries(t.out), (std::vector<std::string>{"a b.jwc", "平面図.jwc"}));

  // One a line without -0; a list that cannot be read, or nothing at all, is refused.
  TTree l;
  const std::string lines = l.dir.NativeFile("lines");
  const std::string text = l.root + "/平面図.jwc\r\n\n" + l.root + "/意匠/旧版/立面.jwc\n";
  WriteFileBytes(lines, TBytes(text.begin(), text.end()));
  EXPECT_EQ(Cli(l.Convert({"--files-from", lines})).Status, 0);
  EXPECT_EQ(FolderEntries(l.out), (std::vector<std::string>{"平面図.jwc", "立面.jwc"}));
  EXPECT_EQ(Cli(l.Convert({"--files-from", l.dir.NativeFile("none")})).Status, 2);
  const TRun nothing = Cli(l.Convert({}));
  EXPECT_EQ(nothing.Status, 2);
  EXPECT_TRUE(Contains(nothing.Err, "no files or folders were given")) << nothing.Err;
}

// check, info and list take folders the same way: check the drawings, info and list the Jw_cad
// files (list: every file), a subfolder's file named by its path below the folder given.
TEST(CliTree, CheckInfoAndListTakeFolders) {
  TTree t;
  const TRun check = Cli({"check", "--json", "-s", t.settings, "--keep-empty", "-r", t.root, "--exclude", "立面*"});
  EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
  EXPECT_EQ(std::count(check.Out.begin(), check.Out.end(), '{'), 2) << check.Out;
  EXPECT_TRUE(Contains(check.Out, "1階")) << check.Out;

  const TRun info = Cli({"info", "--json", t.root + "/意匠", "-r"});
  EXPECT_EQ(info.Status, 0) << info.Err;
  EXPECT_TRUE(Contains(info.Out, "first floor") && Contains(info.Out, "old")) << info.Out;
  EXPECT_FALSE(Contains(info.Out, "top")) << info.Out;

  const TRun list = Cli({"list", "--json", "-r", t.root});
  ASSERT_EQ(list.Status, 0) << list.Err;
  // The system's separator, as JSON writes it.
  const std::string sep = platform::PreferredSeparator() == u'\\' ? "\\\\" : "/";
  for (const std::string& name : std::vector<std::string>{"\"平面図.jwc\"", "\"意匠" + sep + "1階" + sep + "平面図.jwc\"",
                                 "\"意匠" + sep + "旧版" + sep + "立面.jwc\"", "\"設備" + sep + "memo.txt\""})
    EXPECT_TRUE(Contains(list.Out, name)) << name << "\n" << list.Out;
  const TRun narrowed = Cli({"list", "--json", "--filter", "jwc", t.root, t.root + "/設備", "--include", "*.txt"});
  ASSERT_EQ(narrowed.Status, 0) << narrowed.Err;
  EXPECT_EQ(narrowed.Out, "[]\n") << "the filter and the masks both narrow";
  EXPECT_EQ(Cli({"list", t.root, t.dir.NativeFile("nothere")}).Status, 2);
}
