/*
 * Checks how a drawing's format is told from its name and bytes, how configured group and layer
 * names are put into a drawing, and how a batch is planned and then run. Each test builds small
 * files in its own temporary folder, so none depends on another. Names are read back from the same
 * loaded drawing they were applied to, without saving it. The batch test gives one plan to two
 * runs, first with the stop flag up and then down, and lists the destination after each stage.
 */
#include <gtest/gtest.h>

#include "JwwDrawingBytes.h"
#include "JwcFileBuilder.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "app/DrawingNames.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

// By default the extension and the content must agree, while TIdentifyBy::Content ignores the
// name: JWC bytes in c.jww give None the first way and Jwc the second.
TEST(DrawingNames, AFileIsIdentifiedByItsExtensionConfirmedByItsContentOrByContentAlone) {
  TTempDir dir;
  const TBytes jww = SmallDrawing(600), jwc = JwcDrawingOfEveryKind().Build();
  struct Case {
    const char* name;
    const TBytes* bytes;
    TJwFileKind byExtension, byContent;
  };
  // Parentheses make forty bytes of 'x'; braces would make a list of two.
  const TBytes text(40, 'x');
  const Case cases[] = {
      {"a.jww", &jww, TJwFileKind::Jww, TJwFileKind::Jww},
      {"a.BK3", &jww, TJwFileKind::Jww, TJwFileKind::Jww},
      {"a.jw$", &jww, TJwFileKind::Jww, TJwFileKind::Jww},
      {"a.dat", &jww, TJwFileKind::None, TJwFileKind::Jww},   // a drawing under another name
      {"c.JWC", &jwc, TJwFileKind::Jwc, TJwFileKind::Jwc},
      {"c.jww", &jwc, TJwFileKind::None, TJwFileKind::Jwc},   // the extension lies
      {"t.jww", &text, TJwFileKind::None, TJwFileKind::None},
      {"t.txt", &text, TJwFileKind::None, TJwFileKind::None},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir.NativeFile(c.name), *c.bytes);
    EXPECT_EQ(IdentifyJwFile(dir.File(FromUtf8(c.name))), c.byExtension) << c.name;
    EXPECT_EQ(IdentifyJwFile(dir.File(FromUtf8(c.name)), TIdentifyBy::Content), c.byContent) << c.name;
  }
  EXPECT_EQ(IdentifyJwFile(dir.File(u"missing.jww")), TJwFileKind::None);
}

TEST(DrawingNames, NamesReadBackAfterApplyingAreTheConfiguredOnesCutToTheFormat) {
  TTempDir dir;
  WriteFileBytes(dir.NativeFile("c.jwc"), JwcDrawingOfEveryKind().Build());
  TJwcData jwc;
  ASSERT_TRUE(jwc.FileIn(dir.File(u"c.jwc")));
  TConvertSettings settings;
  settings.GroupNames[3] = u"ABCDEFGHIJKLMNOPQRS";    // 19 units, JWC groups keep 16
  // The two-unit character would fill units 8 and 9. A cut at 8 would split it, so it is dropped
  // whole and seven units remain.
  settings.LayerNames[82] = u"ABCDEFG\u58C1";          // 7 + 2 units, JWC layers keep 8
  const TNamesApplied applied = ApplyNames(jwc, settings);
  const TConvertSettings read = NamesOfDrawing(jwc);
  EXPECT_EQ(read.GroupNames[3], u"ABCDEFGHIJKLMNOP");
  EXPECT_EQ(read.LayerNames[82], u"ABCDEFG");
  // One warning for each name that was cut; names left unset add none.
  EXPECT_EQ(applied.Warnings.size(), 2u);
}

TEST(DrawingNames, ThePlanWritesNothingAndTheRunMakesTheBackupsItPlanned) {
  TTempDir root;
  MakeFolder(root.File(u"ref"));
  MakeFolder(root.File(u"dest"));
  WriteFileBytes(root.NativeFile("ref/a.jww"), SmallDrawing(600));
  // One byte will do for the older file: it is the taken name that calls for a backup.
  WriteFileBytes(root.NativeFile("dest/a.jww"), {7});
  // n.txt is never created, as the plan marks it unsupported all the same.
  const std::vector<TBatchItem> items{{root.File(u"ref/a.jww"), u"a.jww"}, {root.File(u"ref/n.txt"), u"n.txt"}};
  const TBatchPlan plan = PlanBatch({root.File(u"ref")}, root.File(u"dest"), items);
  ASSERT_FALSE(plan.Refused());
  ASSERT_EQ(plan.Files.size(), 2u);
  EXPECT_EQ(plan.Files[0].Backup, IncludeTrailingSeparator(root.File(u"dest")) + u"a.BAK");
  EXPECT_TRUE(plan.Files[1].Unsupported);
  EXPECT_EQ(plan.Drawings(), 1);
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"a.jww"});

  struct TQuiet : IConvertWindow {
    void ShowMessage(const Text&) override {}
    void SetStatusText(const Text&) override {}
    void FocusDestinationButton() override {}
  } window;
  TStopFlag stop{true};  // stopped before the first file: nothing is touched
  TConvertSettings settings;
  TBatchReport report = RunBatch(window, plan, settings, {}, {}, &stop);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::NotReached);
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), std::vector<std::string>{"a.jww"});
  // The same plan can be run again because the stopped run left the destination as it was planned
  // for.
  stop = false;
  report = RunBatch(window, plan, settings, {}, {}, &stop);
  EXPECT_EQ(report.Converted, 1);
  EXPECT_EQ(FolderEntries(root.NativeFile("dest")), (std::vector<std::string>{"a.BAK", "a.jww"}));
}
