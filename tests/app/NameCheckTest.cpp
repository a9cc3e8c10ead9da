// The conformance check against the conversion: it reports exactly the names a dry run would
// change, a converted copy checks as conforming, and drawings it cannot read get a reason.
#include <gtest/gtest.h>

#include "BatchConvertFixture.h"
#include "NameWidths.h"
#include "app/NameCheck.h"

namespace veltrano::batchtest {
namespace {

// Runs small drawings through a dry batch and through CheckDrawing with the same settings and
// TNamePlan, and requires the same name changes from both. The batch's list may hold other kinds
// of change, so this filter keeps the group and layer entries, in their order. A real batch
// follows, and its copies must then conform. The other tests take rules without names, files that
// fail to read, and the slots FindNameFaults marks.
std::vector<TNameChange> GroupAndLayerChanges(const TFileReport& file) {
  std::vector<TNameChange> out;
  for (const TNameChange& c : file.Changes)
    if (c.Kind == TNameKind::Group || c.Kind == TNameKind::Layer) out.push_back(c);
  return out;
}

// The size check returns from this helper alone, before the loop could index past the end of b;
// the calling test goes on. Entries are paired by position, so the same changes in another order
// count as a mismatch.
void ExpectSameChanges(const std::vector<TNameChange>& a, const std::vector<TNameChange>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Kind, b[i].Kind) << what << " #" << i;
    EXPECT_EQ(a[i].Index, b[i].Index) << what << " #" << i;
    EXPECT_EQ(a[i].Old, b[i].Old) << what << " #" << i;
    EXPECT_EQ(a[i].New, b[i].New) << what << " #" << i;
  }
}

using NameCheck = Batch;

TEST_F(NameCheck, AgreesWithTheDryRunAndTheConvertedCopyConforms) {
  // Drawings from the design office: D- names in a few slots.
  Source("a.jww", SmallDrawing(600));
  Source("b.jwc", SmallJwc().Build());
  settings.GroupNames[0] = u"D-構造";
  settings.LayerNames[0] = u"D-柱";
  settings.LayerNames[1] = u"D-梁";
  settings.LayerNames[2] = u"寸法";
  // This first batch serves to write the D- names into both drawings. The converted bytes then
  // replace the sources, and the copies are removed once read, so the later real run has to write
  // its own.
  ASSERT_EQ(Run({u"a.jww", u"b.jwc"}).Converted, 2);
  for (const char* name : {"a.jww", "b.jwc"}) Source(name, ReadFileBytes(Dest(name)));
  for (const char* name : {"a.jww", "b.jwc"}) RemoveFile(JoinPath(DestFolder(), FromUtf8(name)));

  // A partial set (slot 2 and a name JWC must cut) with the prefix rule, empty slots kept.
  ResetConversionSettings(settings);
  settings.LayerNames[2] = u"通り芯";
  settings.LayerNames[3] = u"D-とても長い名前";
  auto plan = std::make_unique<TNamePlan>();
  // KeepEmpty leaves the drawing's own name where the set has none, and the rule then works on
  // that name: group 0 is empty in the set, so D-構造 stays and becomes C-構造.
  plan->KeepEmpty = true;
  plan->Rules = {{TRuleScope::All, u"D-*", u"C-*"}};
  TBatchOptions dry;
  dry.DryRun = true;
  dry.Names = plan.get();
  const TBatchReport report = Run({u"a.jww", u"b.jwc"}, {}, dry);
  ASSERT_EQ(report.Files.size(), 2u);

  TJwDocuments docs;
  for (const TFileReport& file : report.Files) {
    ASSERT_EQ(file.Outcome, TFileOutcome::Checked) << ToUtf8(file.Name);
    const TCheckResult check = CheckDrawing(docs, file.Source, settings, *plan);
    ASSERT_TRUE(check.Reason.empty()) << ToUtf8(file.Name);
    ExpectSameChanges(check.Differences, GroupAndLayerChanges(file), ToUtf8(file.Name));
    EXPECT_FALSE(check.Conforms());
  }
  // The JWW drawing takes the long name whole; the JWC drawing cuts it to 8 half-width units.
  const auto& jwwChanges = report.Files[0].Changes;
  ASSERT_EQ(jwwChanges.size(), 5u);
  EXPECT_EQ(ToUtf8(jwwChanges[0].New), "C-構造");
  EXPECT_EQ(ToUtf8(jwwChanges[1].New), "C-柱");
  EXPECT_EQ(ToUtf8(jwwChanges[2].New), "C-梁");
  EXPECT_EQ(ToUtf8(jwwChanges[3].New), "通り芯");
  EXPECT_EQ(ToUtf8(jwwChanges[4].New), "C-とても長い名前");
  // C and - take 1 unit each and three full-width characters 2 each: 2 + 6 = 8, so the fourth
  // character no longer fits.
  EXPECT_EQ(ToUtf8(report.Files[1].Changes.back().New), "C-とても");
  ASSERT_EQ(report.Files[1].Warnings.size(), 1u);
  EXPECT_EQ(report.Files[1].Warnings[0].Kind, TNameWarningKind::Cut);

  TBatchOptions real;
  real.Names = plan.get();
  ASSERT_EQ(Run({u"a.jww", u"b.jwc"}, {}, real).Converted, 2);
  for (const char16_t* name : {u"a.jww", u"b.jwc"}) {
    // A second pass must find nothing to do: the C- names no longer match D-*, and the JWC name
    // has to be compared with its cut form C-とても, or layer 3 would differ again.
    const TCheckResult converted = CheckDrawing(docs, JoinPath(DestFolder(), name), settings, *plan);
    EXPECT_TRUE(converted.Conforms()) << ToUtf8(name) << ": " << converted.Differences.size();
    // Without the kept slots the copy no longer conforms: the set empties the others.
    EXPECT_FALSE(CheckDrawing(docs, JoinPath(DestFolder(), name), settings, TNamePlan{}).Conforms());
  }
}

