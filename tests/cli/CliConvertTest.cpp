// veltrano-cli convert, run as a user runs it.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::ReadFileBytes;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

namespace {

// A folder of sources beside the destination and the empty settings file.
struct TConvertFolders : TCliPlace {
  // Members are built after the base, so dir is ready when src is derived from it. The destination
  // is the base's out, and the tests write into it without creating it, so only src has to be made
  // here.
  std::string src = dir.NativeFile("src");
  // A constructor cannot use ASSERT_TRUE, which needs a plain return, so a folder that cannot be
  // made is recorded as a failure and the test body still runs.
  TConvertFolders() { EXPECT_TRUE(MakeFolder(FromUtf8(src))); }
  // Joined with "/" on each platform. The report quotes a source path as it was given, so expected
  // texts are built from src + "/" + name too, while Written is for destination paths.
  Text Src(const std::string& name) const { return FromUtf8(src + "/" + name); }
  Text Out(const std::string& name) const { return FromUtf8(out + "/" + name); }
  // A file of the destination as the program names it: joined with the system's separator.
  std::string Written(const std::string& name) const { return ToUtf8(JoinPath(FromUtf8(out), FromUtf8(name))); }
  // The fixed options come first and the extra ones follow in the order given, so a test passes
  // its own options and then its drawings. Nothing here supplies names: a caller that gives
  // neither names nor --keep-empty is refused with status 2.
  std::vector<std::string> Convert(std::vector<std::string> extra) const {
    std::vector<std::string> args{"convert", "-s", settings, "-d", out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// Typical names, with one too long for a JWC layer (ハッチング: 10 half-width units of 8).
const std::vector<std::string> kNames = {"0,,平面図", "0,0,通り芯", "0,1,壁", "0,2,ハッチング", "1,,立面図"};

}  // namespace

// Runs one drawing over an older output of the same name and then checks the source bytes, the
// backup, the names read back, the entities and the report text.
TEST(CliConvert, JwcGetsTheNamesAndTheSourceStaysUntouched) {
  TConvertFolders f;
  WriteJwc(f.Src("plan.jwc"));
  WriteJwc(f.Out("plan.jwc"), u"older output");  // replaced, and kept as plan.BAK first
  // Both files are read before the run, because the run replaces the older output and afterwards
  // its bytes exist only in the backup.
  const TBytes source = ReadFileBytes(f.src + "/plan.jwc");
  const TBytes older = ReadFileBytes(f.out + "/plan.jwc");
  const std::string csv = f.dir.NativeFile("names.csv");
  WriteCsv(csv, kNames);

  const TRun run = Cli(f.Convert({"--names", csv, f.src + "/plan.jwc"}));
  // An assertion that stops the test: the checks below read files that exist only if the run
  // succeeded. The program's own output is printed to explain a failure.
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFileBytes(f.src + "/plan.jwc"), source);
  EXPECT_EQ(ReadFileBytes(f.out + "/plan.BAK"), older);

  TJwcNames names;
  ASSERT_TRUE(ReadJwc(f.Out("plan.jwc"), names));
  // A row with an empty layer field names the group itself, so "0,,平面図" lands in Groups[0], while
  // "0,1,壁" lands in Layers[1].
  EXPECT_EQ(names.Groups[0], u"平面図");
  EXPECT_EQ(names.Groups[1], u"立面図");
  // No row names group 2, and without --keep-empty a missing row means an empty name. The same
  // holds for layer 255 below.
  EXPECT_EQ(names.Groups[2], u"");
  EXPECT_EQ(names.Layers[0], u"通り芯");
  EXPECT_EQ(names.Layers[1], u"壁");
  EXPECT_EQ(names.Layers[2], u"ハッチン");  // cut to 8 half-width units
  EXPECT_EQ(names.Layers[255], u"");
  // Renaming must not touch the entities, so the counts have to be those of the drawing that
  // WriteJwc produces.
  EXPECT_EQ(names.Lines, 4);
  EXPECT_EQ(names.Arcs, 1);
  EXPECT_EQ(names.Texts, 1);
  EXPECT_EQ(names.Points, 1);

  // group 0 "1F" -> 平面図, group 1, layers 0-0, 0-1 ("walls" -> 壁) and 0-2.
  EXPECT_TRUE(Contains(run.Out, "converted  " + f.src + "/plan.jwc -> " + f.Written("plan.jwc") + " (JWC, 5 names changed;"))
      << run.Out;
  EXPECT_TRUE(Contains(run.Out, "kept as plan.BAK")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "warning: layer 0-2: cut to the format's limit of 8 half-width units: \"ハッチング\" -> \"ハッチン\""))
      << run.Out;
  // The newlines at both ends make this match a whole line, so an extra count or a changed ending
  // in the summary fails the test.
  EXPECT_TRUE(Contains(run.Out, "\nConverted: 1, unchanged: 0, skipped: 0, failed: 0, not reached: 0. 1 replaced file kept as .BAK.\n")) << run.Out;
  // The cut name is reported on standard output with the rest of the report. A run that ends with
  // status 0 leaves the error stream empty, even when it warns.
  EXPECT_EQ(run.Err, "");
}

// Names that come from nowhere, or from a file that is not what -s expects, would erase every
// name of every drawing: each is refused before anything is written, saying how to give names.
TEST(CliConvert, RefusesToEraseEveryNameForWantOfNames) {
  TConvertFolders f;
  WriteJwc(f.Src("plan.jwc"));
  const std::string headerOnly = f.dir.NativeFile("empty.csv"), names = f.dir.NativeFile("names.csv");
  const std::string rules = f.dir.NativeFile("rules.csv");
  WriteCsv(headerOnly, {});
  WriteCsv(names, kNames);
  const std::string rulesHeader = "Scope, From, To\r\n";
  // The header alone, with no data row, has to be enough for the file to be recognised as a rules
  // CSV. It is written as raw bytes because WriteCsv is the helper for names files.
  WriteFileBytes(rules, TBytes(rulesHeader.begin(), rulesHeader.end()));
  const std::string binary = f.dir.NativeFile("image.dat");
  WriteFileBytes(binary, TBytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0});
  const std::string drawing = f.src + "/plan.jwc";
  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  // Each row pairs a full command line with a piece of the message it must give. The rows share
  // one destination, so the single check after the loop covers them together. Args needs at least
  // three entries, because the loop prints Args[2].
  const TCase cases[] = {
      // The settings file (empty in every test) and nothing else.
      {{"convert", "-s", f.settings, "-d", f.out, drawing}, "names no group or layer"},
      {{"convert", "-s", f.settings, "-d", f.out, "--names", headerOnly, drawing}, "names file '" + headerOnly + "' names no"},
      {{"convert", "-s", f.settings, "-d", f.out, "--dry-run", drawing}, "--names, --set, --names-from, -s"},
      {{"convert", "-s", names, "-d", f.out, drawing}, "is a names CSV, not a settings file; give it with --names"},
      {{"convert", "-s", drawing, "-d", f.out, drawing}, "is a drawing, not a settings file"},
      {{"convert", "-s", rules, "-d", f.out, drawing}, "is a rules CSV"},
      {{"convert", "-s", binary, "-d", f.out, drawing}, "is not a settings file"},
      {{"check", "-s", f.settings, drawing}, "every group and layer name would be erased"},
      {{"check", "-s", names, drawing}, "give it with --names"},
      {{"check", "--names", headerOnly, drawing}, "names no group or layer"},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli(c.Args);
    // Args[2] is the value of the first option in each row, such as the settings path after -s or
    // the CSV after --names. With the last argument, the drawing, it tells which row failed.
    EXPECT_EQ(run.Status, 2) << c.Args[2] << " " << c.Args.back() << run.Out << run.Err;
    EXPECT_TRUE(Contains(run.Err, c.Says)) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  // FolderEntries lists names that begin with a dot as well, so a lock file left by a refused run
  // would fail here just like a drawing or a backup.
  EXPECT_EQ(testkit::FolderEntries(f.out), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(binary), (TBytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0}));
  const TRun ja = CliJa({"convert", "-s", names, "-d", f.out, drawing});
  EXPECT_EQ(ja.Status, 2);
  EXPECT_TRUE(Contains(ja.Err, "名前のCSVファイルで、設定ファイルではありません（--names で")) << ja.Err;

