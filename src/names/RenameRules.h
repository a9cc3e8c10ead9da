// Rename rules: names translated by what they are called, not by where they sit.
//
// A rules file is UTF-8 CSV with the header "scope,from,to":
//   scope,from,to
//   layer,D-*,C-*      <- every layer name starting "D-" gets "C-" instead
//   all,壁?,壁
// scope is group, layer or all. In `from`, "*" stands for any run of characters and "?" for
// one character (a character outside the basic plane is one character); the pattern must
// match the whole name; ASCII letters match either case, everything else only itself. In
// `to`, every "*" stands for what the first "*" of `from` matched. The full-width "＊" and
// "？" (U+FF0A, U+FF1F) are the same wildcards, in both fields. The first rule that
// matches a name applies, once; a name no rule matches stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ConvertSettings.h"
#include "settings/NamesCsv.h"

namespace veltrano {

// Far above any real list; they keep a hostile file from taking the time and memory.
constexpr std::size_t kRulesFileReadLimit = 1u << 20;
constexpr std::size_t kRenameRuleLimit = 4096;
constexpr std::size_t kRulePatternLimit = 256;  // UTF-16 code units of `from` and of `to`

enum class TRuleScope { Group, Layer, All };

struct TRenameRule {
  TRuleScope Scope = TRuleScope::All;
  Text From;
  Text To;
  int Line = 0;  // line of the file, 0 for a rule made elsewhere
  bool operator==(const TRenameRule& o) const { return Scope == o.Scope && From == o.From && To == o.To; }
};

using TRenameRules = std::vector<TRenameRule>;

// "group", "layer", "all"; and back (ASCII case ignored). False for anything else.
std::string_view RuleScopeWord(TRuleScope scope);
bool ParseRuleScope(std::string_view word, TRuleScope& scope);

// Whether `pattern` matches the whole `name`. `capture`, when given, receives what the
// first "*" matched (as little as the rest of the pattern allows), or is emptied.
bool MatchNamePattern(std::u16string_view pattern, std::u16string_view name, Text* capture = nullptr);

// `to` with each "*" replaced by `capture`.
Text FillRuleResult(std::u16string_view to, std::u16string_view capture);

// The fault of one rule as the file reader reports it, or no value when it is sound.
// (A "*" in `to` needs one in `from`; both patterns have a length limit.)
std::optional<TTextId> RuleFault(const TRenameRule& rule);

// The first rule for this kind of name that matches it gives the new name; false when none does.
bool RenameByRules(const TRenameRules& rules, bool isGroup, std::u16string_view name, Text& renamed);

// Applies the rules to every group and layer name of `names`.
void ApplyRenameRules(const TRenameRules& rules, TConvertSettings& names);

// Reads a rules text; false with `error` (line and fault) for a malformed one, `rules` then empty.
bool ReadRenameRules(std::string_view text, TRenameRules& rules, TNamesCsvError& error);
bool ReadRenameRulesFile(std::u16string_view path, TRenameRules& rules, TNamesCsvError& error);

// The CSV text of `rules` (UTF-8, CR LF), and the file written through a temporary file.
std::string RenameRulesText(const TRenameRules& rules);
bool WriteRenameRulesFile(std::u16string_view path, const TRenameRules& rules);

}  // namespace veltrano