// For names at, just below and just above each limit of each format, whether they come from the
// set, from the drawing (kept slots), through rules, or from rules alone: the check reports, name
// by name, what the dry run changes, and that is the name cut to the format's limit.
TEST_F(NameCheck, AgreesWithTheDryRunAtEachFormatsLimit) {
  enum class TFrom { Set, KeptFromDrawing, KeptThroughRule, RulesAlone, SetThroughRule };
  const struct {
    const char* What;
    TFrom From;
  } modes[] = {{"set", TFrom::Set},
               {"kept from the drawing", TFrom::KeptFromDrawing},
               {"kept, through a rule", TFrom::KeptThroughRule},
               {"rules alone", TFrom::RulesAlone},
               {"set, through a rule", TFrom::SetThroughRule}};
  struct TFormat {
    const char* File;
    int GroupLimit, LayerLimit;
  };
  // In half-width units: a JWW name field, and JWC's fixed fields of 16 and 8 bytes.
  const TFormat formats[] = {{"a.jww", 254, 254}, {"b.jwc", 16, 8}};
  TJwDocuments docs;
  for (const auto& mode : modes)
    for (const TFormat& format : formats) {
      const bool jwc = format.GroupLimit != 254;
      // A JWC drawing's fields cannot hold a name longer than the limit in the first place.
      if (jwc && mode.From == TFrom::KeptFromDrawing) continue;
      const std::vector<TSizedName> groups = NamesAroundLimit(format.GroupLimit);
      const std::vector<TSizedName> layers = NamesAroundLimit(format.LayerLimit);

      ResetConversionSettings(settings);
      for (Text& n : settings.GroupNames) n.clear();
      for (Text& n : settings.LayerNames) n.clear();
      TNamePlan plan;
      plan.UseNames = mode.From != TFrom::RulesAlone;
      plan.KeepEmpty = mode.From == TFrom::KeptFromDrawing || mode.From == TFrom::KeptThroughRule;
      std::vector<Text> drawingGroups(kGroupCount), drawingLayers(kLayerCount);
      std::vector<TNameChange> expected;
      const auto place = [&](TNameKind kind, int slot, const TSizedName& n) {
        const bool isGroup = kind == TNameKind::Group;
        const Text token = (isGroup ? u"g" : u"l") + IntToText(slot);
        Text& inDrawing = (isGroup ? drawingGroups : drawingLayers)[slot];
        Text& inSet = (isGroup ? settings.GroupNames : settings.LayerNames)[slot];
        const bool ruled = mode.From == TFrom::KeptThroughRule || mode.From == TFrom::RulesAlone ||
                           mode.From == TFrom::SetThroughRule;
        if (ruled) plan.Rules.push_back({isGroup ? TRuleScope::Group : TRuleScope::Layer, token, n.Name});
        switch (mode.From) {
          case TFrom::Set: inSet = n.Name; break;
          case TFrom::KeptFromDrawing: inDrawing = n.Name; break;
          case TFrom::KeptThroughRule:
          case TFrom::RulesAlone: inDrawing = token; break;
          case TFrom::SetThroughRule: inSet = token; break;
        }
        // A JWC drawing holds its names in code page 932: what it cannot hold comes back as "?".
        const Text held = jwc ? AnsiBytesToText(TextToAnsiBytes(n.Written)) : n.Written;
        if (inDrawing != held) expected.push_back({kind, slot, inDrawing, held});
      };
      for (std::size_t i = 0; i < groups.size(); ++i) place(TNameKind::Group, static_cast<int>(i), groups[i]);
      for (std::size_t i = 0; i < layers.size(); ++i) place(TNameKind::Layer, static_cast<int>(i), layers[i]);

      if (jwc) {
        JwcFileBuilder b = JwcDrawingOfEveryKind();
        for (int g = 0; g < kGroupCount; ++g) b.groupNames[g] = ToUtf8(drawingGroups[g]);  // ASCII tokens
        for (int l = 0; l < kLayerCount; ++l) b.layerNames[l] = ToUtf8(drawingLayers[l]);
        Source(format.File, b.Build());
      } else {
        THeaderSample header = MakeHeaderSample(700);
        header.allUnicode = true;
        for (int g = 0; g < kGroupCount; ++g) header.groups[g].aStrGLayName = drawingGroups[g];
        for (int l = 0; l < kLayerCount; ++l) header.layers[l].aStrLayName = drawingLayers[l];
        Source(format.File, SmallDrawing(header));
      }

      const std::string what = std::string(format.File) + ", " + mode.What;
      TBatchOptions dry;
      dry.DryRun = true;
      dry.Names = &plan;
      const TBatchReport report = Run({FromUtf8(format.File)}, {}, dry);
      ASSERT_EQ(report.Files.size(), 1u) << what;
      ASSERT_EQ(report.Files[0].Outcome, TFileOutcome::Checked) << what;
      const std::vector<TNameChange> dryRun = GroupAndLayerChanges(report.Files[0]);
      const TCheckResult check = CheckDrawing(docs, report.Files[0].Source, settings, plan);
      ASSERT_TRUE(check.Reason.empty()) << what;
      ExpectSameChanges(check.Differences, dryRun, what + ": check and dry run");
      ExpectSameChanges(dryRun, expected, what + ": dry run and the names cut to the limit");
      if (HasFailure()) return;  // one case's differences are enough to read
    }
}

