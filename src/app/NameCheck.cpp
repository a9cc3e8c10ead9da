#include "app/NameCheck.h"

#include <map>
#include <optional>
#include <stdexcept>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano {

namespace {

void Compare(std::vector<TNameChange>& out, TNameKind kind, const std::vector<Text>& current,
             const std::vector<Text>& planned, int count, int limit) {
  for (int i = 0; i < count; ++i) {
    const Text& now = i < static_cast<int>(current.size()) ? current[i] : Text();
    Text written = WrittenName(i < static_cast<int>(planned.size()) ? planned[i] : Text(), limit);
    if (written != now) out.push_back({kind, i, now, std::move(written)});
  }
}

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

std::vector<TNameChange> NameDifferences(const TConvertSettings& drawing, TJwFileKind kind,
                                         const TConvertSettings& settings, const TNamePlan& plan) {
  const TConvertSettings planned = plan.Active() ? PlannedNames(settings, plan, drawing) : settings;
  const bool jwc = kind == TJwFileKind::Jwc;
  std::vector<TNameChange> out;
  Compare(out, TNameKind::Group, drawing.GroupNames, planned.GroupNames, kGroupCount,
          jwc ? kJwcGroupNameLimit : kJwwNameLimit);
  Compare(out, TNameKind::Layer, drawing.LayerNames, planned.LayerNames, kLayerCount,
          jwc ? kJwcLayerNameLimit : kJwwNameLimit);
  return out;
}

bool ReadDrawingNamesOnly(TJwDocuments& docs, const Text& path, TJwFileKind& kind, TConvertSettings& names,
                          TFailReason& reason) {
  kind = TJwFileKind::None;
  std::optional<TFileSource> file;
  try {
    if (!IsFile(path)) throw std::runtime_error("not a file");
    file.emplace(path);
  } catch (const std::exception&) {
    reason = {TFailKind::CannotOpen, {}};
    return false;
  }
  // One open file for the checks and the read, read from its start again in between.
  if (docs.JWW->FileCheck(*file) && file->Rewind()) {
    kind = TJwFileKind::Jww;
    // The names live in the header section; nothing after it is read.
    const bool read = docs.JWW->FileHeaderIn(*file);
    if (read) names = NamesOfDrawing(*docs.JWW);
    else reason = {TFailKind::Unreadable, FromUtf8(docs.JWW->LastError())};
    docs.JWW->DataFree();
    return read;
  }
  if (file->Rewind() && docs.JWC->FileCheck(*file) && file->Rewind()) {
    kind = TJwFileKind::Jwc;
    // A JWC drawing keeps its names after its entities: it is read whole.
    const bool read = docs.JWC->FileIn(*file);
    if (read) names = NamesOfDrawing(*docs.JWC);
    else reason = {TFailKind::Unreadable, FromUtf8(docs.JWC->LastError())};
    docs.JWC->DataFree();
    return read;
  }
  reason = {TFailKind::NotDrawing, {}};
  return false;
}

TCheckResult CheckDrawing(TJwDocuments& docs, const Text& path, const TConvertSettings& settings, const TNamePlan& plan) {
  TCheckResult result;
  TConvertSettings names;
  if (ReadDrawingNamesOnly(docs, path, result.Kind, names, result.Reason))
    result.Differences = NameDifferences(names, result.Kind, settings, plan);
  return result;
}

TNameFaults FindNameFaults(const TConvertSettings& names) {
  TNameFaults f;
  std::vector<Text> groups = names.GroupNames, layers = names.LayerNames;
  groups.resize(kGroupCount);
  layers.resize(kLayerCount);
  MarkDuplicates(groups, 0, kGroupCount, f.GroupDuplicate);
  for (int g = 0; g < kGroupCount; ++g) MarkDuplicates(layers, g * 16, 16, f.LayerDuplicate);
  for (int g = 0; g < kGroupCount; ++g) f.GroupTooLong[g] = HalfWidthLength(groups[g]) > kJwcGroupNameLimit;
  for (int i = 0; i < kLayerCount; ++i) f.LayerTooLong[i] = HalfWidthLength(layers[i]) > kJwcLayerNameLimit;
  for (const bool b : f.GroupDuplicate) f.Duplicates += b;
  for (const bool b : f.LayerDuplicate) f.Duplicates += b;
  for (const bool b : f.GroupTooLong) f.TooLong += b;
  for (const bool b : f.LayerTooLong) f.TooLong += b;
  return f;
}

}  // namespace veltrano