  // Empty names that keep the drawing's own erase nothing: allowed, the file is copied as it was.
  const TRun kept = Cli({"convert", "-s", f.settings, "-d", f.out, "--names", headerOnly, "--keep-empty", drawing});
  // The same header-only CSV was refused above with status 2. With --keep-empty an empty name
  // means "leave it", so the run is accepted and the drawing's own "1F" and "walls" survive.
  EXPECT_EQ(kept.Status, 0) << kept.Err;
  TJwcNames written;
  ASSERT_TRUE(ReadJwc(f.Out("plan.jwc"), written));
  EXPECT_EQ(written.Groups[0], u"1F");
  EXPECT_EQ(written.Layers[1], u"walls");

  // A name that some names erase is shown as an erasure, never as a blank.
  const std::string oneName = f.dir.NativeFile("one.csv");
  // One row is enough to pass the refusal tested above, since the names are no longer all empty.
  // Layer 0-1 has no row, so its "walls" would be lost, and the dry run has to say so.
  WriteCsv(oneName, {"0,,平面図"});
  const TRun dry = Cli({"convert", "-s", f.settings, "-d", f.out, "--names", oneName, "--dry-run", drawing});
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_TRUE(Contains(dry.Out, "layer 0-1: \"walls\" -> (erased)\n")) << dry.Out;
  const TRun dryJa = CliJa({"convert", "-s", f.settings, "-d", f.out, "--names", oneName, "--dry-run", drawing});
  EXPECT_TRUE(Contains(dryJa.Out, "レイヤ 0-1：\"walls\" -> （消去）")) << dryJa.Out;
}

