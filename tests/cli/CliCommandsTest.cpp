// The command line as a user meets it: help, usage errors, names, list and info.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "CliRun.h"
#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

// Runs the program through Cli as a user would and checks the exit status, standard output,
// standard error and the files left behind. Tests that need input build it in a temporary folder,
// then either search the text output, parse the JSON output, or read written files back with the
// library's own settings and CSV readers. Status 0 is expected on success, 1 when a file that
// exists turns out not to be a readable drawing, and 2 when the command line or a settings or
// names file is refused. Most refusals are paired with a check that nothing was written, so a new
// refusal test needs both halves.
TEST(CliHelp, EveryCommandDescribesItsOptions) {
  const TRun top = Cli({"--help"});
  EXPECT_EQ(top.Status, 0);
  for (const char* command : {"convert", "list", "info", "names"}) EXPECT_TRUE(Contains(top.Out, command)) << command;
  EXPECT_TRUE(Contains(top.Out, "Exit status"));

  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> mentions;
  };
  // The mentions are plain substrings, so the wording and layout of the help may change freely.
  // "--names " ends with a space on purpose: without it, the text "--names-from" would satisfy the
  // check even if --names were missing from the help.
  const Case cases[] = {
      {{"convert", "--help"},
       {"--dest", "--settings", "--names ", "--names-from", "--sxf-colors", "--sxf-linetypes", "--unicode", "--jobs",
        "--dry-run", "FILE", ".BAK"}},
      {{"list", "--help"}, {"--filter", "--sort", "--desc", "--json", "FOLDER", "jw?", "version"}},
      {{"info", "--help"}, {"--json", "FILE"}},
      {{"names", "--help"}, {"export", "import", "group,layer,name"}},
      {{"names", "export", "--help"}, {"--output", "SETTINGS|DRAWING"}},
      {{"names", "import", "--help"}, {"--settings", "CSV"}},
      {{"convert", "-h"}, {"--dest"}},
  };
  for (const auto& c : cases) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.Status, 0) << c.args[0];
    // Help that was asked for belongs on standard output alone, so that it can be piped into a
    // pager.
    EXPECT_EQ(run.Err, "") << c.args[0];
    for (const auto& m : c.mentions) EXPECT_TRUE(Contains(run.Out, m)) << c.args[0] << " help lacks " << m;
  }
}

