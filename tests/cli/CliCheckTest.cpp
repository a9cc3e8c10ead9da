// `check` against `convert --dry-run` through the built program: with the same names, rules
// and kept slots they list the same names, line for line, at and around each format's limits.
#include <gtest/gtest.h>

#include <sstream>

#include "CliFixtures.h"
#include "CliRun.h"
#include "JwcFileBuilder.h"
#include "JwwDrawingBytes.h"
#include "NameWidths.h"
#include "TestKit.h"

using namespace veltrano;
using namespace veltrano::clitest;
using veltrano::testkit::TSizedName;

namespace {

// The lines that name a slot and its old and new name ("  layer 0-1: "a" -> "b""), in order.
std::vector<std::string> NameLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("  group ", 0) == 0 || line.rfind("  layer ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

std::string CsvField(const Text& text) { return "\"" + ToUtf8(text) + "\""; }

TEST(CliCheck, ListsWhatTheDryRunWouldChangeAtEachFormatsLimit) {
  TCliPlace p;
  struct TFormat {
    const char* File;
    int GroupLimit, LayerLimit;
    bool Jwc;
  };
  for (const TFormat& format : {TFormat{"a.jww", 254, 254, false}, TFormat{"b.jwc", 16, 8, true}}) {
    // Each name three ways: from the names file (slots 0..), from a rule over the drawing's own
    // name in a slot the names file leaves empty (16..), and, in a JWW drawing, the drawing's own
    // name kept as it is (32..). Groups take the names over the limit only, for want of slots.
    std::vector<TSizedName> groups, layers = testkit::NamesAroundLimit(format.LayerLimit);
    for (const TSizedName& n : testkit::NamesAroundLimit(format.GroupLimit))
      if (static_cast<int>(HalfWidthLength(n.Name)) > format.GroupLimit) groups.push_back(n);
    std::string csv = "group,layer,name\n", rules = "scope,from,to\n";
    std::vector<Text> drawingGroups(16), drawingLayers(256);
    int expected = 0;
    const auto place = [&](bool isGroup, const std::vector<TSizedName>& names, int stride) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        const int set = static_cast<int>(i), ruled = set + stride, kept = set + 2 * stride;
        const auto row = [&](int slot) {  // the file's digits: 0..F
          const auto digit = [](int d) { return std::string(1, "0123456789ABCDEF"[d]); };
          return isGroup ? digit(slot) + "," : digit(slot / 16) + "," + digit(slot % 16);
        };
        csv += row(set) + "," + CsvField(names[i].Name) + "\n";
        const Text token = (isGroup ? u"g" : u"l") + IntToText(ruled);
        (isGroup ? drawingGroups : drawingLayers)[ruled] = token;
        rules += std::string(isGroup ? "group," : "layer,") + ToUtf8(token) + "," + CsvField(names[i].Name) + "\n";
        expected += 2;  // empty to the set's name, the token to the rule's
        if (!format.Jwc) {
          (isGroup ? drawingGroups : drawingLayers)[kept] = names[i].Name;
          if (names[i].Written != names[i].Name) ++expected;
        }
      }
    };
    place(true, groups, 4);
    place(false, layers, 16);

    const std::string drawing = p.dir.NativeFile(format.File);
    if (format.Jwc) {
      testkit::JwcFileBuilder b = testkit::JwcDrawingOfEveryKind();
      for (int g = 0; g < 16; ++g) b.groupNames[g] = ToUtf8(drawingGroups[g]);  // ASCII tokens
      for (int l = 0; l < 256; ++l) b.layerNames[l] = ToUtf8(drawingLayers[l]);
      testkit::WriteFileBytes(drawing, b.Build());
    } else {
      testkit::THeaderSample header = testkit::MakeHeaderSample(700);
      header.allUnicode = true;
      for (int g = 0; g < 16; ++g) header.groups[g].aStrGLayName = drawingGroups[g];
      for (int l = 0; l < 256; ++l) header.layers[l].aStrLayName = drawingLayers[l];
      testkit::WriteFileBytes(drawing, testkit::SmallDrawing(header));
    }
    const std::string csvFile = p.dir.NativeFile("names.csv"), rulesFile = p.dir.NativeFile("rules.csv");
    testkit::WriteFileBytes(csvFile, TBytes(csv.begin(), csv.end()));
    testkit::WriteFileBytes(rulesFile, TBytes(rules.begin(), rules.end()));
    const std::vector<std::string> options = {"-s", p.settings, "--names", csvFile, "--rules", rulesFile, "--keep-empty"};
    const auto with = [&](std::vector<std::string> args) {
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(drawing);
      return args;
    };

    const TRun dryRun = Cli(with({"convert", "--dry-run", "-d", p.out}));
    ASSERT_EQ(dryRun.Status, 0) << dryRun.Out << dryRun.Err;
    const TRun check = Cli(with({"check"}));
    ASSERT_EQ(check.Status, 1) << check.Out << check.Err;
    const std::vector<std::string> changed = NameLines(dryRun.Out), differ = NameLines(check.Out);
    EXPECT_EQ(static_cast<int>(changed.size()), expected) << format.File << "\n" << dryRun.Out;
    EXPECT_EQ(differ, changed) << format.File;
    EXPECT_TRUE(testkit::FolderEntries(p.out).empty()) << "a dry run writes nothing";
  }
}

}  // namespace