TEST(CliConvert, DryRunWritesNothingAndListsTheChanges) {
  TConvertFolders f;
  WriteJwc(f.Src("plan.jwc"));
  // A file of the same name is put in the destination first, since a run that really wrote would
  // replace it and leave plan.BAK beside it.
  WriteJwc(f.Out("plan.jwc"), u"existing");
  const TBytes existing = ReadFileBytes(f.out + "/plan.jwc");
  const std::string csv = f.dir.NativeFile("names.csv");
  // Three rows but two changes: group 0 is already "1F". The last name has 5 characters of 2
  // half-width units each, 10 in all. 𠮷 takes two UTF-16 code units but still counts as one
  // character of 2 units, so the cut at 8 keeps the first four characters.
  WriteCsv(csv, {"0,,1F", "0,1,壁", "0,2,𠮷野家の線"});

  const TRun run = Cli(f.Convert({"--dry-run", "--names", csv, f.src + "/plan.jwc"}));
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFileBytes(f.out + "/plan.jwc"), existing);
  EXPECT_FALSE(IsFile(f.Out("plan.BAK")));
  // The one entry is the drawing put there at the start. The count also catches an output written
  // under an unexpected name, which the two checks above would miss.
  EXPECT_EQ(ListFolder(FromUtf8(f.out), u"*").size(), 1u);

  EXPECT_TRUE(Contains(run.Out, "would convert  " + f.src + "/plan.jwc")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "2 names would change")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "  layer 0-1: \"walls\" -> \"壁\"\n")) << run.Out;
  EXPECT_FALSE(Contains(run.Out, "group 0:")) << "an unchanged name is no change";
  // 𠮷野家の線 is 10 units: cut to 8 (𠮷野家の), and 𠮷 is not in code page 932.
  EXPECT_TRUE(Contains(run.Out, "warning: layer 0-2: cut to the format's limit of 8")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "warning: layer 0-2: characters outside code page 932 become \"?\"")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "(JWC has no Unicode form)")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "Dry run: 1 file checked, nothing written.")) << run.Out;
  EXPECT_FALSE(Contains(run.Out, "converted.")) << run.Out;
}