TEST(CliUsage, BadCommandLinesExitWithStatusTwoAndSayWhy) {
  TTempDir dir;
  const std::string dest = dir.NativeFile("out");
  // The destination has to exist, or the cases below that use it could be refused for a missing
  // folder instead of for the mistake they are meant to show.
  ASSERT_TRUE(MakeFolder(FromUtf8(dest)));
  WriteJwc(dir.File(u"a.jwc"));
  WriteJwc(dir.File(u"b.jwc"));
  ASSERT_TRUE(MakeFolder(dir.File(u"sub")));
  ASSERT_TRUE(MakeFolder(dir.File(u"sub/x")));
  // Has the same file name as the a.jwc above but lies in another folder. Converted together, both
  // would become out/a.jwc, which is the clash one of the cases expects to be refused.
  WriteJwc(dir.File(u"sub/x/a.jwc"));
  const std::string a = dir.NativeFile("a.jwc");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case is meant to hold one mistake, and its message is the part of standard error that
  // names it. The x.csv beside --names-from is not created here, so the clash of the two options
  // has to be reported rather than a missing file. In the -r case the destination "out" lies
  // inside the folder to be converted.
  const Case cases[] = {
      {{}, "subcommand is required"},
      {{"convrt"}, "unknown command 'convrt'"},
      {{"convert", "--bogus", "-d", dest, a}, "--bogus"},
      {{"convert", a}, "--dest is required"},
      {{"convert", "-d", dest}, "no files or folders were given"},
      {{"convert", "-d", dir.NativeFile("missing"), a}, "destination folder"},
      {{"convert", "-d", dest, "-j", "0", a}, "--jobs"},
      {{"convert", "-d", dest, "--names", "x.csv", "--names-from", a, a}, "excludes"},
      {{"convert", "-d", dest, dir.NativeFile("nothere.jwc")}, "does not exist"},
      {{"convert", "-d", dest, "--names-from", a, "-r", dir.Native()}, "must not lie one inside the other"},
      {{"convert", "-d", dest, a, dir.NativeFile("sub/x/a.jwc")}, "two of the files are named 'a.jwc'"},
      {{"convert", "-d", dest, "-s", dir.NativeFile("none.dat"), a}, "settings file"},
      {{"convert", "-d", dest, "--names", dir.NativeFile("none.csv"), a}, "names file"},
      {{"convert", "-d", dir.Native(), "--names-from", a, a}, "The destination folder must not be the folder of the files to convert."},
      {{"list", dir.NativeFile("missing")}, "does not exist"},
      {{"list", "--filter", "dwg", dir.Native()}, "--filter"},
      {{"list", "--sort", "colour", dir.Native()}, "--sort"},
      {{"info"}, "no files or folders were given"},
      {{"names"}, "subcommand is required"},
      {{"names", "import"}, "CSV is required"},
      {{"names", "export", dir.NativeFile("none.jww")}, "does not exist"},
  };
  for (const auto& c : cases) {
    const TRun run = Cli(c.args);
    // The first case has no arguments at all, so args[0] may be read only after the check for
    // empty.
    const std::string label = c.args.empty() ? "(no arguments)" : c.args[0] + " ... " + c.message;
    EXPECT_EQ(run.Status, 2) << label << "\n" << run.Err;
    EXPECT_TRUE(Contains(run.Err, c.message)) << label << "\nstderr: " << run.Err;
  }
  // Nothing was written by any of them.
  EXPECT_TRUE(ListFolder(FromUtf8(dest), u"*").empty());
  // A settings file named with -s that does not exist must not come into being through convert;
  // only names import creates one.
  EXPECT_FALSE(IsFile(dir.File(u"none.dat")));
}

