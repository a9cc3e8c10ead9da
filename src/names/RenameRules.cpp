/*
 * Renames group and layer names by wildcard patterns, and turns rule lists into CSV and back.
 * Reading goes from raw bytes through the UTF-8 check, record split, header, count and rule
 * checks, and delivers either the whole list or an empty one. Applying takes a name down the list
 * to the first pattern that matches, then puts the text caught by that pattern's first star into
 * the rule's result. Matching works on code points, so a question mark takes a whole surrogate
 * pair.
 */
#include "names/RenameRules.h"

#include <algorithm>

#include "util/FileUtils.h"

namespace veltrano {

namespace {

// Characters as code points: a surrogate pair is one character, a lone surrogate stands for itself.
std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) out += CodePointAt(text, i);
  return out;
}

Text Utf16Of(std::u32string_view cps) {
  Text out;
  for (const char32_t c : cps) AppendCodePoint(out, c);
  return out;
}

// The input method writes the wildcards full-width (＊ ？) as readily as "*" and "?"; both
// spellings mean the same, so a rule typed either way matches.
constexpr char16_t kWideStar = u'\uFF0A', kWideQuestion = u'\uFF1F';
// Serves UTF-16 units as well as code points: the wildcards lie in the basic plane, so half a
// surrogate pair can't be mistaken for one.
bool IsStar(char32_t c) { return c == U'*' || c == kWideStar; }
bool IsQuestion(char32_t c) { return c == U'?' || c == kWideQuestion; }

// Not symmetric: a question mark is a wildcard only in the pattern character `p`; in the name it
// is an ordinary character.
bool Same(char32_t p, char32_t s) { return IsQuestion(p) || AsciiToUpper(p) == AsciiToUpper(s); }

// The pattern with its full-width wildcards written as "*" and "?".
std::u32string PatternPoints(std::u16string_view pattern) {
  std::u32string p = CodePoints(pattern);
  for (char32_t& c : p) c = IsStar(c) ? U'*' : IsQuestion(c) ? U'?' : c;
  return p;
}

// Drops the rules gathered so far, so a fault in a late record leaves no partial list. The
// constant false lets callers return the call itself.
bool ReadFail(TRenameRules& rules, TNamesCsvError& error, int line, TTextId fault, std::vector<Text> args = {}) {
  rules.clear();
  error = TNamesCsvError(line, fault, std::move(args));
  return false;
}

// Most names fail on the pattern's first characters: those up to the first wildcard or
// surrogate are compared unit by unit before anything is decoded.
bool LiteralStartMatches(std::u16string_view pattern, std::u16string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t p = pattern[i];
    // From here single units can't decide; true only means "not ruled out", and the caller goes on
    // to the full match.
    if (IsStar(p) || IsQuestion(p) || IsSurrogate(p)) return true;
    if (i >= name.size()) return false;
    if (AsciiToUpper(p) != AsciiToUpper(name[i])) return false;
  }
  return pattern.size() == name.size();
}

}  // namespace

std::string_view RuleScopeWord(TRuleScope scope) {
  switch (scope) {
    case TRuleScope::Group: return "group";
    case TRuleScope::Layer: return "layer";
    case TRuleScope::All: break;
  }
  return "all";
}

bool ParseRuleScope(std::string_view word, TRuleScope& scope) {
  std::string lower(word);
  for (char& c : lower) c = AsciiToLower(c);
  // Nothing is trimmed, so " layer" is refused. `scope` is written only on success.
  for (const TRuleScope s : {TRuleScope::Group, TRuleScope::Layer, TRuleScope::All})
    if (lower == RuleScopeWord(s)) {
      scope = s;
      return true;
    }
  return false;
}


