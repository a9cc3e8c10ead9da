#include "app/FileListing.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "app/NameCheck.h"
#include "figures/JwkUnit.h"
#include "figures/JwsUnit.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

namespace veltrano {

const std::array<Text, kFileFilterCount>& FileFilterTexts() {
  static const std::array<Text, kFileFilterCount> texts{
      ProgramText(TTextId::FilterAll), ProgramText(TTextId::FilterJwAny), ProgramText(TTextId::FilterJww),
      ProgramText(TTextId::FilterJws), ProgramText(TTextId::FilterJwc),   ProgramText(TTextId::FilterJwk),
  };
  return texts;
}

Text FileFilterMask(int filterIndex) {
  static const std::array<Text, kFileFilterCount> masks{u"*", u"*.jw?", u"*.jww", u"*.jws", u"*.jwc", u"*.jwk"};
  if (filterIndex < 0 || filterIndex >= kFileFilterCount) return u"*";
  return masks[filterIndex];
}

const std::array<Text, kFileColumnCount>& FileColumnCaptions() {
  static const std::array<Text, kFileColumnCount> captions{FileColumnCaption(ColName), FileColumnCaption(ColType),
                                                           FileColumnCaption(ColMemo), FileColumnCaption(ColDateTime),
                                                           FileColumnCaption(ColSize), FileColumnCaption(ColVersion)};
  return captions;
}

Text FileColumnCaption(int column, TLanguage language) {
  if (column < 0 || column >= kFileColumnCount) return {};
  return ProgramText(static_cast<TTextId>(static_cast<int>(TTextId::ColumnName) + column), language);
}

const Text& TFileRow::Column(int column) const {
  switch (column) {
    case ColType:
      return Type;
    case ColMemo:
      return Memo;
    case ColDateTime:
      return DateTime;
    case ColSize:
      return Size;
    case ColVersion:
      return Version;
    case ColCheck:
      return Check;
    default:
      return Name;
  }
}

TFileProbe::TFileProbe() : own_(std::make_unique<TJwDocuments>()), docs_(own_.get()) {}

TFileProbe::TFileProbe(TJwDocuments& docs) : docs_(&docs) {}

TFileProbe::~TFileProbe() = default;

bool IsJwwListExtension(const Text& lowerExt) { return JwKindOfExtension(lowerExt) == TJwFileKind::Jww; }

namespace {

// The memo as the list shows it: without line marks ("^m", "\\n"), control characters and
// spaces (half and full width), taken out in place.
Text CleanMemo(Text memo) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < memo.size(); ++i) {
    const char16_t c = memo[i];
    if ((c == u'^' || c == u'\\') && i + 1 < memo.size() && memo[i + 1] == (c == u'^' ? u'm' : u'n')) {
      ++i;
      continue;
    }
    if (c > 0x20 && c != 0x3000) memo[kept++] = c;
  }
  memo.resize(kept);
  return memo;
}

// JWC drawings and JWK figures: the DOS program's files, whose memo is the two comments.
template <class Document>
void ProbedDosFile(const Document& doc, TProbeResult& result) {
  result.Version = u"DOS";
  result.Memo = CleanMemo(doc.Enthd.comment1 + u" " + doc.Enthd.comment2);
}

// The lower-cased extension of a path, or empty where it holds a character no path may hold.
Text LowerExtOrEmpty(const Text& path) {
  try {
    return LowerExtOf(path);
  } catch (const std::exception&) {
    return {};
  }
}

TJwFileKind KindByExtension(const Text& path) { return JwKindOfExtension(LowerExtOrEmpty(path)); }

// A Jw_cad file of a kind that its extension names: its header probed from the open file,
// which is read from the start again where the check and the header are read apart.
template <class Document>
bool CheckAndReadHeader(Document& doc, TFileSource& file) {
  return doc.FileCheck(file) && file.Rewind() && doc.FileHeaderIn(file);
}

}  // namespace

TProbeResult TFileProbe::ProbeFile(const Text& path) {
  if (KindByExtension(path) == TJwFileKind::None) return {};
  std::optional<TFileSource> file;
  try {
    file.emplace(path);
  } catch (const std::exception&) {
    return {};  // not a file that can be read: no header
  }
  return ProbeFile(path, *file);
}

TProbeResult TFileProbe::ProbeFile(const Text& path, TFileSource& file) { return ProbeKind(KindByExtension(path), file); }

