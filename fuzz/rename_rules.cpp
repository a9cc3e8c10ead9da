// The rules reader and matcher: any text must parse or be refused with a line and a message;
// accepted rules survive writing and reading again, and applying them to names of any kind
// stays within bounds.
#include <cstdint>
#include <string_view>

#include "FuzzKit.h"
#include "names/NamePlan.h"
#include "names/RenameRules.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TRenameRules rules;
  TNamesCsvError error;
  if (!ReadRenameRules(text, rules, error)) {
    FUZZ_CHECK(rules.empty());
    FUZZ_CHECK(error.Line >= 1);
    FUZZ_CHECK(!error.Describe(TLanguage::Japanese).empty());
    return 0;
  }
  FUZZ_CHECK(rules.size() <= kRenameRuleLimit);
  TRenameRules again;
  TNamesCsvError againError;
  FUZZ_CHECK(ReadRenameRules(RenameRulesText(rules), again, againError));
  FUZZ_CHECK(again == rules);

  // The rules over names made of the input itself: each pattern against the other rules' texts.
  TConvertSettings names;
  for (std::size_t i = 0; i < rules.size() && i < kLayerCount; ++i) {
    names.LayerNames[i] = rules[i].To;
    if (i < kGroupCount) names.GroupNames[i] = rules[i].From;
  }
  TNamePlan plan;
  plan.UseNames = false;
  plan.Rules = rules;
  const TConvertSettings out = PlannedNames(TConvertSettings(), plan, names);
  FUZZ_CHECK(out.GroupNames.size() == kGroupCount && out.LayerNames.size() == kLayerCount);
  for (const Text& name : out.LayerNames) FUZZ_CHECK(name.size() <= kRulePatternLimit * (kRulePatternLimit + 1));
  return 0;
}
