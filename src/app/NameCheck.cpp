/*
 * Predicts what a conversion would write into a drawing's group and layer names and reports the
 * slots that would change. The expected names are built once from the settings and plan. Each
 * CheckDrawing form then goes through CheckFrom, which reads the names from the path or open file
 * and, only if that succeeds, compares them slot by slot. Reading uses the JWW and JWC documents
 * in `docs` as scratch space and frees them afterwards. A separate scan finds duplicate and
 * overlong names in a set of names without any drawing.
 */
#include "app/NameCheck.h"

#include <map>
#include <optional>
#include <stdexcept>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/BinaryStream.h"
#include "util/Cp932.h"
#include "util/FileUtils.h"

namespace veltrano {

namespace {

// The map keeps the first index of each name, so a repeat marks both itself and that first slot:
// A, B, A, A marks 0, 2 and 3. `names` and `marks` must both reach first + count.
void MarkDuplicates(const std::vector<Text>& names, int first, int count, std::vector<bool>& marks) {
  std::map<Text, int> seen;
  for (int i = first; i < first + count; ++i) {
    if (names[i].empty()) continue;
    const auto [at, added] = seen.emplace(names[i], i);
    if (!added) {
      marks[at->second] = true;
      marks[i] = true;
    }
  }
}

}  // namespace

TExpectedNames::TExpectedNames(const TConvertSettings& settings, const TNamePlan& plan)
    : rules_(plan.Rules), unicode_(settings.UseUnicode), slots_(kGroupCount + kLayerCount) {
  Text renamed;
  // Returns a copy, so the shared `renamed` buffer can be overwritten by the next call.
  const auto ruled = [&](bool isGroup, const Text& name) {
    return RenameByRules(rules_, isGroup, name, renamed) ? renamed : name;
  };
  emptyGroup_ = ruled(true, Text());
  emptyLayer_ = ruled(false, Text());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const bool isGroup = i < kGroupCount;
    const std::vector<Text>& names = isGroup ? settings.GroupNames : settings.LayerNames;
    const std::size_t at = isGroup ? i : i - kGroupCount;
    // A configured list may be shorter than the slot count; the missing entries count as empty
    // names.
    const Text configured = at < names.size() ? names[at] : Text();
    TSlot& slot = slots_[i];
    // An own slot leaves its three texts empty, because its result depends on the drawing and is
    // worked out in Compare.
    slot.Own = !plan.UseNames || (plan.KeepEmpty && configured.empty());
    if (slot.Own) continue;
    const Text planned = ruled(isGroup, configured);
    slot.Jww = WrittenName(planned, kJwwNameLimit);
    // Made from the name already cut to the limit, the same order Compare uses for own names, so
    // both branches agree.
    slot.Jww932 = HeldInCodePage932(slot.Jww);
    slot.Jwc = HeldInCodePage932(WrittenName(planned, isGroup ? kJwcGroupNameLimit : kJwcLayerNameLimit));
  }
}