TProbeResult TFileProbe::ProbeKind(TJwFileKind kind, TFileSource& file) {
  TProbeResult result;
  TJwDocuments& d = *docs_;
  switch (kind) {
    case TJwFileKind::Jww: {
      // The version and memo only, in one pass over the header.
      std::int32_t version = 0;
      Text memo;
      if (TJwwData::ProbeHeader(file, version, memo)) {
        result.Version = IntToText(version);
        result.Memo = CleanMemo(std::move(memo));
      }
      break;
    }
    case TJwFileKind::Jws:
      if (CheckAndReadHeader(*d.JWS, file)) result.Version = IntToText(d.JWS->Enthd.jwVer);
      d.JWS->DataFree();
      break;
    case TJwFileKind::Jwc:
      if (CheckAndReadHeader(*d.JWC, file)) ProbedDosFile(*d.JWC, result);
      d.JWC->DataFree();
      break;
    case TJwFileKind::Jwk:
      if (CheckAndReadHeader(*d.JWK, file)) ProbedDosFile(*d.JWK, result);
      d.JWK->DataFree();
      break;
    case TJwFileKind::None:
      break;
  }
  return result;
}

namespace {

TFileRow RowOf(TFileField& field, Text type, TProbeResult probed) {
  TFileRow row;
  row.Type = std::move(type);
  row.Name = std::move(field.name);
  row.Memo = std::move(probed.Memo);
  row.Version = std::move(probed.Version);
  row.DateTime = std::move(field.date);
  row.DateTime += u' ';
  row.DateTime += field.time;
  // The listing keeps the low 32 bits of the size; read them unsigned so that no size shows negative.
  row.SizeBytes = static_cast<std::uint32_t>(field.size);
  char digits[16];
  row.Size.assign(digits, std::to_chars(digits, digits + sizeof digits, row.SizeBytes).ptr);
  return row;
}

}  // namespace

TFileRow FileRowOf(const Text& folder, const TFileField& field, TFileProbe& probe) {
  TFileField copy = field;
  return RowOf(copy, LowerExtOrEmpty(field.name), probe.ProbeFile(JoinPath(folder, field.name)));
}

std::optional<std::size_t> ForEachFileRow(const Text& folder, int filterIndex, TFileProbe& probe,
                                          const std::function<bool(TFileRow&)>& row,
                                          const std::function<void(std::size_t)>& found) {
  if (!IsFolder(folder)) return std::nullopt;
  std::size_t count = 0;
  VisitFolderFiles(
      folder, FileFilterMask(filterIndex), [](const Text& name) { return KindByExtension(name) != TJwFileKind::None; },
      [&](TFileField& field, TFileSource* file) {
        Text type = LowerExtOrEmpty(field.name);
        TProbeResult probed = file ? probe.ProbeKind(JwKindOfExtension(type), *file) : TProbeResult{};
        TFileRow made = RowOf(field, std::move(type), std::move(probed));
        ++count;
        return row(made);
      },
      found);
  return count;
}

std::optional<std::vector<TFileRow>> ListFileRows(const Text& folder, int filterIndex, TFileProbe& probe) {
  std::vector<TFileRow> rows;
  if (!ForEachFileRow(
          folder, filterIndex, probe,
          [&](TFileRow& row) {
            rows.push_back(std::move(row));
            return true;
          },
          [&](std::size_t found) { rows.reserve(found); }))
    return std::nullopt;
  return rows;
}

std::optional<std::vector<TFileRow>> ListFileRows(const Text& folder, int filterIndex) {
  TFileProbe probe;
  return ListFileRows(folder, filterIndex, probe);
}

// Folded to upper case, as ordinal case-insensitive comparison does: "_" then sorts after the letters.
int CompareListTexts(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = AsciiToUpper(a[i]), y = AsciiToUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// Compares as if the shorter text were padded on the left with spaces to the other's length:
// for sizes, a text comparison then compares values.
int ComparePaddedLeft(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  const std::size_t padA = n - a.size(), padB = n - b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = AsciiToUpper(i < padA ? u' ' : a[i - padA]);
    const char16_t y = AsciiToUpper(i < padB ? u' ' : b[i - padB]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The "設定" column's cells in their order: empty (names not read), counts, then the word for a
// drawing that conforms. A count has up to three digits and the word is two characters wide in
// Japanese, so the padded comparison alone would put the word among the counts.
int CheckCellRank(std::u16string_view text) {
  if (text.empty()) return 0;
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }) ? 1 : 2;
}

}  // namespace