TEST(CliConvert, ParallelRunGivesTheSameFilesAndReport) {
  TConvertFolders f;
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jwc";
    // Each drawing gets a text of its own, so the outputs differ and a result written under
    // another drawing's name would show in the byte comparison.
    WriteJwc(f.Src(name), FromUtf8("drawing " + std::to_string(i)));
    files.push_back(f.src + "/" + name);
  }
  WriteFileBytes(f.src + "/note.txt", TBytes(5, 'n'));
  // The extension is a supported one and the content is not a drawing, so this file fails while
  // being read. note.txt is turned away for its type, which the report counts separately.
  WriteFileBytes(f.src + "/broken.jwc", TBytes(100, 'b'));
  files.insert(files.begin() + 2, f.src + "/note.txt");
  // The second position counts the note already inserted. The order becomes p0, p1, note, p2,
  // broken, p3, p4, p5, with good drawings before, between and after the two bad files.
  files.insert(files.begin() + 4, f.src + "/broken.jwc");
  const std::string csv = f.dir.NativeFile("names.csv");
  WriteCsv(csv, kNames);

  std::vector<std::string> serialArgs{"--names", csv, "-j", "1"};
  serialArgs.insert(serialArgs.end(), files.begin(), files.end());
  // In Japanese, so that the batch's own messages are those of the desktop program.
  const TRun serial = CliJa(f.Convert(serialArgs));
  std::vector<TBytes> serialOutputs;
  for (int i = 0; i < 6; ++i) serialOutputs.push_back(ReadFileBytes(f.out + "/p" + std::to_string(i) + ".jwc"));
  // The second run has to start from an empty destination as the first did. Files left in place
  // would be reported as unchanged, so the two reports would differ, and they could also pass for
  // output of the parallel run.
  for (const auto& field : ListFolder(FromUtf8(f.out), u"*")) ASSERT_TRUE(RemoveFile(FromUtf8(f.out + "/") + field.name));

  std::vector<std::string> parallelArgs{"--names", csv, "-j", "3"};
  parallelArgs.insert(parallelArgs.end(), files.begin(), files.end());
  const TRun parallel = CliJa(f.Convert(parallelArgs));

  EXPECT_EQ(serial.Status, 1);  // the unsupported and the broken file were not done
  EXPECT_EQ(parallel.Status, 1);
  // The whole text is compared, so the order in which three workers finish must not show in the
  // report, nor in the messages on the error stream.
  EXPECT_EQ(parallel.Out, serial.Out);
  EXPECT_EQ(parallel.Err, serial.Err);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ReadFileBytes(f.out + "/p" + std::to_string(i) + ".jwc"), serialOutputs[i]) << i;
  EXPECT_FALSE(IsFile(f.Out("broken.jwc")));
  EXPECT_FALSE(IsFile(f.Out("note.txt")));

  // The report follows the order given.
  const std::size_t p1 = serial.Out.find("/p1.jwc"), note = serial.Out.find("対象外  " + f.src + "/note.txt");
  const std::size_t broken = serial.Out.find("失敗  " + f.src + "/broken.jwc");
  // find returns npos, the largest value, when the text is missing. Without these two checks a
  // missing "broken" entry would still satisfy the order test below. A missing p1 needs no check,
  // as it would fail that test by itself.
  ASSERT_NE(note, std::string::npos) << serial.Out;
  ASSERT_NE(broken, std::string::npos) << serial.Out;
  EXPECT_LT(p1, note);
  EXPECT_LT(note, broken);
  // The last line counts every file, the ones not written too.
  const std::string last = "\n変換：6、変更なし：0、対象外：1、失敗：1、未変換：0。\n";
  // Takes as many characters from the end as the expected line has. The min keeps the start at 0
  // when the output is shorter, where a plain subtraction would wrap round and substr would throw.
  EXPECT_EQ(serial.Out.substr(serial.Out.size() - std::min(serial.Out.size(), last.size())), last) << serial.Out;
  // The messages of the batch: the unsupported type, and the summary of what failed.
  EXPECT_TRUE(Contains(serial.Err, "このファイル拡張子（種類）の変換には対応していません。")) << serial.Err;
  EXPECT_TRUE(Contains(serial.Err, "拡張子：.txt")) << serial.Err;
  // Two files were not converted, but the summary counts one: the unsupported type has its own
  // message and is not among the failures.
  EXPECT_TRUE(Contains(serial.Err, "1個のファイルを変換できませんでした。")) << serial.Err;
  EXPECT_TRUE(Contains(serial.Err, "ファイル名：broken.jwc")) << serial.Err;
}