// `first` is where this kind starts in slots_, while `current` and the reported index count from
// 0: layer 37 is compared with slot 16 + 37 = 53. Names missing from `current` are treated as
// empty.
void TExpectedNames::Compare(std::vector<TNameChange>& out, TNameKind kind, const std::vector<Text>& current,
                             std::size_t first, std::size_t count, int limit, bool jwc, TNameForm form) const {
  const bool isGroup = kind == TNameKind::Group;
  static const Text kNone;
  const bool codePage = form != TNameForm::Unicode, either = form == TNameForm::EitherForm;
  Text renamed;
  for (std::size_t i = 0; i < count; ++i) {
    const Text& now = i < current.size() ? current[i] : kNone;
    const TSlot& slot = slots_[first + i];
    if (!slot.Own) {
      const Text& written = jwc ? slot.Jwc : codePage ? slot.Jww932 : slot.Jww;
      // In the either form a match with the Unicode text also conforms, but a difference is
      // reported with the code page 932 text.
      if (written != now && !(either && slot.Jww == now)) out.push_back({kind, static_cast<int>(i), now, written});
      continue;
    }
    // Most of a drawing's names are empty: what the rules make of those is known already.
    const Text* planned = &now;
    // `planned` points at the drawing's name, a stored result or the `renamed` buffer, so no text
    // is copied for names that stay as they are.
    if (now.empty()) planned = isGroup ? &emptyGroup_ : &emptyLayer_;
    else if (!rules_.empty() && RenameByRules(rules_, isGroup, now, renamed)) planned = &renamed;
    // A name of at most half the limit's length fits whatever its characters: written as it is.
    if (planned->size() * 2 <= static_cast<std::size_t>(limit) && (!codePage || Cp932Fit(*planned) == TCp932Fit::Exact)) {
      // With a limit of 10, for example, names of up to five UTF-16 units come here. Under code
      // page 932 the name must also convert exactly, else the steps below work out its held form.
      if (*planned != now) out.push_back({kind, static_cast<int>(i), now, *planned});
      continue;
    }
    Text written = WrittenName(*planned, limit);
    // Must come before the code page step: `written` is still the Unicode form here, which the
    // either form accepts too.
    if (either && written == now) continue;
    if (codePage) written = HeldInCodePage932(written);
    if (written != now) out.push_back({kind, static_cast<int>(i), now, std::move(written)});
  }
}

std::vector<TNameChange> TExpectedNames::Differences(const TConvertSettings& drawing, TJwFileKind kind) const {
  const bool jwc = kind == TJwFileKind::Jwc;
  // As the conversion decides: JWC has no Unicode form; JWW keeps its own or takes the setting's.
  const TNameForm form = jwc                               ? TNameForm::CodePage
                         : unicode_ || drawing.UseUnicode ? TNameForm::Unicode
                                                          : TNameForm::EitherForm;
  std::vector<TNameChange> out;
  Compare(out, TNameKind::Group, drawing.GroupNames, 0, kGroupCount, jwc ? kJwcGroupNameLimit : kJwwNameLimit, jwc,
          form);
  Compare(out, TNameKind::Layer, drawing.LayerNames, kGroupCount, kLayerCount,
          jwc ? kJwcLayerNameLimit : kJwwNameLimit, jwc, form);
  return out;
}

// Opens the file and hands over to the overload below. When opening fails, `kind` is None and
// `names` is left untouched.
bool ReadDrawingNamesOnly(TJwDocuments& docs, const Text& path, TJwFileKind& kind, TConvertSettings& names,
                          TFailReason& reason) {
  kind = TJwFileKind::None;
  std::optional<TFileSource> file;
  try {
    file.emplace(path);  // regular files only
  } catch (const std::exception&) {
    reason = {TFailKind::CannotOpen, {}};
    return false;
  }
  return ReadDrawingNamesOnly(docs, *file, kind, names, reason);
}

// Tries the quick JWW pass, then the full JWW check, then JWC, rewinding between attempts because
// each one moves the read position. `names` is meaningful only when this returns true; a failed
// attempt may leave it cleared or partly filled.
bool ReadDrawingNamesOnly(TJwDocuments& docs, TFileSource& source, TJwFileKind& kind, TConvertSettings& names,
                          TFailReason& reason) {
  kind = TJwFileKind::None;
  TFileSource* file = &source;
  // Most files are whole JWW drawings: one pass over the header, keeping only the names.
  std::int32_t version = 0;
  // Sized first because the pass below gets bare pointers to the elements and cannot grow the
  // lists.
  names.GroupNames.assign(kGroupCount, Text());
  names.LayerNames.assign(kLayerCount, Text());
  if (TJwwData::ProbeNames(*file, version, names.LayerNames.data(), names.GroupNames.data(), &names.UseUnicode)) {
    kind = TJwFileKind::Jww;
    return true;
  }
  // Anything else is looked at again from its start, one open file for the checks and the read.
  if (file->Rewind() && docs.JWW->FileCheck(*file) && file->Rewind()) {
    kind = TJwFileKind::Jww;
    // A JWW drawing whose header the pass refused: the full read says why.
    const bool read = docs.JWW->FileHeaderIn(*file);
    // The names and the error text are taken before DataFree, while the document still holds them.
    if (read) names = NamesOfDrawing(*docs.JWW);
    else reason = {TFailKind::Unreadable, FromUtf8(docs.JWW->LastError())};
    docs.JWW->DataFree();
    return read;
  }
  if (file->Rewind() && docs.JWC->FileCheck(*file) && file->Rewind()) {
    kind = TJwFileKind::Jwc;
    // A JWC drawing keeps its names after its entities: where the file holds all that its
    // header announces they are read in place, else the drawing is read whole.
    const bool read = (docs.JWC->NamesIn(*file) || (file->Rewind() && docs.JWC->FileIn(*file)));
    if (read) names = NamesOfDrawing(*docs.JWC);
    else reason = {TFailKind::Unreadable, FromUtf8(docs.JWC->LastError())};
    docs.JWC->DataFree();
    return read;
  }
  // `kind` is still None here, unlike a recognized drawing that failed to read, which keeps its
  // kind.
  reason = {TFailKind::NotDrawing, {}};
  return false;
}

