// One language per run: a Japanese locale gets every report line, count, refusal and
// warning in Japanese, any other locale gets them in English, and no line mixes the two.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "CliFixtures.h"
#include "CliRun.h"
#include "TestKit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::TTempDir;
using veltrano::testkit::WriteFileBytes;

namespace {

// The words a line may hold in either language: format and program names, option names,
// the fixtures' file names and extensions.
const std::set<std::string> kNeutralWords = {
    "JWW", "JWC", "JWS", "JWK", "DOS", "SXF", "BAK", "Ver", "UTF", "Unicode", "cad", "veltrano", "cli",
    "help", "names", "from", "unicode", "convert", "list", "info", "jww", "jwc", "jws", "jwk", "txt", "csv",
    "plan", "note", "broken", "bad", "gone", "part", "sym", "out", "src", "settings", "dat", "export", "import",
    "render", "sets", "check"};

// A scene with a drawing to convert and back up, a file of another type, one that is not a
// drawing, figure files, and names files good and bad.
struct TScene {
  TTempDir dir;
  std::string src = dir.NativeFile("src"), out = dir.NativeFile("out");
  std::string settings = dir.NativeFile("settings.dat"), names = dir.NativeFile("names.csv");
  TScene() {
    EXPECT_TRUE(MakeFolder(FromUtf8(src)));
    EXPECT_TRUE(MakeFolder(FromUtf8(out)));
    EXPECT_TRUE(WriteSettingsFile(FromUtf8(settings), TWindowState{}, TConvertSettings{}));
    WriteJwc(FromUtf8(src + "/plan.jwc"), u"12");
    WriteJwc(FromUtf8(out + "/plan.jwc"), u"12");  // to be backed up
    WriteFileBytes(src + "/note.txt", TBytes(5, 'n'));
    WriteFileBytes(src + "/broken.jwc", TBytes(100, 'b'));
    WriteFileBytes(src + "/part.jws", JwsBytes(600));
    WriteFileBytes(src + "/sym.jwk", JwkBytes("12", "34", "3,1,2,4,0,0,1,0,1"));
    // One name too long for a JWC layer, one outside code page 932.
    WriteCsv(names, {"0,,1F", "0,1,hatching lines", "0,2,𠮷"});
    WriteCsv(dir.NativeFile("bad.csv"), {"0,,1F", "G,1,x"});
  }

  // Command lines that between them say everything the command line says.
  std::vector<std::vector<std::string>> CommandLines() const {
    const std::vector<std::string> files{src + "/plan.jwc", src + "/note.txt", src + "/broken.jwc"};
    auto convert = [&](std::vector<std::string> extra) {
      std::vector<std::string> args{"convert", "-s", settings, "-d", out, "--names", names};
      args.insert(args.end(), extra.begin(), extra.end());
      args.insert(args.end(), files.begin(), files.end());
      return args;
    };
    return {
        convert({"--dry-run"}),
        convert({}),
        {"convert", "-s", settings, "-d", src, "--names", names, src + "/plan.jwc"},       // refused: the sources' folder
        {"convert", "-s", settings, "-d", dir.NativeFile("gone"), src + "/plan.jwc"},  // no such folder
        {"convert", "-s", settings, "-d", out, src + "/gone.jwc"},
        {"convert", "-s", settings, "-d", out, "--names", dir.NativeFile("bad.csv"), src + "/plan.jwc"},
        {"list", src},
        {"list", "--files-from", dir.NativeFile("no-list")},
        {"info", src + "/plan.jwc", src + "/part.jws", src + "/sym.jwk", src + "/note.txt"},
        {"info", src + "/plan.jwc", src + "/gone.jww"},  // stops before the first file
        {"names", "export", src + "/plan.jwc", "-o", dir.NativeFile("export.csv")},
        {"names", "export", src + "/broken.jwc"},
        {"names", "import", names, "-s", settings},
        {"names", "import", dir.NativeFile("bad.csv"), "-s", settings},
        {"frobnicate"},
        {"convert", src + "/plan.jwc"},  // no destination
        {"convert", "-d", out, "--bogus", src + "/plan.jwc"},
        {},
    };
  }