// A name code page 932 holds only as look-alikes, or not at all: the dry run and the check
// show the name the drawing will hold, the warnings say which happened, and the converted
// drawing checks as conforming. A JWW drawing with texts in the Unicode form keeps the
// names as they are; one without and a JWC drawing (which has no Unicode form) hold them
// in code page 932.
TEST_F(NameCheck, NamesOutsideTheCodePageCheckAsTheConversionWritesThem) {
  Source("a.jww", SmallDrawing(600));
  Source("b.jwc", SmallJwc().Build());
  Source("c.jww", SmallDrawing(600, false));
  settings.LayerNames[0] = u"1\u301C2";     // 1〜2: written as 1～2
  settings.LayerNames[1] = u"caf\u00E9";    // café: written as caf?
  settings.LayerNames[2] = u"\u00A5100";    // ¥100: written with 0x5C
  const TNamePlan plan;
  TBatchOptions dry;
  dry.DryRun = true;
  const TBatchReport report = Run({u"a.jww", u"b.jwc", u"c.jww"}, {}, dry);
  ASSERT_EQ(report.Files.size(), 3u);
  TJwDocuments docs;
  using TWarned = std::vector<std::pair<int, TNameWarningKind>>;
  const TWarned warned = {{0, TNameWarningKind::CodePageLookAlike},
                          {1, TNameWarningKind::CodePageLoss},
                          {2, TNameWarningKind::CodePageLookAlike}};
  const std::vector<Text> held = {u"1\uFF5E2", u"caf?", u"\\100"};
  const struct {
    TWarned warnings;
    std::vector<Text> layers;
  } expected[] = {
      {{}, {u"1\u301C2", u"caf\u00E9", u"\u00A5100"}},
      {warned, held},
      {warned, held},
  };
  for (std::size_t f = 0; f < 3; ++f) {
    const TFileReport& file = report.Files[f];
    ExpectSameChanges(CheckDrawing(docs, file.Source, settings, plan).Differences, GroupAndLayerChanges(file),
                      ToUtf8(file.Name));
    TWarned warnings;
    for (const TNameWarning& w : file.Warnings) warnings.emplace_back(w.Index, w.Kind);
    EXPECT_EQ(warnings, expected[f].warnings) << ToUtf8(file.Name);
    std::vector<Text> layers(3);
    for (const TNameChange& c : file.Changes)
      if (c.Kind == TNameKind::Layer && c.Index < 3) layers[c.Index] = c.New;
    EXPECT_EQ(layers, expected[f].layers) << ToUtf8(file.Name);
  }
  EXPECT_EQ(ToUtf8(NameWarningText(report.Files[1], report.Files[1].Warnings[0], TLanguage::Japanese, {})),
            "コードページ932の同じ形の文字で書きます：\"1〜2\" -> \"1～2\"（JWCにはUnicodeの形式がありません）");
  EXPECT_EQ(ToUtf8(NameWarningText(report.Files[1], report.Files[1].Warnings[1], TLanguage::English, {})),
            "characters outside code page 932 become \"?\": \"café\" -> \"caf?\" (JWC has no Unicode form)");

  ASSERT_EQ(Run({u"a.jww", u"b.jwc", u"c.jww"}).Converted, 3);
  for (const char16_t* name : {u"a.jww", u"b.jwc", u"c.jww"}) {
    const TCheckResult converted = CheckDrawing(docs, JoinPath(DestFolder(), name), settings, plan);
    EXPECT_TRUE(converted.Conforms()) << ToUtf8(name) << ": " << converted.Differences.size();
  }
  // Written in Unicode, the drawing without Unicode texts holds the names as they are.
  settings.UseUnicode = true;
  ASSERT_EQ(Run({u"c.jww"}).Converted, 1);
  TConvertSettings names;
  TJwFileKind kind;
  TFailReason reason;
  ASSERT_TRUE(ReadDrawingNamesOnly(docs, JoinPath(DestFolder(), u"c.jww"), kind, names, reason));
  EXPECT_EQ(names.LayerNames[1], u"caf\u00E9");
  EXPECT_TRUE(names.UseUnicode);
  EXPECT_TRUE(CheckDrawing(docs, JoinPath(DestFolder(), u"c.jww"), settings, plan).Conforms());
  settings.UseUnicode = false;  // the drawing's own Unicode texts decide then
  EXPECT_TRUE(CheckDrawing(docs, JoinPath(DestFolder(), u"c.jww"), settings, plan).Conforms());
}

