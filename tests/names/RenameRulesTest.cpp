// Rename rules: the pattern matcher and its capture, the rules file's reader with a line and
// a reason for each fault, and the order of set, empty slots and rules.
#include <gtest/gtest.h>

#include "TestKit.h"
#include "names/NamePlan.h"
#include "names/RenameRules.h"

namespace veltrano {
namespace {

// Tests renaming from the inside out: the matcher alone, rules applied to the names in a
// TConvertSettings, the rules file as text and on disk, and last PlannedNames, which joins a set,
// a drawing's names and the rules. A rule applies when its pattern matches, and the text captured
// by the first "*" fills the "*" of its replacement, so the later tests rest on the first one.
// Reading reports faults through the same TNamesCsvError as the names files. Most tests walk a
// table whose rows are independent of each other.
struct TMatchCase {
  const char16_t* Pattern;
  const char16_t* Name;
  bool Matches;
  const char16_t* Capture;  // what the first "*" took
};

TEST(RenameRules, PatternMatchesWholeNameAndCapturesFirstStar) {
  const TMatchCase cases[] = {
      {u"D-*", u"D-壁", true, u"壁"},
      {u"D-*", u"D-", true, u""},
      {u"D-*", u"xD-壁", false, u""},           // the whole name, not a part of it
      {u"d-*", u"D-wall", true, u"wall"},       // ASCII letters in either case
      {u"D-*", u"d-wall", true, u"wall"},
      {u"ｄ-*", u"Ｄ-wall", false, u""},          // full-width letters only as they are
      {u"É*", u"é", false, u""},                // case is ignored for ASCII letters only
      {u"壁", u"壁", true, u""},
      {u"壁", u"壁1", false, u""},
      {u"?", u"\U0001F4D0", true, u""},         // one character, even outside the basic plane
      {u"??", u"\U0001F4D0", false, u""},
      {u"\U0001F4D0*", u"\U0001F4D0x\U0001F600", true, u"x\U0001F600"},
      {u"*-*", u"a-b-c", true, u"a"},            // the first "*" takes as little as it can
      {u"*_old", u"a_old_old", true, u"a_old"},  // ... as long as the rest still matches
      {u"*", u"", true, u""},
      {u"", u"", true, u""},
      {u"", u"x", false, u""},
      {u"A?C*", u"abcdef", true, u"def"},
      {u"A?C*", u"ac", false, u""},
      {u"**x*", u"yyx", true, u""},
      {u"*x", u"yyy", false, u""},
      // The full-width wildcards the input method types are the same wildcards.
      {u"D-＊", u"D-壁", true, u"壁"},
      {u"＊-*", u"a-b-c", true, u"a"},
      {u"壁？", u"壁1", true, u""},
      {u"壁？", u"壁", false, u""},
      {u"＊", u"＊", true, u"＊"},
      {u"A？C＊", u"abcdef", true, u"def"},
  };
  for (const TMatchCase& c : cases) {
    Text capture = u"stale";
    EXPECT_EQ(MatchNamePattern(c.Pattern, c.Name, &capture), c.Matches)
        << ToUtf8(c.Pattern) << " on " << ToUtf8(c.Name);
    EXPECT_EQ(ToUtf8(capture), ToUtf8(c.Capture)) << ToUtf8(c.Pattern) << " on " << ToUtf8(c.Name);
  }
}

// Every ASCII letter matches its other case wherever it stands in the pattern: in the
// literal start, after "?", before and after "*". Neighbours of the letter ranges
// ("@" "[" "`" "{") and letters outside ASCII only match themselves.
TEST(RenameRules, CaseIsIgnoredForEveryAsciiLetterAndNothingElse) {
  const auto at = [](const char16_t* shape, char16_t c) {
    Text out;
    for (const char16_t* p = shape; *p != 0; ++p) out += *p == u'#' ? c : *p;
    return out;
  };
  const char16_t* shapes[] = {u"#", u"x#y", u"?#", u"#*", u"*#", u"*-#-*"};
  // The name fills the pattern's wildcards with a plain character.
  const auto matches = [&](char16_t inPattern, char16_t inName, const char16_t* shape) {
    Text name = at(shape, inName);
    for (char16_t& c : name)
      if (c == u'?' || c == u'*') c = u'q';
    return MatchNamePattern(at(shape, inPattern), name);
  };
  for (char16_t upper = u'A'; upper <= u'Z'; ++upper) {
    const char16_t lower = static_cast<char16_t>(upper + 0x20);
    for (const char16_t* shape : shapes) {
      const std::string where = ToUtf8(at(shape, upper));
      EXPECT_TRUE(matches(upper, lower, shape)) << where << " on its lower case";
      EXPECT_TRUE(matches(lower, upper, shape)) << where << " on its upper case, pattern lower";
      EXPECT_TRUE(matches(upper, upper, shape)) << where;
      EXPECT_TRUE(matches(lower, lower, shape)) << where;
      EXPECT_FALSE(matches(upper, static_cast<char16_t>(u'a' + (upper - u'A' + 1) % 26), shape)) << where;
    }
  }
  struct TNoFold {
    char16_t A, B;
  };
  const TNoFold noFold[] = {
      {u'@', u'`'}, {u'[', u'{'}, {u'\\', u'|'}, {u']', u'}'}, {u'^', u'~'},  // 0x20 apart, not letters
      {u'Ａ', u'ａ'}, {u'Ｚ', u'ｚ'},                                         // full-width
      {u'Α', u'α'}, {u'Ω', u'ω'},                                             // Greek
      {u'Д', u'д'}, {u'Я', u'я'},                                             // Cyrillic
      {u'É', u'é'}, {u'ß', u's'}, {u'ẞ', u'ß'},                               // Latin beyond ASCII
      {u'K', u'\u212A'}, {u'k', u'\u212A'},                                  // Kelvin sign
      {u's', u'\u017F'}, {u'S', u'\u017F'},                                  // long s
      {u'i', u'\u0130'}, {u'I', u'\u0131'},                                  // dotted and dotless i
  };
  for (const TNoFold& c : noFold)
    for (const char16_t* shape : shapes) {
      const std::string where = ToUtf8(at(shape, c.A)) + " / " + ToUtf8(at(shape, c.B));
      EXPECT_FALSE(matches(c.A, c.B, shape)) << where;
      EXPECT_FALSE(matches(c.B, c.A, shape)) << where;
      EXPECT_TRUE(matches(c.B, c.B, shape)) << where;
    }
  // "ß" is one character, "SS" two: no rule of case makes them one another.
  EXPECT_FALSE(MatchNamePattern(u"SS", u"ß"));
  EXPECT_FALSE(MatchNamePattern(u"ß", u"SS"));

  // The rules apply the same fold to the names they rename.
  const TRenameRules rules = {{TRuleScope::All, u"abcdefghijklmnopqrstuvwxyz-*", u"*"},
                              {TRuleScope::All, u"*-ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"*"}};
  Text renamed;
  ASSERT_TRUE(RenameByRules(rules, false, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ-壁", renamed));
  EXPECT_EQ(ToUtf8(renamed), "壁");
  ASSERT_TRUE(RenameByRules(rules, true, u"柱-abcdefghijklmnopqrstuvwxyz", renamed));
  EXPECT_EQ(ToUtf8(renamed), "柱");
}

TEST(RenameRules, ManyStarsOverALongName) {
  // Many stars against a long name that never matches: a backtracking matcher takes ages here.
  const Text pattern = RepeatText(u"*a", 120) + u"b";
  const Text name = RepeatText(u"a", 5000);
  EXPECT_FALSE(MatchNamePattern(pattern, name));
  // Without the final "b" the same pattern fits: 120 letters are matched one by one and the stars
  // share the other 4880.
  EXPECT_TRUE(MatchNamePattern(pattern.substr(0, pattern.size() - 1), name));
}

TEST(RenameRules, FirstMatchingRuleOfTheRightScopeApplies) {
  // Order matters here. The first two rules take every "D-" name of their own scope, so the third,
  // though it covers both scopes, is not reached.
  const TRenameRules rules = {
      {TRuleScope::Group, u"D-*", u"G-*"},
      {TRuleScope::Layer, u"D-*", u"C-*"},
      {TRuleScope::All, u"D-*", u"never"},
      {TRuleScope::All, u"*(旧)", u"*"},
      {TRuleScope::All, u"tmp", u""},
  };
  TConvertSettings names;
  names.GroupNames[0] = u"D-構造";
  names.GroupNames[1] = u"壁(旧)";
  names.LayerNames[0] = u"D-柱";
  // The "*" in this name is plain text. The second rule captures "*(旧)" and gives "C-*(旧)", which
  // the fourth rule would match if the result were tried again.
  names.LayerNames[1] = u"D-*(旧)";  // renamed once, by its first match
  names.LayerNames[2] = u"TMP";
  names.LayerNames[3] = u"keep";
  ApplyRenameRules(rules, names);
  EXPECT_EQ(ToUtf8(names.GroupNames[0]), "G-構造");
  // The pattern captures "壁" and the replacement is the capture alone, so the rule strips the
  // suffix.
  EXPECT_EQ(ToUtf8(names.GroupNames[1]), "壁");
  EXPECT_EQ(ToUtf8(names.LayerNames[0]), "C-柱");
  EXPECT_EQ(ToUtf8(names.LayerNames[1]), "C-*(旧)");
  // "tmp" matches "TMP" by ignoring ASCII case, and its empty replacement clears the name.
  EXPECT_EQ(names.LayerNames[2], u"");
  EXPECT_EQ(names.LayerNames[3], u"keep");
  EXPECT_EQ(names.LayerNames[4], u"");
}

// A rule typed all full-width fills its result as one typed in ASCII does, either star in `to`.
TEST(RenameRules, FullWidthStarsCaptureAndFill) {
  const TRenameRules rules = {{TRuleScope::Layer, u"旧＊", u"新＊-*"}};
  Text renamed;
  ASSERT_TRUE(RenameByRules(rules, false, u"旧壁", renamed));
  EXPECT_EQ(ToUtf8(renamed), "新壁-壁");
  EXPECT_FALSE(RenameByRules(rules, true, u"旧壁", renamed));
}

TEST(RenameRules, FileReadsAndRoundTrips) {
  // Mixes what the reader has to accept: a UTF-8 byte order mark, both kinds of line end, a scope
  // in capitals, a blank line, and quoted fields with a comma or doubled quotes inside.
  const std::string text =
      "\xEF\xBB\xBFscope,from,to\r\n"
      "LAYER,D-*,C-*\r\n"
      "\r\n"
      "all,\"a,b\",\"x \"\"y\"\"\"\n"
      "group,,名前なし\n";
  TRenameRules rules;
  TNamesCsvError error;
  ASSERT_TRUE(ReadRenameRules(text, rules, error)) << error.ToString();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0], (TRenameRule{TRuleScope::Layer, u"D-*", u"C-*"}));
  EXPECT_EQ(rules[0].Line, 2);
  EXPECT_EQ(rules[1], (TRenameRule{TRuleScope::All, u"a,b", u"x \"y\""}));
  EXPECT_EQ(rules[1].Line, 4);
  // An empty pattern matches only an empty name, so this rule gives unnamed groups a name.
  EXPECT_EQ(rules[2], (TRenameRule{TRuleScope::Group, u"", u"名前なし"}));

  TRenameRules again;
  ASSERT_TRUE(ReadRenameRules(RenameRulesText(rules), again, error)) << error.ToString();
  EXPECT_EQ(again, rules);
}

TEST(RenameRules, MalformedFilesAreRefusedWithLineAndReason) {
  struct TCase {
    std::string Text;
    int Line;
    TTextId Fault;
  };
  const TCase cases[] = {
      {"", 1, TTextId::RulesEmpty},
      {"\n\n", 1, TTextId::RulesEmpty},
      {"group,layer,name\n", 1, TTextId::RulesBadHeader},
      {"scope,from,to\nlayer,a\n", 2, TTextId::RulesFieldCount},
      {"scope,from,to\nlayer,a,b,c\n", 2, TTextId::RulesFieldCount},
      {"scope,from,to\nlayer,a,b\nlayers,a,b\n", 3, TTextId::RulesBadScope},
      {"scope,from,to\n\nall,壁,*\n", 3, TTextId::RulesStarWithoutCapture},
      {"scope,from,to\nall,壁,＊\n", 2, TTextId::RulesStarWithoutCapture},
      {"scope,from,to\nall," + std::string(300, 'x') + ",y\n", 2, TTextId::RulesPatternTooLong},
      {"scope,from,to\nall,\"open,y\n", 2, TTextId::CsvUnbalancedQuotes},
      {"scope,from,to\nall,\xFF,y\n", 2, TTextId::CsvNotUtf8},
  };
  for (const TCase& c : cases) {
    TRenameRules rules = {{TRuleScope::All, u"stale", u""}};
    TNamesCsvError error;
    EXPECT_FALSE(ReadRenameRules(c.Text, rules, error)) << c.Text;
    EXPECT_TRUE(rules.empty());
    EXPECT_EQ(error.Line, c.Line) << c.Text;
    EXPECT_EQ(error.Fault, c.Fault) << c.Text << ": " << error.ToString();
  }
  std::string many = "scope,from,to\n";
  for (std::size_t i = 0; i <= kRenameRuleLimit; ++i) many += "all,a,b\n";
  TRenameRules rules;
  TNamesCsvError error;
  EXPECT_FALSE(ReadRenameRules(many, rules, error));
  EXPECT_EQ(error.Fault, TTextId::RulesTooMany);
  EXPECT_EQ(error.Line, static_cast<int>(kRenameRuleLimit) + 2);
}

TEST(RenameRules, FilesOnDisk) {
  testkit::TTempDir dir;
  const TRenameRules rules = {{TRuleScope::Layer, u"D-*", u"C-*"}};
  ASSERT_TRUE(WriteRenameRulesFile(dir.File(u"rules.csv"), rules));
  TRenameRules read;
  TNamesCsvError error;
  ASSERT_TRUE(ReadRenameRulesFile(dir.File(u"rules.csv"), read, error));
  EXPECT_EQ(read, rules);
  EXPECT_FALSE(ReadRenameRulesFile(dir.File(u"missing.csv"), read, error));
  EXPECT_EQ(error.Fault, TTextId::CsvCannotRead);
  // One byte over the limit. The content is no valid header either, but the size is the fault
  // reported.
  testkit::WriteFileBytes(dir.NativeFile("big.csv"), TBytes(kRulesFileReadLimit + 1, 'a'));
  EXPECT_FALSE(ReadRenameRulesFile(dir.File(u"big.csv"), read, error));
  EXPECT_EQ(error.Fault, TTextId::RulesTooLarge);
  // Writing does not create missing folders; it returns false.
  EXPECT_FALSE(WriteRenameRulesFile(dir.File(u"no/such/folder.csv"), rules));
}

// The order: the set's names (or the drawing's, with rules alone), empty slots kept when asked,
// then the rules over what results.
TEST(NamePlan, SetThenRulesWithAndWithoutKeepEmpty) {
  TConvertSettings drawing;
  drawing.GroupNames[0] = u"D-構造";
  drawing.LayerNames[0] = u"D-柱";
  drawing.LayerNames[1] = u"D-梁";
  drawing.LayerNames[2] = u"寸法";
  TConvertSettings set;
  set.SxfColorNamesOn = 1;
  set.LayerNames[1] = u"D-壁";  // the set names slot 1 only
  set.LayerNames[2] = u"通り芯";
  const TRenameRules rules = {{TRuleScope::All, u"D-*", u"C-*"}};

  struct TCase {
    const char* What;
    TNamePlan Plan;
    const char16_t* Group0;
    const char16_t* Layer0;
    const char16_t* Layer1;
    const char16_t* Layer2;
  };
  // With keep empty, layer 0 is blank in the set, so the drawing's "D-柱" fills it and the rule
  // then makes it "C-柱"; without it the slot stays blank and "D-*" finds nothing to match. With
  // rules alone the names are the drawing's already, so keep empty changes nothing.
  const TCase cases[] = {
      {"set alone", {true, false, {}}, u"", u"", u"D-壁", u"通り芯"},
      {"set, keep empty", {true, true, {}}, u"D-構造", u"D-柱", u"D-壁", u"通り芯"},
      {"set and rules", {true, false, rules}, u"", u"", u"C-壁", u"通り芯"},
      {"set, keep empty, rules", {true, true, rules}, u"C-構造", u"C-柱", u"C-壁", u"通り芯"},
      {"rules alone", {false, false, rules}, u"C-構造", u"C-柱", u"C-梁", u"寸法"},
      {"rules alone, keep empty", {false, true, rules}, u"C-構造", u"C-柱", u"C-梁", u"寸法"},
  };
  for (const TCase& c : cases) {
    const TConvertSettings out = PlannedNames(set, c.Plan, drawing);
    EXPECT_EQ(ToUtf8(out.GroupNames[0]), ToUtf8(c.Group0)) << c.What;
    EXPECT_EQ(ToUtf8(out.LayerNames[0]), ToUtf8(c.Layer0)) << c.What;
    EXPECT_EQ(ToUtf8(out.LayerNames[1]), ToUtf8(c.Layer1)) << c.What;
    EXPECT_EQ(ToUtf8(out.LayerNames[2]), ToUtf8(c.Layer2)) << c.What;
    EXPECT_EQ(out.SxfColorNamesOn, 1) << c.What;  // the other settings come from the set
    // The result has the full number of slots in each case, also where the names are empty.
    EXPECT_EQ(out.GroupNames.size(), 16u);
    EXPECT_EQ(out.LayerNames.size(), 256u);
  }
  // A plan with nothing filled in counts as inactive.
  EXPECT_FALSE(TNamePlan{}.Active());
}

}  // namespace
}  // namespace veltrano