TEST(CliConvert, NamesFromOneDrawingGoToMany) {
  TConvertFolders f;
  const std::string csv = f.dir.NativeFile("names.csv");
  WriteCsv(csv, kNames);
  // A named drawing: convert one with the CSV into a model folder.
  ASSERT_TRUE(MakeFolder(f.dir.File(u"model")));
  WriteJwc(f.Src("model.jwc"));
  // Written out instead of using f.Convert, which would put the model into out, the folder for the
  // results of the second run.
  const TRun model = Cli({"convert", "-s", f.settings, "-d", f.dir.NativeFile("model"), "--names", csv,
                          f.src + "/model.jwc"});
  ASSERT_EQ(model.Status, 0) << model.Err;

  WriteJwc(f.Src("a.jwc"));
  WriteJwc(f.Src("b.jwc"));
  const TRun run = Cli(f.Convert({"--names-from", f.dir.NativeFile("model/model.jwc"), f.src + "/a.jwc", f.src + "/b.jwc"}));
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const char* name : {"a.jwc", "b.jwc"}) {
    TJwcNames names;
    ASSERT_TRUE(ReadJwc(f.Out(name), names)) << name;
    EXPECT_EQ(names.Groups[0], u"平面図") << name;
    // The model is itself a JWC drawing, so the name was already cut from ハッチング to 8 units when
    // the model was made, and it is passed on in that form.
    EXPECT_EQ(names.Layers[2], u"ハッチン") << name;
  }

  WriteFileBytes(f.src + "/not.jww", TBytes(64, 'x'));
  const TRun bad = Cli(f.Convert({"--names-from", f.src + "/not.jww", f.src + "/a.jwc"}));
  // A names source that cannot be read stops the command with status 2 before a drawing is
  // converted. Status 1 is for a batch in which single files failed.
  EXPECT_EQ(bad.Status, 2);
  EXPECT_TRUE(Contains(bad.Err, "is not a Jw_cad drawing")) << bad.Err;
}

// ---------------------------------------------------------------- JWW drawings

namespace {

// Holds copies of what the tests compare, so that the loaded drawing can be released as soon as
// ReadJww returns.
struct TJwwFacts {
  Text Memo;
  std::int32_t Version = 0;
  std::vector<Text> Groups, Layers, SxfColors, SxfLineTypes;
  // In the order ReadJww fills them: EntLineN, EntEnkoN, EntTenN, EntMojiN, EntSunpoN, EntSolidN,
  // EntBlockN. The literal counts in the tests depend on this order.
  std::array<std::int32_t, 7> Counts{};
  std::int32_t UsedDefs = 0, Defs = 0;
  std::vector<Text> Images;
  bool Unicode = false;
};

// Returns false without touching facts when the file fails the check or the load. Names are
// appended to the lists, not assigned, so each call needs a fresh TJwwFacts, or the indexes would
// still point at the earlier drawing.
bool ReadJww(const Text& path, TJwwFacts& facts) {
  auto jww = std::make_unique<TJwwData>();
  jww->BindImageExp = false;
  jww->BindImageExr = true;
  if (!jww->FileCheck(path) || !jww->FileIn(path)) return false;
  facts.Memo = jww->Enthd.strMemo;
  facts.Version = jww->Enthd.jwVer;
  // Pushed in array order, so an index in these lists is the drawing's own index: Layers[2] is
  // EntLay[2].
  for (const auto& g : jww->EntLgrp) facts.Groups.push_back(g.aStrGLayName);
  for (const auto& l : jww->EntLay) facts.Layers.push_back(l.aStrLayName);
  for (const auto& c : jww->EntColS) facts.SxfColors.push_back(c.astrUDColorName);
  for (const auto& t : jww->EntLtpS) facts.SxfLineTypes.push_back(t.astrUDLTypeName);
  facts.Counts = {jww->EntLineN, jww->EntEnkoN, jww->EntTenN, jww->EntMojiN,
                  jww->EntSunpoN, jww->EntSolidN, jww->EntBlockN};
  facts.UsedDefs = jww->EntBlockNum;
  facts.Defs = jww->EntBlockDefN;
  for (int i = 0; i < jww->BindImageN; ++i) facts.Images.push_back(jww->BindImage[i].Fname);
  facts.Unicode = jww->MojiEncode;
  return true;
}

}  // namespace