TEST_F(NameCheck, RulesAloneMoveNoNameAndUnreadableFilesGetAReason) {
  Source("a.jww", SmallDrawing(600));
  TJwDocuments docs;
  TConvertSettings own;
  TJwFileKind kind;
  TFailReason reason;
  ASSERT_TRUE(ReadDrawingNamesOnly(docs, JoinPath(RefFolder(), u"a.jww"), kind, own, reason));
  EXPECT_EQ(kind, TJwFileKind::Jww);
  TNamePlan rulesOnly;
  rulesOnly.UseNames = false;
  EXPECT_TRUE(CheckDrawing(docs, JoinPath(RefFolder(), u"a.jww"), settings, rulesOnly).Conforms());
  // The pattern matches any name, so all 16 groups and 16 x 16 = 256 layers must be reported, even
  // with the set switched off.
  rulesOnly.Rules = {{TRuleScope::All, u"*", u"x*"}};
  const TCheckResult all = CheckDrawing(docs, JoinPath(RefFolder(), u"a.jww"), settings, rulesOnly);
  EXPECT_EQ(all.Differences.size(), 16u + 256u);
  for (const TNameChange& c : all.Differences) EXPECT_EQ(c.New, u"x" + c.Old);

  TBytes cut = SmallDrawing(600);
  cut.resize(cut.size() / 3);
  Source("cut.jww", cut);
  Source("text.jww", TBytes(100, 'x'));
  struct TCase {
    Text Name;
    TFailKind Kind;
  };
  for (const TCase& c : {TCase{u"cut.jww", TFailKind::Unreadable}, TCase{u"text.jww", TFailKind::NotDrawing},
                         TCase{u"missing.jww", TFailKind::CannotOpen}}) {
    const TCheckResult r = CheckDrawing(docs, JoinPath(RefFolder(), c.Name), settings, TNamePlan{});
    EXPECT_EQ(r.Reason.Kind, c.Kind) << ToUtf8(c.Name);
    // A drawing that was not read must not pass as conforming just because no difference was found
    // in it.
    EXPECT_FALSE(r.Conforms());
  }
}