  // A line with the scene's folder and the quoted names and words of the user taken out:
  // what is left is the program's own words.
  std::string OwnWords(const std::string& line) const {
    std::string rest = line;
    for (std::size_t p; (p = rest.find(dir.Native())) != std::string::npos;) rest.erase(p, dir.Native().size());
    rest = std::regex_replace(rest, std::regex("\"[^\"]*\""), "");
    rest = std::regex_replace(rest, std::regex("'[^']*'"), "");
    rest = std::regex_replace(rest, std::regex("「[^」]*」"), "");
    return std::regex_replace(rest, std::regex("--[A-Za-z][A-Za-z-]*"), "");
  }
};

std::string Label(const std::vector<std::string>& args) { return args.empty() ? "(no arguments)" : args[0]; }

std::vector<std::string> Lines(const TRun& run) {
  std::vector<std::string> lines;
  std::istringstream in(run.Out + run.Err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasNonAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// The first English word of a line, or empty: a run of three or more letters that is not
// one of the neutral words.
std::string EnglishWord(const std::string& s) {
  static const std::regex word("[A-Za-z]{3,}");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), word); it != std::sregex_iterator(); ++it)
    if (!kNeutralWords.count(it->str())) return it->str();
  return {};
}

}  // namespace

TEST(CliLanguage, EnglishLocaleGetsOnlyEnglish) {
  for (const char* lang : {"C", "en_US.UTF-8", "de_DE.UTF-8"}) {
    TScene scene;
    for (const auto& args : scene.CommandLines()) {
      const TRun run = RunProgram(VELTRANO_CLI_PATH, args, lang);
      for (const std::string& line : Lines(run))
        EXPECT_FALSE(HasNonAscii(scene.OwnWords(line))) << lang << " " << Label(args) << ": " << line;
    }
  }
}

TEST(CliLanguage, JapaneseLocaleGetsOnlyJapanese) {
  TScene scene;
  std::string all;
  for (const auto& args : scene.CommandLines()) {
    const TRun run = CliJa(args);
    for (const std::string& line : Lines(run)) {
      const std::string own = scene.OwnWords(line);
      EXPECT_EQ(EnglishWord(own), "") << Label(args) << ": " << line;
      all += line + "\n";
    }
  }
  // The lines are there, and in Japanese.
  for (const char* text : {"変換しました  ", "変換：1、変更なし：0、", "置き換えたファイルはplan.BAKに保存",
                           "警告：レイヤ 0-1：形式の上限の半角8文字分に切ります", "コードページ932にない文字",
                           "1個のファイルを変換できませんでした。", "失敗  ", "対象外  ", "変換予定  ",
                           "保存先フォルダは参照フォルダと同じにしないで下さい。", "保存先フォルダ「",
                           "ファイル「", "3行目：レイヤグループの番号 \"G\" が正しくありません（0～F）", "ファイル名", "JWS図形ファイル、バージョン 600",
                           "JWK図形ファイル", "  メモ：\"12 / 34\"", "グループ 0：\"1F\"", "要素：", "gone.jww」が存在しません",
                           "ファイルの一覧「", "272個のうち", "というコマンドはありません", "必要な引数またはオプションがありません（--dest）",
                           "余分な引数があります（--bogus）", "コマンドを指定して下さい"})
    EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
}

// The locale variables in the order the C library reads them: LC_ALL over LC_MESSAGES
// over LANG, and an empty one does not count.
TEST(CliLanguage, LocaleVariablesDecideInTheirOrder) {
  using veltrano::testkit::TEnvSetting;
  struct TCase {
    std::vector<TEnvSetting> env;  // only these are set
    bool japanese;
  } cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, true},
      {{{"LANG", "ja"}}, true},
      {{{"LANG", "C"}}, false},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "C"}}, false},
      {{{"LANG", "C"}, {"LC_MESSAGES", "C"}, {"LC_ALL", "ja_JP.eucJP"}}, true},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, true},
      // None set: POSIX has no language setting beside them, Windows has one and it decides.
      {{}, platform::SystemLanguageIsJapanese()},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    std::vector<TEnvSetting> env{{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
    std::string label;
    for (const auto& setting : c.env) {
      for (auto& e : env)
        if (e.Name == setting.Name) e.Value = setting.Value;
      label += setting.Name + "=" + *setting.Value + " ";
    }
    // The run lists a folder that is not there.
    const TRun run = veltrano::testkit::RunProcess(VELTRANO_CLI_PATH, {"list", dir.NativeFile("gone")}, env);
    EXPECT_EQ(run.Status, 2) << label;
    EXPECT_EQ(Contains(run.Err, "フォルダ「"), c.japanese) << label << ": " << run.Err;
    EXPECT_EQ(Contains(run.Err, "does not exist"), !c.japanese) << label << ": " << run.Err;
  }
}