TEST(CliConvert, RealDrawingGetsTheNamesAndKeepsEveryEntity) {
  VELTRANO_REQUIRE_CORPUS();
  TConvertFolders f;
  const std::string sample = veltrano::testkit::CorpusFile("sample.jww");
  // The corpus file itself is given as the source, not a copy, so its bytes are kept to show that
  // the run left it alone.
  const TBytes source = ReadFileBytes(sample);
  const std::string csv = f.dir.NativeFile("names.csv");
  WriteCsv(csv, kNames);

  const TRun run = Cli(f.Convert({"--names", csv, sample}));
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFileBytes(sample), source);
  // The bracket closes right after "changed". When an existing file is replaced, a semicolon and
  // the note on the backup follow there.
  EXPECT_TRUE(Contains(run.Out, "(JWW 700, 5 names changed)")) << run.Out;

  TJwwFacts before, after;
  ASSERT_TRUE(ReadJww(FromUtf8(sample), before));
  ASSERT_TRUE(ReadJww(f.Out("sample.jww"), after));
  EXPECT_EQ(after.Version, 700);
  EXPECT_EQ(after.Groups[0], u"平面図");
  EXPECT_EQ(after.Groups[1], u"立面図");
  EXPECT_EQ(after.Layers[2], u"ハッチング");  // JWW allows 254 units: nothing cut
  EXPECT_EQ(after.Layers[3], u"");
  EXPECT_EQ(after.Counts, before.Counts);
  // Comparing before with after would also pass if the reader found nothing both times, so the
  // figures are stated as well.
  EXPECT_EQ(after.Counts, (std::array<std::int32_t, 7>{2265, 69, 87, 64, 0, 0, 54}));
  // Every definition the drawing uses is in the output, and only those.
  EXPECT_EQ(after.Defs, before.UsedDefs);
  EXPECT_EQ(after.UsedDefs, before.UsedDefs);
  // No --sxf-colors is given, so these names must come through as they were. Index 1 is the first
  // one compared, and info calls it "black" below.
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(after.SxfColors[n], before.SxfColors[n]) << n;
  EXPECT_EQ(after.Memo, before.Memo);
  EXPECT_FALSE(after.Unicode);

  // info reads the converted names back as well.
  const TRun info = Cli({"info", "--json", f.out + "/sample.jww"});
  ASSERT_EQ(info.Status, 0) << info.Err;
  const auto json = nlohmann::json::parse(info.Out);
  EXPECT_EQ(json[0]["groups"][0]["name"], "平面図");
  EXPECT_EQ(json[0]["groups"][0]["layers"][2], "ハッチング");
  // The sum of the seven counts above: 2265 + 69 + 87 + 64 + 0 + 0 + 54 = 2539.
  EXPECT_EQ(json[0]["entities"]["total"], 2539);
  EXPECT_EQ(json[0]["sxfColorNames"]["1"], "black");
}

