#include "app/FileListing.h"

#include <algorithm>
#include <iterator>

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
    default:
      return Name;
  }
}

TFileProbe::TFileProbe() : own_(std::make_unique<TJwDocuments>()), docs_(own_.get()) {}

TFileProbe::TFileProbe(TJwDocuments& docs) : docs_(&docs) {}

TFileProbe::~TFileProbe() = default;

bool IsJwwListExtension(const Text& lowerExt) { return JwKindOfExtension(lowerExt) == TJwFileKind::Jww; }

namespace {

Text CleanMemo(std::u16string_view memo) { return StripSpaces(StripLineMarks(memo)); }

// JWC drawings and JWK figures: the DOS program's files, whose memo is the two comments.
template <class Document>
void ProbeDosFile(Document& doc, const Text& path, TProbeResult& result) {
  if (doc.FileHeaderIn(path)) {
    result.Version = u"DOS";
    result.Memo = CleanMemo(doc.Enthd.comment1 + u" " + doc.Enthd.comment2);
  }
  doc.DataFree();
}

}  // namespace

TProbeResult TFileProbe::ProbeFile(const Text& path) {
  TProbeResult result;
  TJwDocuments& d = *docs_;
  // The list reads headers only: no image is ever copied out for it.
  const bool exp = d.JWW->BindImageExp, exr = d.JWW->BindImageExr;
  d.JWW->BindImageExp = d.JWW->BindImageExr = false;
  switch (IdentifyJwFile(d, path)) {
    case TJwFileKind::Jww:
      if (d.JWW->FileHeaderIn(path)) {
        result.Version = IntToText(d.JWW->Enthd.jwVer);
        result.Memo = CleanMemo(d.JWW->Enthd.strMemo);
      }
      d.JWW->DataFree();
      break;
    case TJwFileKind::Jws:
      if (d.JWS->FileHeaderIn(path)) result.Version = IntToText(d.JWS->Enthd.jwVer);
      d.JWS->DataFree();
      break;
    case TJwFileKind::Jwc: ProbeDosFile(*d.JWC, path, result); break;
    case TJwFileKind::Jwk: ProbeDosFile(*d.JWK, path, result); break;
    case TJwFileKind::None:
      break;
  }
  d.JWW->BindImageExp = exp;
  d.JWW->BindImageExr = exr;
  return result;
}

TFileRow FileRowOf(const Text& folder, const TFileField& field, TFileProbe& probe) {
  TFileRow row;
  row.Name = field.name;
  try {
    row.Type = LowerExtOf(field.name);
  } catch (const std::exception&) {
  }
  const TProbeResult probed = probe.ProbeFile(JoinPath(folder, field.name));
  row.Memo = probed.Memo;
  row.Version = probed.Version;
  row.DateTime = field.date + u" " + field.time;
  // The listing keeps the low 32 bits of the size; read them unsigned so that no size shows negative.
  row.SizeBytes = static_cast<std::uint32_t>(field.size);
  row.Size = FromUtf8(std::to_string(row.SizeBytes));
  return row;
}

std::optional<std::vector<TFileRow>> ListFileRows(const Text& folder, int filterIndex, TFileProbe& probe) {
  if (!IsFolder(folder)) return std::nullopt;
  std::vector<TFileRow> rows;
  for (const TFileField& field : ListFolder(folder, FileFilterMask(filterIndex)))
    rows.push_back(FileRowOf(folder, field, probe));
  return rows;
}

std::optional<std::vector<TFileRow>> ListFileRows(const Text& folder, int filterIndex) {
  TFileProbe probe;
  return ListFileRows(folder, filterIndex, probe);
}

namespace {

// Folded to upper case, as ordinal case-insensitive comparison does: "_" then sorts after the letters.
char16_t FoldAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

int CompareListTexts(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAsciiLetter(a[i]), y = FoldAsciiLetter(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareRows(const TFileRow& a, const TFileRow& b, int column, bool descending) {
  const TFileRow& first = descending ? b : a;
  const TFileRow& second = descending ? a : b;
  Text x = first.Column(column), y = second.Column(column);
  if (column == ColSize) {
    // Padding the shorter number on the left makes a text comparison compare values.
    if (x.size() < y.size()) x = Text(y.size() - x.size(), u' ') + x;
    if (y.size() < x.size()) y = Text(x.size() - y.size(), u' ') + y;
  }
  return CompareListTexts(x, y);
}

void SortRows(std::vector<TFileRow>& rows, int column, bool descending) {
  std::stable_sort(rows.begin(), rows.end(), [&](const TFileRow& a, const TFileRow& b) {
    return CompareRows(a, b, column, descending) < 0;
  });
}

bool NameOrderLess(const TFileRow& a, const TFileRow& b) {
  const int order = CompareListTexts(a.Name, b.Name);
  return order != 0 ? order < 0 : a.Name < b.Name;
}

void SortRowsByName(std::vector<TFileRow>& rows) { std::sort(rows.begin(), rows.end(), NameOrderLess); }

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
