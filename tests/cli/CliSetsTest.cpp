// Name sets, rename rules, kept empty slots and the check, through the built program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "settings/ConvertSettings.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

namespace {

// A temporary place with its own settings file, plus helpers for the sets command. Sets are CSV
// files in a folder "sets" beside those settings, so a test can inspect what the program stored or
// plant a set by hand.
struct TSetsPlace : TCliPlace {
  TRun Sets(std::vector<std::string> args) const {
    // The arguments are a copy, put between the command's name and the settings option. Naming the
    // settings on every call keeps the runs on this place's sets and away from those of the user
    // running the tests.
    args.insert(args.begin(), "sets");
    args.insert(args.end(), {"-s", settings});
    return Cli(args);
  }
  std::string SetFile(const std::string& key) const { return dir.NativeFile("sets/" + key + ".csv"); }
  // The text is written byte for byte, without changing line ends, to a path relative to the
  // temporary folder; "sets/part.csv" thus becomes a set that was never saved by the program.
  void Write(const std::string& name, const std::string& text) const {
    WriteFileBytes(dir.NativeFile(name), TBytes(text.begin(), text.end()));
  }
};

}  // namespace

TEST(CliSets, SaveListShowRemoveAndFaultsThatTouchNoOtherSet) {
  TSetsPlace p;
  WriteJwc(p.dir.File(u"plan.jwc"));
  TRun run = p.Sets({"save", "plan", "--from", p.dir.NativeFile("plan.jwc"), "--title", "平面図", "--note", "n1"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(Contains(run.Out, "saved set 'plan'")) << run.Out;
  // Only names that are not empty count: group 0 "1F" and layer 0-1 "walls".
  EXPECT_TRUE(Contains(run.Out, "2 names")) << run.Out;
  // With no --title given, the title is taken from the comment line at the top of the CSV file.
  p.Write("names.csv", "# title: from csv\ngroup,layer,name\n0,,壁\n");
  ASSERT_EQ(p.Sets({"save", "csv", "--from", p.dir.NativeFile("names.csv")}).Status, 0);

  run = p.Sets({"list"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Compared as a whole, tabs included. The set saved second is listed first, so the order is that
  // of the keys and not of saving.
  EXPECT_EQ(run.Out,
            "key\ttitle\tsource\tnames\n"
            "csv\tfrom csv\tnames.csv\t1\n"
            "plan\t平面図\tplan.jwc\t2\n");

  run = p.Sets({"show", "plan"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Everything before the column row: title, source and note, in this order, with CRLF line ends.
  EXPECT_EQ(run.Out.substr(0, run.Out.find("group,")), "# title: 平面図\r\n# source: plan.jwc\r\n# note: n1\r\n");
  // Empty slots have rows too, such as "0,0,", although they were not counted as names above.
  EXPECT_TRUE(Contains(run.Out, "\r\n0,,1F\r\n0,0,\r\n0,1,walls\r\n"));

  // Taken before the faults and compared after each one, so that a refused command which still
  // touched the stored set is noticed.
  const TBytes before = ReadFileBytes(p.SetFile("plan"));
  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  const TCase faults[] = {
      {{"save", "plan"}, "already exists; give --replace"},
      {{"save", "PLAN", "--replace"}, "differs from the existing 'plan' only in case"},
      {{"save", "../plan"}, "cannot be used"},
      // The window's text of the rule, devices included.
      {{"save", "Con.csv"}, "\"Con.csv\" cannot be used as the key of a set (1 to 64 characters"},
      {{"show", "nope"}, "no set 'nope'"},
      {{"remove", "nope"}, "no set 'nope'"},
      {{"save", "x", "--from", p.dir.NativeFile("missing.jww")}, "does not exist"},
  };
  for (const TCase& c : faults) {
    run = p.Sets(c.Args);
    EXPECT_EQ(run.Status, 2) << c.Args[0] << " " << c.Args[1];
    EXPECT_TRUE(Contains(run.Err, c.Says)) << run.Err;
    EXPECT_EQ(ReadFileBytes(p.SetFile("plan")), before);
  }
  // The save that failed for want of its source must not leave an empty or partial set behind.
  EXPECT_FALSE(veltrano::testkit::NativeExists(p.SetFile("x")));

  // The header lacks its name column. Listing must still show the other sets and put the reason in
  // this one's row, with the key standing in for the title, while a conversion asked to use the
  // set is refused.
  p.Write("sets/broken.csv", "group,layer\n");
  run = p.Sets({"list"});
  EXPECT_TRUE(Contains(run.Out, "broken\tbroken\t\t(unreadable) line 1: bad header")) << run.Out;
  run = Cli({"convert", "-s", p.settings, "-d", p.out, "--set", "broken", p.dir.NativeFile("plan.jwc")});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(Contains(run.Err, "set 'broken' cannot be read: line 1: bad header")) << run.Err;
  // An exact list, so a temporary file left beside the settings by any command above would fail
  // here.
  EXPECT_TRUE(p.dir.Entries() == (std::vector<std::string>{"names.csv", "out", "plan.jwc", "sets", "veltrano.dat"}));

  ASSERT_EQ(p.Sets({"remove", "plan"}).Status, 0);
  EXPECT_FALSE(veltrano::testkit::NativeExists(p.SetFile("plan")));
  EXPECT_TRUE(veltrano::testkit::NativeExists(p.SetFile("csv")));
}

// The prefix rule over a partial set with kept empty slots: exactly these names, and the check
// says 1 before and 0 after.
TEST(CliSets, ConvertWithSetRulesAndKeepEmptyThenCheckConforms) {
  TSetsPlace p;
  WriteJwc(p.dir.File(u"plan.jwc"));  // group 0 "1F", layer 0-1 "walls"
  // No save runs in this test, so the folder for the sets has to be made by hand.
  ASSERT_TRUE(MakeFolder(p.dir.File(u"sets")));
  p.Write("sets/part.csv", "group,layer,name\n0,2,D-柱\n");
  // Rules whose results no rule matches again, so that a converted copy converts to itself.
  p.Write("rules.csv", "scope,from,to\nlayer,wall?,壁\nlayer,D-*,C-*\n");
  const std::vector<std::string> options = {"--set", "part", "--rules", p.dir.NativeFile("rules.csv"), "--keep-empty"};
  // Builds each command from the same settings and options, with the file last. The check and the
  // conversion must use equal options, or the copy could not be expected to conform.
  auto with = [&](std::vector<std::string> args, const std::string& file) {
    args.insert(args.end(), {"-s", p.settings});
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    return args;
  };

  TRun check = Cli(with({"check"}, p.dir.NativeFile("plan.jwc")));
  EXPECT_EQ(check.Status, 1) << check.Out << check.Err;
  // The set has no name for 0-1, so --keep-empty leaves "walls" in place, and the rule "wall?"
  // then matches it, the question mark standing for the "s".
  EXPECT_TRUE(Contains(check.Out, "layer 0-1: \"walls\" -> \"壁\"")) << check.Out;
  // Here the name comes from the set and the rules work on it in turn: "D-柱" matches "D-*", and
  // the star carries "柱" over into "C-柱".
  EXPECT_TRUE(Contains(check.Out, "layer 0-2: \"\" -> \"C-柱\"")) << check.Out;
  EXPECT_TRUE(Contains(check.Out, "0 of 1 drawings conform.")) << check.Out;

  TRun run = Cli(with({"convert", "-d", p.out}, p.dir.NativeFile("plan.jwc")));
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  TJwcNames names;
  ASSERT_TRUE(ReadJwc(FromUtf8(p.out + "/plan.jwc"), names));
  // All 16 groups and 256 layers are compared, so a name that strayed into another slot is found
  // as well. Layers count 16 to a group: index 1 is 0-1 and index 2 is 0-2.
  for (int g = 0; g < 16; ++g) EXPECT_EQ(ToUtf8(names.Groups[g]), g == 0 ? "1F" : "") << g;
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(ToUtf8(names.Layers[i]), i == 1 ? "壁" : i == 2 ? "C-柱" : "") << i;

  check = Cli(with({"check", "--json"}, p.out + "/plan.jwc"));
  EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
  const auto json = nlohmann::json::parse(check.Out);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["format"], "JWC");
  EXPECT_EQ(json[0]["conforms"], true);
  EXPECT_TRUE(json[0]["differences"].empty());

  // Without --keep-empty and the rules, the set empties group 0 and layer 0-1 and wants its own
  // name in 0-2: the converted copy no longer conforms.
  check = Cli({"check", "--json", "-s", p.settings, "--set", "part", p.out + "/plan.jwc", p.dir.NativeFile("rules.csv")});
  EXPECT_EQ(check.Status, 1);
  const auto two = nlohmann::json::parse(check.Out);
  // One result for each argument, in the order given; the rules file is passed as a drawing on
  // purpose.
  ASSERT_EQ(two.size(), 2u);
  ASSERT_EQ(two[0]["differences"].size(), 3u);
  // Compared as a whole object, which also fixes that a difference in a group's name carries no
  // "layer" entry.
  EXPECT_EQ(two[0]["differences"][0], nlohmann::json::parse(R"({"kind":"group","group":0,"current":"1F","expected":""})"));
  EXPECT_EQ(two[0]["differences"][1]["layer"], 1);
  EXPECT_EQ(two[0]["differences"][2],
            nlohmann::json::parse(R"({"kind":"layer","group":0,"layer":2,"current":"C-柱","expected":"D-柱"})"));
  // A file that is no drawing does not stop the check: it gets a result of its own, not
  // conforming, with an empty format and the reason in "error".
  EXPECT_EQ(two[1]["conforms"], false);
  EXPECT_EQ(two[1]["format"], "");
  EXPECT_TRUE(Contains(two[1]["error"].get<std::string>(), "Not a Jw_cad drawing"));

  // Commands that cannot start.
  p.Write("bad-rules.csv", "scope,from,to\nall,x,*\n");
  // In turn: rules that cannot be read, a set that does not exist, a check given nothing to
  // compare with, and a conversion with the same bad rules. All end with 2, which keeps them apart
  // from the 1 of a check that ran and found differences.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"check", "--rules", p.dir.NativeFile("bad-rules.csv"), p.dir.NativeFile("plan.jwc")},
           {"check", "-s", p.settings, "--set", "nope", p.dir.NativeFile("plan.jwc")},
           {"check", p.dir.NativeFile("plan.jwc")},
           {"convert", "-d", p.out, "--rules", p.dir.NativeFile("bad-rules.csv"), p.dir.NativeFile("plan.jwc")}}) {
    run = Cli(args);
    EXPECT_EQ(run.Status, 2) << args[1] << run.Err;
  }
  EXPECT_TRUE(Contains(Cli({"check", "--rules", p.dir.NativeFile("bad-rules.csv"), p.dir.NativeFile("plan.jwc")}).Err,
                       "line 2: \"*\" in the new name, but none in the name it replaces"));
}

// Over the real drawings: a drawing converted with a set and rules checks as conforming with
// the same options, its source did not, and the check lists what the dry run would change.
TEST(CliSets, CheckAgreesWithTheDryRunOverTheRealDrawings) {
  VELTRANO_REQUIRE_CORPUS();
  TSetsPlace p;
  std::vector<std::string> drawings;
  for (const TFileField& f : ListFolder(FromUtf8(veltrano::testkit::CorpusDir()), u"*"))
    if (!f.dirf && (LowerExtOf(f.name) == u".jww" || LowerExtOf(f.name) == u".jwc"))
      drawings.push_back(veltrano::testkit::CorpusFile(ToUtf8(f.name)));
  ASSERT_FALSE(drawings.empty());
  ASSERT_EQ(p.Sets({"save", "own", "--from", drawings[0]}).Status, 0);  // a set from a real drawing
  EXPECT_TRUE(Contains(p.Sets({"show", "own"}).Out, "# source: " + ToUtf8(FileNameOf(FromUtf8(drawings[0])))));
  p.Write("sets/office.csv", "# title: office\ngroup,layer,name\n0,,D-意匠\n0,0,D-壁\n1,F,通り芯\n");
  p.Write("rules.csv", "scope,from,to\nall,D-*,C-*\n");
  // Shared by the check, the dry run and the conversion, since their results can only be compared
  // under equal options. With the rule above, the set's "D-壁" is expected as "C-壁", while "通り芯"
  // stays as it is.
  const std::vector<std::string> options = {"-s", p.settings, "--set", "office", "--rules",
                                            p.dir.NativeFile("rules.csv"), "--keep-empty"};

  for (const std::string& drawing : drawings) {
    std::vector<std::string> args = {"check", "--json"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(drawing);
    TRun check = Cli(args);
    // Each real drawing must differ at first; one that already conformed would make the check
    // after the conversion prove nothing.
    EXPECT_EQ(check.Status, 1) << drawing << check.Err;
    const auto before = nlohmann::json::parse(check.Out);

    std::vector<std::string> dry = {"convert", "--dry-run", "-d", p.out};
    dry.insert(dry.end(), options.begin(), options.end());
    dry.push_back(drawing);
    const TRun dryRun = Cli(dry);
    ASSERT_EQ(dryRun.Status, 0) << dryRun.Err;
    // The number of differences found by the check has to be the number of changes announced by
    // the dry run, and each expected name must appear there in quotes.
    const std::size_t n = before[0]["differences"].size();
    EXPECT_TRUE(Contains(dryRun.Out, std::to_string(n) + " names would change")) << dryRun.Out;
    for (const auto& d : before[0]["differences"])
      EXPECT_TRUE(Contains(dryRun.Out, "\"" + d["expected"].get<std::string>() + "\"")) << d.dump();

    std::vector<std::string> convert = {"convert", "-d", p.out};
    convert.insert(convert.end(), options.begin(), options.end());
    convert.push_back(drawing);
    const TBytes source = ReadFileBytes(drawing);
    ASSERT_EQ(Cli(convert).Status, 0);
    // Converting into another folder must leave the source drawing byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(drawing), source);
    // Only the last argument, the path, is exchanged for the converted copy, so the second check
    // runs with exactly the options of the first.
    args.back() = ToUtf8(JoinPath(FromUtf8(p.out), FileNameOf(FromUtf8(drawing))));
    check = Cli(args);
    EXPECT_EQ(check.Status, 0) << check.Out;
  }
}