#ifdef VELTRANO_DEMO_GEN_PATH
TEST(CliConvert, GeneratedDrawingsKeepVersionImageAndTakeSxfAndUnicodeChoices) {
  TConvertFolders f;
  const TRun gen = RunProgram(VELTRANO_DEMO_GEN_PATH, {f.src});
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  const std::string csv = f.dir.NativeFile("names.csv");
  // The CSV lies beside src, not in it, so the listing of src below shows just the three generated
  // drawings.
  WriteCsv(csv, {"0,,平面図", "0,1,壁", "0,2,𠮷野家"});

  // The list shows each drawing's version; the names of a JWW drawing export like those of a JWC one.
  const TRun list = Cli({"list", "--json", f.src});
  ASSERT_EQ(list.Status, 0) << list.Err;
  const auto rows = nlohmann::json::parse(list.Out);
  // Has to stop the test on a wrong size: indexing a const JSON array past its end is undefined.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["version"], "600");
  EXPECT_EQ(rows[0]["memo"], "Veltranodemoplan(JWW6.00)");  // the list drops every space
  EXPECT_EQ(rows[1]["version"], "700");
  EXPECT_EQ(rows[2]["version"], "DOS");
  const TRun exported = Cli({"names", "export", f.src + "/plan-700.jww"});
  ASSERT_EQ(exported.Status, 0) << exported.Err;
  // Line ends on both sides make each row match as a whole line. The one in front also means that
  // "0,,1F" is not the first line of the export.
  EXPECT_TRUE(Contains(exported.Out, Nl() + "0,,1F" + Nl() + "0,0,lines" + Nl() + "0,1,walls" + Nl())) << exported.Out;

  // Without Unicode output the character outside code page 932 is warned of in the report.
  const TRun plain = Cli(f.Convert({"--dry-run", "--names", csv, f.src + "/plan-600.jww"}));
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_TRUE(Contains(plain.Out, "characters outside code page 932 become \"?\": \"𠮷野家\" -> \"?野家\" (--unicode keeps them)"))
      << plain.Out;

  const TRun run = Cli(f.Convert({"--names", csv, "--unicode", "--sxf-colors", "色", "--sxf-linetypes", "LT",
                                  f.src + "/plan-600.jww", f.src + "/plan-700.jww", f.src + "/plan.jwc"}));
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_FALSE(Contains(run.Out, "(--unicode keeps them)")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "(JWC has no Unicode form)")) << run.Out;  // the JWC still loses it

  for (const auto& [name, version] : {std::pair{"plan-600.jww", 600}, std::pair{"plan-700.jww", 700}}) {
    TJwwFacts before, after;
    ASSERT_TRUE(ReadJww(f.Src(name), before)) << name;
    ASSERT_TRUE(ReadJww(f.Out(name), after)) << name;
    EXPECT_EQ(after.Version, version) << name;
    EXPECT_EQ(after.Groups[0], u"平面図") << name;
    EXPECT_EQ(after.Layers[2], u"𠮷野家") << name;
    EXPECT_TRUE(after.Unicode) << name;
    // The option gives a prefix and the number is appended: index 17 becomes 色17, and so on to
    // 色256. Index 16, just below the renamed range, has to keep its old name.
    EXPECT_EQ(after.SxfColors[17], u"色17") << name;
    EXPECT_EQ(after.SxfColors[256], u"色256") << name;
    EXPECT_EQ(after.SxfColors[16], before.SxfColors[16]) << name;
    EXPECT_EQ(after.SxfLineTypes[32], u"LT32") << name;
    EXPECT_EQ(after.Counts, before.Counts) << name;
    EXPECT_EQ(after.Defs, 1) << name;
    EXPECT_EQ(after.Memo, before.Memo) << name;
  }
  TJwwFacts image;
  ASSERT_TRUE(ReadJww(f.Out("plan-700.jww"), image));
  EXPECT_EQ(image.Images, std::vector<Text>{u"site.bmp"});

  // Workers that load drawings binding images of one name at once each keep their own copy.
  ASSERT_TRUE(MakeFolder(f.dir.File(u"many")));
  ASSERT_TRUE(MakeFolder(f.dir.File(u"many-out")));
  // No names are given, so --keep-empty is needed for the run to be accepted at all. Four workers
  // share eight drawings, so several are loaded at the same time.
  std::vector<std::string> args{"convert", "-s", f.settings, "--keep-empty", "-d", f.dir.NativeFile("many-out"), "-j", "4"};
  const TBytes plan700 = ReadFileBytes(f.src + "/plan-700.jww");
  for (int i = 0; i < 8; ++i) {
    const std::string copy = f.dir.NativeFile("many/p" + std::to_string(i) + ".jww");
    // The copies are identical byte for byte, so each binds an image called site.bmp, and workers
    // sharing one file of that name would get in each other's way.
    WriteFileBytes(copy, plan700);
    args.push_back(copy);
  }
  const TRun many = Cli(args);
  ASSERT_EQ(many.Status, 0) << many.Out << many.Err;
  for (int i = 0; i < 8; ++i) {
    TJwwFacts facts;
    ASSERT_TRUE(ReadJww(f.dir.File(FromUtf8("many-out/p" + std::to_string(i) + ".jww")), facts)) << i;
    EXPECT_EQ(facts.Images, std::vector<Text>{u"site.bmp"}) << i;
  }

  // The run leaves no image behind in its work folder.
  const Text cliFolder = FolderOf(FromUtf8(VELTRANO_CLI_PATH));
  // The folder and "TEMP" are joined without a separator, so FolderOf's result has to end in one.
  // Checked last, after the runs that loaded drawings with images.
  EXPECT_FALSE(IsFile(cliFolder + u"TEMP/site.bmp"));
}
#else
// Carries the same name as the test above, so a build without the generator lists it as skipped
// and does not silently lose it.
TEST(CliConvert, GeneratedDrawingsKeepVersionImageAndTakeSxfAndUnicodeChoices) {
  GTEST_SKIP() << "veltrano-demo-gen is not built: it needs the JWW entity records and writers";
}
#endif