TEST(CliNames, ExportImportRoundTripKeepsTheRestOfTheSettingsFile) {
  TTempDir dir;
  const Text settingsPath = dir.File(u"veltrano.dat");
  TWindowState window;
  // None of these window values, nor the SXF and Unicode settings below, has a column in the CSV.
  // Finding them again after the import shows that it reads the existing file and writes the rest
  // of it back.
  window.Left = 123;
  window.preFolder = u"/参照";
  window.DestFolder = u"/out";
  window.FilterIndex = 2;
  TConvertSettings before;
  // Two old names for the import to deal with: group 0 has a row in the CSV and is replaced, layer
  // 5 has none and must end up empty.
  before.GroupNames[0] = u"old";
  before.LayerNames[5] = u"gone";
  before.SxfColorNamesOn = 1;
  before.SxfColorNamePrefix = u"色";
  before.UseUnicode = true;
  ASSERT_TRUE(WriteSettingsFile(settingsPath, window, before));

  const std::string csv = dir.NativeFile("names.csv");
  // An empty layer field makes the row name a group. Digits are hexadecimal in either case, and a
  // layer's index is group * 16 + layer: "1,F" is 16 + 15 = 0x1F, and "f,e" is 240 + 14 = 0xFE.
  // The quoted name holds a comma, and the last one is a character that takes two UTF-16 units.
  WriteCsv(csv, {"0,,平面図", "0,0,通り芯", "1,F,\"壁, 外部\"", "f,e,𠮷"});
  const TRun imported = Cli({"names", "import", csv, "-s", ToUtf8(settingsPath)});
  ASSERT_EQ(imported.Status, 0) << imported.Err;
  // 272 is 16 groups plus 16 * 16 layers; the 4 are the rows that carry a name.
  EXPECT_TRUE(Contains(imported.Out, "4 of 272 names"));

  TWindowState windowAfter;
  TConvertSettings after;
  ASSERT_EQ(LoadSettingsFile(settingsPath, windowAfter, after), TSettingsLoad::Read);
  EXPECT_EQ(windowAfter, window);
  EXPECT_EQ(after.GroupNames[0], u"平面図");
  EXPECT_EQ(after.LayerNames[0], u"通り芯");
  EXPECT_EQ(after.LayerNames[0x1F], u"壁, 外部");
  EXPECT_EQ(after.LayerNames[0xFE], u"𠮷");
  EXPECT_EQ(after.LayerNames[5], u"");  // the CSV describes every name
  EXPECT_EQ(after.SxfColorNamesOn, 1);
  EXPECT_EQ(after.SxfColorNamePrefix, u"色");
  EXPECT_TRUE(after.UseUnicode);

  // Export gives every name back, in a file the importer reads to the same names.
  const TRun exported = Cli({"names", "export", ToUtf8(settingsPath)});
  ASSERT_EQ(exported.Status, 0) << exported.Err;
  // UTF-8 with a byte-order mark for Excel, the system's line ends.
  EXPECT_EQ(exported.Out.rfind("\xEF\xBB\xBFgroup,layer,name" + Nl(), 0), 0u);
  TNamesCsv parsed;
  TNamesCsvError error;
  ASSERT_TRUE(ReadNamesCsv(exported.Out, parsed, error)) << error.ToString();
  // Export writes a row for empty names too: the four rows imported come back as 272.
  EXPECT_EQ(parsed.Entries.size(), 272u);
  // Starts from fresh settings, so that the names compared below can only have come from the
  // exported text.
  TConvertSettings reread;
  ApplyNamesCsv(parsed, reread);
  EXPECT_EQ(reread.GroupNames, after.GroupNames);
  EXPECT_EQ(reread.LayerNames, after.LayerNames);

  const std::string file = dir.NativeFile("out.csv");
  const TRun toFile = Cli({"names", "export", ToUtf8(settingsPath), "-o", file});
  ASSERT_EQ(toFile.Status, 0) << toFile.Err;
  const TBytes written = ReadFileBytes(file);
  // The file and standard output must agree byte for byte, byte-order mark and line ends included.
  EXPECT_EQ(std::string(written.begin(), written.end()), exported.Out);
  const TRun noBom = Cli({"names", "export", ToUtf8(settingsPath), "--no-bom"});
  ASSERT_EQ(noBom.Status, 0) << noBom.Err;
  EXPECT_EQ("\xEF\xBB\xBF" + noBom.Out, exported.Out);
}

// What Japanese Excel saves as "CSV": code page 932 without a byte-order mark.
TEST(CliNames, ImportTakesCodePage932AndRefusesNamesWithLineBreaks) {
  TTempDir dir;
  const Text settingsPath = dir.File(u"veltrano.dat");
  const std::string csv = dir.NativeFile("excel.csv");
  // group,layer,name / 0,,平面図 / 0,1,ｱ-1 in code page 932
  WriteFileBytes(csv, TBytes{'g', 'r', 'o', 'u', 'p', ',', 'l', 'a', 'y', 'e', 'r', ',', 'n', 'a', 'm', 'e', '\r', '\n',
                             '0', ',', ',', 0x95, 0xBD, 0x96, 0xCA, 0x90, 0x7D, '\r', '\n',
                             '0', ',', '1', ',', 0xB1, '-', '1', '\r', '\n'});
  // These bytes are not valid UTF-8, since a character cannot begin with 0x95 or 0xB1, so the
  // importer has to fall back to the code page. No settings file exists yet; this import creates
  // it.
  const TRun imported = Cli({"names", "import", csv, "-s", ToUtf8(settingsPath)});
  ASSERT_EQ(imported.Status, 0) << imported.Err;
  const TConvertSettings names = ReadSettingsNames(settingsPath);
  EXPECT_EQ(names.GroupNames[0], u"平面図");
  EXPECT_EQ(names.LayerNames[1], u"ｱ-1");

  const std::string broken = dir.NativeFile("broken.csv");
  WriteCsv(broken, {"0,,ok", "0,2,\"two\nlines\""});
  const TRun refused = Cli({"names", "import", broken, "-s", ToUtf8(settingsPath)});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_TRUE(Contains(refused.Err, "line 3")) << refused.Err;
  EXPECT_TRUE(Contains(refused.Err, "line break")) << refused.Err;
  // The row "0,,ok" ahead of the bad one is valid, yet group 0 keeps its name from the first
  // import: a CSV is applied whole or not at all.
  EXPECT_EQ(ReadSettingsNames(settingsPath).GroupNames[0], u"平面図");
}