int CompareRows(const TFileRow& a, const TFileRow& b, int column, bool descending) {
  const TFileRow& first = descending ? b : a;
  const TFileRow& second = descending ? a : b;
  const std::u16string_view x = first.Column(column), y = second.Column(column);
  if (column == ColCheck && CheckCellRank(x) != CheckCellRank(y)) return CheckCellRank(x) < CheckCellRank(y) ? -1 : 1;
  return column == ColSize || column == ColCheck ? ComparePaddedLeft(x, y) : CompareListTexts(x, y);
}

bool IsCheckedRow(const TFileRow& row) { return IsJwwListExtension(row.Type) || row.Type == u".jwc"; }

Text CheckColumnText(TJwDocuments& docs, const Text& path, const TExpectedNames& expected) {
  const TCheckResult result = CheckDrawing(docs, path, expected);
  if (!result.Reason.empty()) return {};
  if (result.Differences.empty()) return ProgramText(TTextId::CheckConforms);
  return IntToText(static_cast<int>(result.Differences.size()));
}

namespace {

// The rows are sorted by their places, then each moved once: a row is seven texts, too heavy
// to move at every step of a sort.
std::vector<std::size_t> Places(std::size_t count) {
  std::vector<std::size_t> places(count);
  for (std::size_t i = 0; i < count; ++i) places[i] = i;
  return places;
}

void PutInOrder(std::vector<TFileRow>& rows, const std::vector<std::size_t>& order) {
  std::vector<TFileRow> sorted;
  sorted.reserve(rows.size());
  for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

}  // namespace

void SortRows(std::vector<TFileRow>& rows, int column, bool descending) {
  std::vector<std::size_t> order = Places(rows.size());
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return CompareRows(rows[a], rows[b], column, descending) < 0;
  });
  PutInOrder(rows, order);
}

bool NameOrderLess(const TFileRow& a, const TFileRow& b) {
  const int order = CompareListTexts(a.Name, b.Name);
  return order != 0 ? order < 0 : a.Name < b.Name;
}

void SortRowsByName(std::vector<TFileRow>& rows) {
  if (std::is_sorted(rows.begin(), rows.end(), NameOrderLess)) return;
  std::vector<std::size_t> order = Places(rows.size());
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return NameOrderLess(rows[a], rows[b]); });
  PutInOrder(rows, order);
}

std::vector<std::size_t> MergeAppendedRowsByName(std::vector<TFileRow>& rows, std::size_t firstAdded) {
  firstAdded = std::min(firstAdded, rows.size());
  std::vector<TFileRow> added(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(firstAdded)),
                              std::make_move_iterator(rows.end()));
  const std::size_t kept = firstAdded;
  // Where each added row goes among the kept ones: a binary search each, then its index.
  std::vector<std::size_t> at(added.size());
  auto from = rows.begin();
  for (std::size_t i = 0; i < added.size(); ++i) {
    from = std::upper_bound(from, rows.begin() + static_cast<std::ptrdiff_t>(kept), added[i], NameOrderLess);
    at[i] = static_cast<std::size_t>(from - rows.begin()) + i;
  }
  // Filled from the back, so that each kept row moves once and only those after the first place move.
  std::size_t keptLeft = kept, to = rows.size();
  for (std::size_t i = added.size(); i-- > 0;) {
    while (to > at[i] + 1) rows[--to] = std::move(rows[--keptLeft]);
    rows[--to] = std::move(added[i]);
  }
  // The kept rows took the places the added ones left, in their order.
  std::vector<std::size_t> newPlace(rows.size());
  for (std::size_t k = 0; k < added.size(); ++k) newPlace[kept + k] = at[k];
  for (std::size_t place = 0, next = 0, old = 0; place < rows.size(); ++place) {
    if (next < at.size() && at[next] == place)
      ++next;
    else
      newPlace[old++] = place;
  }
  return newPlace;
}

Text SearchingStatusText() { return ProgramText(TTextId::Searching); }

Text ListedStatusText(std::size_t count) {
  return ProgramText(TTextId::Listed, TLanguage::Japanese, {FromUtf8(std::to_string(count))});
}

}  // namespace veltrano