bool MatchNamePattern(std::u16string_view pattern, std::u16string_view name, Text* capture) {
  // Cleared before `name` is read, so `name` must not be a view into `*capture`.
  if (capture != nullptr) capture->clear();
  if (!LiteralStartMatches(pattern, name)) return false;
  // Only the pattern has its full-width wildcards folded; the name keeps its characters.
  const std::u32string p = PatternPoints(pattern), s = CodePoints(name);
  const std::size_t star = p.find(U'*');
  if (star == std::u32string::npos) {
    if (p.size() != s.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!Same(p[i], s[i])) return false;
    return true;
  }
  if (s.size() < star) return false;
  for (std::size_t i = 0; i < star; ++i)
    if (!Same(p[i], s[i])) return false;

  // What follows the first "*", matched against every end part of the name at once, one
  // pattern character at a time from the back: ok[j] says whether the pattern's rest
  // matches s[j..]. Time is pattern length times name length, memory one row.
  std::u32string rest;
  // Later runs of stars shrink to one, which saves rows and changes no match. The first star is
  // not part of `rest`: "A**" leaves "*", which accepts any end part, so its capture is empty.
  for (std::size_t i = star + 1; i < p.size(); ++i)
    if (!(p[i] == U'*' && !rest.empty() && rest.back() == U'*')) rest += p[i];
  const std::size_t n = s.size();
  std::vector<char> ok(n + 1, 0), next(n + 1, 0);
  // An empty rest fits only the empty end of the name, so "D-*" on "D-12" captures "12".
  ok[n] = 1;
  for (std::size_t i = rest.size(); i-- > 0;) {
    if (rest[i] == U'*') {
      next[n] = ok[n];
      // The star takes nothing (ok[j]) or one more character (next[j + 1]), hence the walk from
      // the back.
      for (std::size_t j = n; j-- > 0;) next[j] = ok[j] || next[j + 1];
    } else {
      next[n] = 0;
      for (std::size_t j = 0; j < n; ++j) next[j] = Same(rest[i], s[j]) && ok[j + 1];
    }
    // Both branches write all n + 1 entries, so the old row is reused without clearing.
    ok.swap(next);
  }
  // The smallest j gives the shortest capture. For "A*-*" on "A1-2-3" the rest "-*" fits at j = 2
  // and j = 4; 2 is taken and "1" captured.
  for (std::size_t j = star; j <= n; ++j)
    if (ok[j]) {
      if (capture != nullptr) *capture = Utf16Of(std::u32string_view(s).substr(star, j - star));
      return true;
    }
  return false;
}

Text FillRuleResult(std::u16string_view to, std::u16string_view capture) {
  Text out;
  // The inserted capture is not scanned again, so a star inside it stays as text.
  for (const char16_t c : to) {
    if (IsStar(c))
      out += capture;
    else
      out += c;
  }
  return out;
}

std::optional<TTextId> RuleFault(const TRenameRule& rule) {
  if (rule.From.size() > kRulePatternLimit || rule.To.size() > kRulePatternLimit) return TTextId::RulesPatternTooLong;
  const auto hasStar = [](const Text& t) { return std::any_of(t.begin(), t.end(), [](char16_t c) { return IsStar(c); }); };
  // Without a star in `From` the capture is empty, and the star in `To` would vanish from the new
  // name.
  if (hasStar(rule.To) && !hasStar(rule.From)) return TTextId::RulesStarWithoutCapture;
  return std::nullopt;
}

// A rule that gives back the same name still ends the search: "D-1" to "D-1" placed before "D-*"
// to "C-*" keeps D-1. `renamed` is untouched when nothing matches.
bool RenameByRules(const TRenameRules& rules, bool isGroup, std::u16string_view name, Text& renamed) {
  const TRuleScope kind = isGroup ? TRuleScope::Group : TRuleScope::Layer;
  Text capture;
  for (const TRenameRule& rule : rules) {
    if (rule.Scope != TRuleScope::All && rule.Scope != kind) continue;
    if (!MatchNamePattern(rule.From, name, &capture)) continue;
    renamed = FillRuleResult(rule.To, capture);
    return true;
  }
  return false;
}