TEST(CliNames, MalformedCsvNamesTheLineAndChangesNothing) {
  TTempDir dir;
  const Text settingsPath = dir.File(u"veltrano.dat");
  TConvertSettings settings;
  settings.GroupNames[3] = u"keep";
  ASSERT_TRUE(WriteSettingsFile(settingsPath, TWindowState{}, settings));
  // Compared as bytes, not as loaded settings, so that even rewriting the file with equal content
  // in another form would fail the test.
  const TBytes before = ReadFileBytes(ToUtf8(settingsPath));

  const std::string csv = dir.NativeFile("bad.csv");
  WriteCsv(csv, {"0,,ok", "0,G,bad digit"});  // the second row is on line 3
  const TRun run = Cli({"names", "import", csv, "-s", ToUtf8(settingsPath)});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(Contains(run.Err, "line 3")) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "bad.csv")) << run.Err;
  EXPECT_EQ(ReadFileBytes(ToUtf8(settingsPath)), before);

  // The same file given to a conversion stops it before anything is written.
  ASSERT_TRUE(MakeFolder(dir.File(u"out")));
  WriteJwc(dir.File(u"a.jwc"));
  // The settings file, destination and drawing are all in order here, which leaves the CSV as the
  // only reason to stop.
  const TRun convert = Cli({"convert", "-s", ToUtf8(settingsPath), "-d", dir.NativeFile("out"), "--names", csv,
                            dir.NativeFile("a.jwc")});
  EXPECT_EQ(convert.Status, 2);
  EXPECT_TRUE(Contains(convert.Err, "line 3")) << convert.Err;
  EXPECT_FALSE(IsFile(dir.File(u"out/a.jwc")));
}

TEST(CliNames, ImportCreatesAMissingSettingsFileAndRefusesABinaryOne) {
  TTempDir dir;
  const std::string csv = dir.NativeFile("n.csv");
  WriteCsv(csv, {"2,,配置図"});
  // The folder "new" does not exist either, so the import has to make the folder as well as the
  // file.
  const Text fresh = dir.File(u"new/veltrano.dat");
  const TRun created = Cli({"names", "import", csv, "-s", ToUtf8(fresh)});
  ASSERT_EQ(created.Status, 0) << created.Err;
  EXPECT_TRUE(Contains(created.Out, "Created"));
  EXPECT_EQ(ReadSettingsNames(fresh).GroupNames[2], u"配置図");

  const std::string binary = dir.NativeFile("image.dat");
  WriteFileBytes(binary, TBytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0});
  const TRun refused = Cli({"names", "import", csv, "-s", binary});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_TRUE(Contains(refused.Err, "not a settings file")) << refused.Err;
  // The refusal has to come before the file is opened for writing, or its content would already be
  // lost.
  EXPECT_EQ(ReadFileBytes(binary), (TBytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0}));

  // A names CSV given as the settings file (an easy slip) is not overwritten with settings.
  const std::string other = dir.NativeFile("other.csv");
  WriteCsv(other, {"1,,立面図"});
  // Kept to show that the refused file is still the same CSV afterwards, byte for byte.
  const TBytes otherBytes = ReadFileBytes(other);
  const TRun slip = Cli({"names", "import", csv, "-s", other});
  EXPECT_EQ(slip.Status, 2);
  EXPECT_TRUE(Contains(slip.Err, "not a settings file")) << slip.Err;
  EXPECT_EQ(ReadFileBytes(other), otherBytes);
}