namespace {

// `From` is a path or an open file, and overload resolution picks the matching reader.
template <class From>
TCheckResult CheckFrom(TJwDocuments& docs, From& from, const TExpectedNames& expected) {
  TCheckResult result;
  TConvertSettings names;
  // After a failed read Differences is empty as well, so callers must look at Reason before taking
  // an empty list as conforming.
  if (ReadDrawingNamesOnly(docs, from, result.Kind, names, result.Reason))
    result.Differences = expected.Differences(names, result.Kind);
  return result;
}

}  // namespace

TCheckResult CheckDrawing(TJwDocuments& docs, const Text& path, const TExpectedNames& expected) {
  return CheckFrom(docs, path, expected);
}

TCheckResult CheckDrawing(TJwDocuments& docs, const Text& path, const TConvertSettings& settings, const TNamePlan& plan) {
  // Builds the whole slot table for this one call; for many drawings, build one TExpectedNames and
  // pass it instead.
  return CheckFrom(docs, path, TExpectedNames(settings, plan));
}

TCheckResult CheckDrawing(TJwDocuments& docs, TFileSource& file, const TExpectedNames& expected) {
  return CheckFrom(docs, file, expected);
}

TCheckResult CheckDrawing(TJwDocuments& docs, TFileSource& file, const TConvertSettings& settings, const TNamePlan& plan) {
  return CheckFrom(docs, file, TExpectedNames(settings, plan));
}

TNameFaults FindNameFaults(const TConvertSettings& names) {
  TNameFaults f;
  std::vector<Text> groups = names.GroupNames, layers = names.LayerNames;
  // Exactly 16 and 256 entries from here on: short lists gain empty names and extra entries are
  // dropped, so the fixed loops below stay in range.
  groups.resize(kGroupCount);
  layers.resize(kLayerCount);
  MarkDuplicates(groups, 0, kGroupCount, f.GroupDuplicate);
  // Each group's 16 layers are searched separately: group 2 covers 32 to 47, so one name at layers
  // 5 and 40 is no duplicate.
  for (int g = 0; g < kGroupCount; ++g) MarkDuplicates(layers, g * 16, 16, f.LayerDuplicate);
  // Length is measured in half-width columns, and a name exactly at the limit still fits.
  for (int g = 0; g < kGroupCount; ++g) f.GroupTooLong[g] = HalfWidthLength(groups[g]) > kJwcGroupNameLimit;
  for (int i = 0; i < kLayerCount; ++i) f.LayerTooLong[i] = HalfWidthLength(layers[i]) > kJwcLayerNameLimit;
  // Counts marked slots, not distinct names: A, B, A adds 2. A slot that is both duplicate and too
  // long counts in both totals.
  for (const bool b : f.GroupDuplicate) f.Duplicates += b;
  for (const bool b : f.LayerDuplicate) f.Duplicates += b;
  for (const bool b : f.GroupTooLong) f.TooLong += b;
  for (const bool b : f.LayerTooLong) f.TooLong += b;
  return f;
}

}  // namespace veltrano