void ApplyRenameRules(const TRenameRules& rules, TConvertSettings& names) {
  if (rules.empty()) return;
  // A separate buffer, because the rules read `name` while the result is built. Results are not
  // fed back: with A to B and B to C, the name A ends as B.
  Text renamed;
  for (Text& name : names.GroupNames)
    if (RenameByRules(rules, true, name, renamed)) name = renamed;
  for (Text& name : names.LayerNames)
    if (RenameByRules(rules, false, name, renamed)) name = renamed;
}

bool ReadRenameRules(std::string_view text, TRenameRules& rules, TNamesCsvError& error) {
  rules.clear();
  error = TNamesCsvError();
  // Left in, the byte order mark would join the first field and the header check would fail.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const std::size_t bad = FirstInvalidUtf8(text); bad != std::string_view::npos) {
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bad, '\n'));
    return ReadFail(rules, error, line, TTextId::CsvNotUtf8);
  }
  std::vector<TCsvRecord> records;
  if (!SplitCsvRecords(text, 1, records, error)) return false;
  if (records.empty()) return ReadFail(rules, error, 1, TTextId::RulesEmpty);
  if (records.front().Fields != std::vector<std::string>{"scope", "from", "to"})
    return ReadFail(rules, error, records.front().Line, TTextId::RulesBadHeader);
  // The header is no rule, hence the minus one; it can't wrap, as empty input has already
  // returned. With 4097 rules, index 4097 is the first one too many.
  if (records.size() - 1 > kRenameRuleLimit)
    return ReadFail(rules, error, records[kRenameRuleLimit + 1].Line, TTextId::RulesTooMany,
                    {FromUtf8(std::to_string(kRenameRuleLimit))});
  for (std::size_t r = 1; r < records.size(); ++r) {
    const TCsvRecord& rec = records[r];
    if (rec.Fields.size() != 3)
      return ReadFail(rules, error, rec.Line, TTextId::RulesFieldCount, {FromUtf8(std::to_string(rec.Fields.size()))});
    TRenameRule rule;
    rule.Line = rec.Line;
    if (!ParseRuleScope(rec.Fields[0], rule.Scope)) {
      std::string shown = rec.Fields[0].substr(0, 20);
      return ReadFail(rules, error, rec.Line, TTextId::RulesBadScope, {FromUtf8("\"" + shown + "\"")});
    }
    rule.From = FromUtf8(rec.Fields[1]);
    rule.To = FromUtf8(rec.Fields[2]);
    if (const auto fault = RuleFault(rule))
      return ReadFail(rules, error, rec.Line, *fault, {FromUtf8(std::to_string(kRulePatternLimit))});
    rules.push_back(std::move(rule));
  }
  return true;
}

bool ReadRenameRulesFile(std::u16string_view path, TRenameRules& rules, TNamesCsvError& error) {
  rules.clear();
  std::string text;
  if (!ReadSmallTextFile(path, kRulesFileReadLimit, text, error)) {
    if (error.Fault == TTextId::CsvTooLarge) error.Fault = TTextId::RulesTooLarge;
    return false;
  }
  return ReadRenameRules(text, rules, error);
}

std::string RenameRulesText(const TRenameRules& rules) {
  // Must stay equal to the header ReadRenameRules compares with, or it would refuse the files
  // written here.
  std::string out = "scope,from,to\r\n";
  for (const TRenameRule& rule : rules) {
    out += RuleScopeWord(rule.Scope);
    out += ',';
    AppendCsvField(out, ToUtf8(rule.From));
    out += ',';
    AppendCsvField(out, ToUtf8(rule.To));
    out += "\r\n";
  }
  return out;
}

bool WriteRenameRulesFile(std::u16string_view path, const TRenameRules& rules) {
  return WriteFileAtomically(path, RenameRulesText(rules));
}

}  // namespace veltrano