TEST(CliNames, ExportReadsTheNamesOfADrawing) {
  TTempDir dir;
  WriteJwc(dir.File(u"plan.jwc"));
  const TRun run = Cli({"names", "export", dir.NativeFile("plan.jwc")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The line end on both sides makes this match a whole row, so "0,,1F" cannot be found inside a
  // longer line. The last of the three checks, "F,F,", shows that a layer without a name still
  // gets its row.
  EXPECT_TRUE(Contains(run.Out, Nl() + "0,,1F" + Nl()));
  EXPECT_TRUE(Contains(run.Out, Nl() + "0,1,walls" + Nl()));
  EXPECT_TRUE(Contains(run.Out, Nl() + "F,F," + Nl()));

  // A file named like a drawing that is none is refused, not read as a settings file.
  WriteFileBytes(dir.NativeFile("fake.jww"), TBytes(300, 'x'));
  const TRun fake = Cli({"names", "export", dir.NativeFile("fake.jww")});
  // Status 1, not 2: the command line is right and the file exists, but its content is no drawing.
  // A missing file given to the same command ends with 2.
  EXPECT_EQ(fake.Status, 1);
  EXPECT_TRUE(Contains(fake.Err, "is not a Jw_cad drawing")) << fake.Err;
  // With output redirected to a file, a failed export must not leave a header or part of a table
  // there.
  EXPECT_EQ(fake.Out, "");
}

TEST(CliList, TableAndJsonShowEveryFileWithMemoAndVersion) {
  TTempDir dir;
  // The memo is stored with a space in it, and the list is expected to show it without.
  WriteJwc(dir.File(u"b.jwc"), u"メモ 一");
  WriteFileBytes(dir.NativeFile("a.txt"), TBytes(12000, 'a'));
  WriteFileBytes(dir.NativeFile("C.jww"), TBytes(900, 0));  // not a drawing: empty version
  ASSERT_TRUE(MakeFolder(dir.File(u"folder.jww")));

  const TRun json = Cli({"list", "--json", dir.Native()});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const auto rows = nlohmann::json::parse(json.Out);
  // Four entries were made, but folder.jww is a folder: its extension alone must not bring it into
  // the list.
  ASSERT_EQ(rows.size(), 3u);
  // Sorted by name by default, a-z without regard to letter case.
  EXPECT_EQ(rows[0]["name"], "a.txt");
  EXPECT_EQ(rows[1]["name"], "b.jwc");
  // By character code the capital C would sort ahead of both other names, so its last place shows
  // that letter case is ignored.
  EXPECT_EQ(rows[2]["name"], "C.jww");
  EXPECT_EQ(rows[1]["type"], ".jwc");
  EXPECT_EQ(rows[1]["memo"], "メモ一");
  EXPECT_EQ(rows[1]["version"], "DOS");
  // In JSON the size is a number in bytes, not text formatted for reading.
  EXPECT_EQ(rows[0]["size"], 12000);
  EXPECT_EQ(rows[2]["version"], "");
  EXPECT_EQ(rows[2]["type"], ".jww");

  const TRun bySize = Cli({"list", "--json", "--sort", "size", "--desc", "--filter", "jw?", dir.Native()});
  ASSERT_EQ(bySize.Status, 0) << bySize.Err;
  const auto sized = nlohmann::json::parse(bySize.Out);
  // The pattern "jw?" keeps .jwc and .jww and drops a.txt, which is the largest file and would
  // otherwise come first.
  ASSERT_EQ(sized.size(), 2u);
  EXPECT_GT(sized[0]["size"].get<int>(), sized[1]["size"].get<int>());

  // The filter is given in capitals and still has to match b.jwc.
  const TRun table = Cli({"list", "--filter", "JWC", dir.Native()});
  ASSERT_EQ(table.Status, 0) << table.Err;
  ASSERT_TRUE(Contains(table.Out, "NAME")) << table.Out;
  EXPECT_TRUE(Contains(table.Out, "メモ一"));
  EXPECT_FALSE(Contains(table.Out, "a.txt"));
  // Columns line up: the memo column starts at the same place in the header and the row,
  // counting a full-width character as two columns.
  const auto lines = [&] {
    // Collects only lines that end in a line feed; text after the last one would be dropped, so
    // the table's last row must be ended too.
    std::vector<std::string> v;
    std::size_t start = 0;
    for (std::size_t p; (p = table.Out.find('\n', start)) != std::string::npos; start = p + 1)
      v.push_back(table.Out.substr(start, p - start));
    return v;
  }();
  // The header and the one .jwc file. The checks below index both lines and must not run with
  // fewer.
  ASSERT_EQ(lines.size(), 2u);
  // Gives the display width of what stands before `part`. Byte offsets would not do, because a
  // full-width character takes three bytes in UTF-8 but two columns: "メモ一" is 9 bytes and 6
  // columns wide. `part` has to occur in the line; if it does not, the width of the whole line
  // comes back.
  const auto column = [](const std::string& line, const std::string& part) {
    const Text before = FromUtf8(line.substr(0, line.find(part)));
    int width = 0;
    for (char16_t c : before) width += IsHalfWidthChar(c) ? 1 : 2;
    return width;
  };
  EXPECT_EQ(column(lines[0], "MEMO"), column(lines[1], "メモ一"));
  // The version column comes after the full-width memo or before it, so it is measured by width as
  // well.
  EXPECT_EQ(column(lines[0], "VER"), column(lines[1], "DOS"));
}

TEST(CliInfo, ShowsNamesAndCountsAndReportsFilesThatAreNotDrawings) {
  TTempDir dir;
  WriteJwc(dir.File(u"plan.jwc"), u"memo line");
  WriteFileBytes(dir.NativeFile("note.txt"), TBytes(10, 'n'));

  const TRun json = Cli({"info", "--json", dir.NativeFile("plan.jwc")});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const auto all = nlohmann::json::parse(json.Out);
  ASSERT_EQ(all.size(), 1u);
  const auto& info = all[0];
  EXPECT_EQ(info["format"], "JWC");
  EXPECT_EQ(info["version"], "DOS");
  EXPECT_EQ(info["memo"], "memo line");
  // The sizes are asserted before elements are read, because reading past the end of a const JSON
  // array is undefined. A group is an object with a name and its layers, while a layer is just its
  // name.
  ASSERT_EQ(info["groups"].size(), 16u);
  EXPECT_EQ(info["groups"][0]["name"], "1F");
  ASSERT_EQ(info["groups"][15]["layers"].size(), 16u);
  EXPECT_EQ(info["groups"][0]["layers"][1], "walls");
  EXPECT_EQ(info["entities"]["lines"], 4);
  EXPECT_EQ(info["entities"]["arcs"], 1);
  EXPECT_EQ(info["entities"]["texts"], 1);
  EXPECT_EQ(info["entities"]["points"], 1);
  // The total is the sum of the kinds: 4 lines + 1 arc + 1 text + 1 point = 7.
  EXPECT_EQ(info["entities"]["total"], 7);

  // A missing file stops info before the first (CliExitTest); a file that is no drawing is reported.
  const TRun text = Cli({"info", dir.NativeFile("plan.jwc"), dir.NativeFile("note.txt")});
  // One bad file sets the status to 1 but does not hold back the good one: the drawing is still
  // described on standard output, and only the complaint goes to standard error.
  EXPECT_EQ(text.Status, 1);
  EXPECT_TRUE(Contains(text.Out, "JWC drawing, version DOS"));
  EXPECT_TRUE(Contains(text.Out, "group 0: \"1F\""));
  EXPECT_TRUE(Contains(text.Out, "layer 0-1: \"walls\""));
  EXPECT_TRUE(Contains(text.Out, "layer F-F: \"\""));
  EXPECT_TRUE(Contains(text.Out, "entities: 7 (lines 4, arcs 1, points 1, texts 1)"));
  EXPECT_TRUE(Contains(text.Err, "note.txt: not a Jw_cad drawing")) << text.Err;
}

// A drawing's texts reach the terminal with their control characters escaped, the same way in
// every command, so that none can clear the screen or break a line; JSON keeps them as they are.
// A name loses its control characters on reading already: no command shows them raw either.
TEST(CliOutput, ControlCharactersOfADrawingAreShownEscaped) {
  TCliPlace p;
  testkit::THeaderSample header = testkit::MakeHeaderSample(700);
  // Holds the terminal sequence that clears the screen (escape, then "[2J"), a line feed and the
  // delete character, so each kind of control character is tried at once.
  header.h.strMemo = u"a\x1b[2Jb\nc\x7f";
  header.layers[1].aStrLayName = u"w\x1b\nx";
  const std::string drawing = p.dir.NativeFile("plan.jww"), csv = p.dir.NativeFile("names.csv");
  WriteFileBytes(drawing, testkit::SmallDrawing(header));
  WriteCsv(csv, {"0,1,壁"});
  // Counts the control characters left in the output. Line feeds are allowed because they end the
  // program's own lines. The test for c >= 0 leaves out the bytes of UTF-8 characters, which are
  // negative where char is signed and would otherwise count as below 0x20.
  const auto raw = [](const std::string& out) {
    return std::count_if(out.begin(), out.end(), [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7f; });
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  // The same drawing goes through four commands. info escapes every control character of the memo,
  // while list has already dropped the escape and the line feed and is left with only the delete
  // character to escape. The layer name, stored as w, escape, line feed, x, is "wx" in info, check
  // and convert alike.
  const Case cases[] = {
      {{"info", drawing}, {"memo: \"a\\x1b[2Jb\\nc\\x7f\"", "layer 0-1: \"wx\""}},
      {{"list", p.dir.Native()}, {"a[2Jbc\\x7f"}},  // the list's memo drops spaces and line breaks itself
      {{"check", "-s", p.settings, "--names", csv, drawing}, {"layer 0-1: \"wx\" -> \"壁\""}},
      {{"convert", "--dry-run", "-s", p.settings, "--names", csv, "-d", p.out, drawing}, {"layer 0-1: \"wx\" -> \"壁\""}},
  };
  for (const Case& c : cases) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(raw(run.Out), 0) << c.args[0] << "\n" << run.Out;
    for (const std::string& text : c.shown) EXPECT_TRUE(Contains(run.Out, text)) << c.args[0] << "\n" << run.Out;
  }
  const TRun json = Cli({"info", "--json", drawing});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const auto info = nlohmann::json::parse(json.Out);
  // Compared after parsing, which undoes JSON's own escapes, so the memo must come back exactly as
  // it was stored.
  EXPECT_EQ(info[0]["memo"], "a\x1b[2Jb\nc\x7f");
}

TEST(CliInfo, FigureFilesShowWhatTheirHeaderHolds) {
  TTempDir dir;
  WriteFileBytes(dir.NativeFile("part.jws"), JwsBytes(600));
  // The first four numbers are the counts of lines, arcs, points and texts: 3 + 1 + 2 + 4 gives
  // the 10 entities expected below.
  WriteFileBytes(dir.NativeFile("sym.jwk"), JwkBytes("DOOR", "W900", "3,1,2,4,0,0,1,0,1"));
  WriteFileBytes(dir.NativeFile("short.jws"), JwsBytes(600, 300));  // signature and version, header cut short
  WriteFileBytes(dir.NativeFile("old.jws"), JwsBytes(229));

  const TRun text = Cli({"info", dir.NativeFile("part.jws"), dir.NativeFile("sym.jwk")});
  EXPECT_EQ(text.Status, 0) << text.Err;
  // The line feed straight after the version is part of the check: nothing more may follow on that
  // line.
  EXPECT_TRUE(Contains(text.Out, "part.jws: JWS figure file, version 600\n")) << text.Out;
  // The two header texts are one memo of two lines. The text output joins them with " / ", while
  // JSON keeps the line break between them.
  EXPECT_TRUE(Contains(text.Out, "sym.jwk: JWK figure file, version DOS\n  memo: \"DOOR / W900\"\n")) << text.Out;
  EXPECT_TRUE(Contains(text.Out, "entities: 10 (lines 3, arcs 1, points 2, texts 4)")) << text.Out;
  EXPECT_FALSE(Contains(text.Out, "group 0")) << "a figure file's header holds no names";
  EXPECT_EQ(text.Err, "");

  const TRun json = Cli({"info", "--json", dir.NativeFile("part.jws"), dir.NativeFile("sym.jwk")});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const auto all = nlohmann::json::parse(json.Out);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["kind"], "figure");
  EXPECT_EQ(all[0]["format"], "JWS");
  EXPECT_EQ(all[0]["version"], "600");
  // The key is left out altogether for a JWS file; an empty memo would wrongly suggest that the
  // header has a place for one.
  EXPECT_FALSE(all[0].contains("memo"));
  EXPECT_EQ(all[1]["format"], "JWK");
  EXPECT_EQ(all[1]["version"], "DOS");
  EXPECT_EQ(all[1]["memo"], "DOOR\r\nW900");
  EXPECT_EQ(all[1]["entities"]["points"], 2);

  // A figure file the probe cannot read whole, or of a version it does not know, is still a failure.
  const TRun bad = Cli({"info", dir.NativeFile("short.jws"), dir.NativeFile("old.jws")});
  EXPECT_EQ(bad.Status, 1);
  // The two failures read differently: the short file is recognised by its signature and version
  // but ends too soon, while the other carries a version that is not accepted and so does not
  // count as a drawing at all.
  EXPECT_TRUE(Contains(bad.Err, "short.jws: it could not be read")) << bad.Err;
  EXPECT_TRUE(Contains(bad.Err, "old.jws: not a Jw_cad drawing")) << bad.Err;
  EXPECT_EQ(bad.Out, "");
}

TEST(CliInfo, RealFigureFilesShowTheirVersion) {
  VELTRANO_REQUIRE_CORPUS();
  const TRun run = Cli({"info", "--json", veltrano::testkit::CorpusFile("jdo.jws"),
                        veltrano::testkit::CorpusFile("S12.jws")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto all = nlohmann::json::parse(run.Out);
  ASSERT_EQ(all.size(), 2u);
  // Results come in the order of the arguments, and versions are strings, as for the figure files
  // made by hand.
  EXPECT_EQ(all[0]["format"], "JWS");
  EXPECT_EQ(all[0]["version"], "351");
  EXPECT_EQ(all[1]["version"], "700");
}

// Without a folder, list lists the current one, as ls does.
TEST(CliList, WithoutAFolderListsTheCurrentOne) {
  TCliPlace p;
  WriteJwc(p.dir.File(u"plan.jwc"));
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole test process, and the program started by Cli takes it
  // over. That is how it comes to list this folder without being given a path.
  std::filesystem::current_path(platform::FsPath(p.dir.Path()));
  const TRun here = Cli({"list"});
  // Put back before the first assertion, because a failing ASSERT leaves the test at once. Later
  // tests would then run inside a temporary folder that is about to be removed.
  std::filesystem::current_path(before);
  ASSERT_EQ(here.Status, 0) << here.Err;
  EXPECT_TRUE(Contains(here.Out, "plan.jwc")) << here.Out;
  EXPECT_TRUE(Contains(here.Out, "DOS")) << here.Out;
}