TEST(NameFaults, DuplicatesWithinAGroupAndAmongGroupsAndNamesJwcWouldCut) {
  TConvertSettings s;
  s.GroupNames[0] = s.GroupNames[5] = u"意匠";
  // Layers are numbered straight through the groups, 16 to each: 0 and 15 are the ends of group 0,
  // and 16 opens group 1.
  s.LayerNames[0] = s.LayerNames[15] = u"壁";
  s.LayerNames[16] = u"壁";                  // another group: not a duplicate
  s.LayerNames[1] = s.LayerNames[2] = u"";   // empty names are never duplicates
  s.LayerNames[3] = u"12345678";             // 8 units: fits
  s.LayerNames[4] = u"壁壁壁壁壁";             // 10 units
  s.GroupNames[1] = u"0123456789ABCDEFG";    // 17 units
  const TNameFaults f = FindNameFaults(s);
  EXPECT_TRUE(f.GroupDuplicate[0] && f.GroupDuplicate[5]);
  EXPECT_TRUE(f.LayerDuplicate[0] && f.LayerDuplicate[15]);
  EXPECT_FALSE(f.LayerDuplicate[16] || f.LayerDuplicate[1] || f.LayerDuplicate[2]);
  // Slots are counted, not pairs: two groups and two layers make 4.
  EXPECT_EQ(f.Duplicates, 4);
  EXPECT_FALSE(f.LayerTooLong[3]);
  EXPECT_TRUE(f.LayerTooLong[4]);
  EXPECT_TRUE(f.GroupTooLong[1]);
  EXPECT_EQ(f.TooLong, 2);
}

}  // namespace
}  // namespace veltrano::batchtest
