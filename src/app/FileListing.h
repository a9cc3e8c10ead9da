// The file list of a reference folder: one row per file with its type, drawing memo,
// date and time, size and format version, a filter by file type and a sort by column.
// Windowless, so the desktop program's list and the command line share it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/DrawingNames.h"
#include "names/NamePlan.h"
#include "settings/ConvertSettings.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace veltrano {

constexpr int kFileFilterCount = 6;
constexpr int kFileColumnCount = kListColumnCount;  // one width each in the settings file

enum TFileColumn : int { ColName = 0, ColType = 1, ColMemo = 2, ColDateTime = 3, ColSize = 4, ColVersion = 5, ColCheck = 6 };
// The desktop program's list adds "設定" after the columns above; its width is not saved.
constexpr int kFileViewColumnCount = kFileColumnCount + 1;

// The entry texts of the type filter ("ALL Files (*.*)", ...) and the mask of each;
// an index out of range selects every file.
const std::array<Text, kFileFilterCount>& FileFilterTexts();
Text FileFilterMask(int filterIndex);

// The column captions ("ファイル名", "種類", ...).
const std::array<Text, kFileColumnCount>& FileColumnCaptions();
Text FileColumnCaption(int column, TLanguage language = TLanguage::Japanese);

struct TFileRow {
  Text Name;
  Text Type;      // lower-cased extension with its dot
  Text Memo;      // drawing memo, line marks and spaces removed
  Text DateTime;  // "YYYY/MM/DD hh:mm:ss", last write, local time
  Text Size;      // bytes, decimal
  Text Version;   // "600", "DOS", or empty for other files and files that fail the probe
  Text Check;     // "一致", or how many names a conversion would change; filled after the listing
  std::int64_t SizeBytes = 0;

  // The text shown in a column (0..6).
  const Text& Column(int column) const;
};

class TExpectedNames;

struct TProbeResult {
  Text Version;
  Text Memo;
};

// Reads the version and memo of a Jw_cad file by its extension, reusing one document of
// each kind. Other files, and files that fail the probe, give two empty texts.
class TFileProbe {
 public:
  TFileProbe();
  explicit TFileProbe(TJwDocuments& docs);  // a front end's documents, used for headers only
  ~TFileProbe();
  TFileProbe(const TFileProbe&) = delete;
  TFileProbe& operator=(const TFileProbe&) = delete;

  TProbeResult ProbeFile(const Text& path);
  // The same over the file at `path` already open for reading (from its start).
  TProbeResult ProbeFile(const Text& path, TFileSource& file);
  // The same for a file of a kind already known by its extension.
  TProbeResult ProbeKind(TJwFileKind kind, TFileSource& file);

 private:
  std::unique_ptr<TJwDocuments> own_;
  TJwDocuments* docs_;
};

// True for the extensions read as JWW drawings: ".jww", ".bak", ".jw$" and ".bk1" to ".bk9"
// (ordinal range, so ".bk10" too). `lowerExt` is lower-cased and starts with the dot.
bool IsJwwListExtension(const Text& lowerExt);

// The row of one listed file of `folder`, probed.
TFileRow FileRowOf(const Text& folder, const TFileField& field, TFileProbe& probe);

// The rows of `folder` for the filter, in the order the folder delivers them; no value when
// no folder exists there. Each Jw_cad file is opened once: its status and header are read
// from the one open file.
std::optional<std::vector<TFileRow>> ListFileRows(const Text& folder, int filterIndex, TFileProbe& probe);
std::optional<std::vector<TFileRow>> ListFileRows(const Text& folder, int filterIndex);
// The same rows handed to `row` one by one as they are made; `row` answering false ends
// the listing. Returns the count of rows handed over, or no value when no folder exists there.
// `found`, when given, learns first how many rows there will be at most.
std::optional<std::size_t> ForEachFileRow(const Text& folder, int filterIndex, TFileProbe& probe,
                                          const std::function<bool(TFileRow&)>& row,
                                          const std::function<void(std::size_t)>& found = nullptr);

// Whether the list's "設定" column checks this row: a drawing (JWW, its backups, JWC) by its type.
bool IsCheckedRow(const TFileRow& row);
// The "設定" text of a drawing: "一致" when a conversion with `settings` and `plan` would change
// none of its names, else how many; empty when its names cannot be read.
Text CheckColumnText(TJwDocuments& docs, const Text& path, const TExpectedNames& expected);

// Compares two texts as the list compares them: a-z folded to A-Z, otherwise by code unit.
int CompareListTexts(std::u16string_view a, std::u16string_view b);
// Compares two rows by a column: a-z folded to A-Z, otherwise by code unit;
// sizes by value. Negative, zero or positive; `descending` swaps the rows.
int CompareRows(const TFileRow& a, const TFileRow& b, int column, bool descending);
// Sorts stably by a column.
void SortRows(std::vector<TFileRow>& rows, int column, bool descending);

// Name order: the name column's ascending comparison, then, for names that differ only in
// the case of a-z (possible outside Windows), by code unit, so that the order never depends
// on the order the names arrived in.
bool NameOrderLess(const TFileRow& a, const TFileRow& b);
void SortRowsByName(std::vector<TFileRow>& rows);
// `rows` holds two runs in name order, [0, firstAdded) and [firstAdded, end): merges them into
// one, each row moved once, the earlier run first among equal names. Returns where each row
// went: newPlace[index before] = index after.
std::vector<std::size_t> MergeAppendedRowsByName(std::vector<TFileRow>& rows, std::size_t firstAdded);

// The sort state of a list: every header click takes its column and flips the direction,
// so the first click after start sorts descending.
struct TListSortState {
  int Sort1 = -1;  // column of the last sort, -1 before the first
  int Sort2 = 0;   // 0 ascending, 1 descending
  void ColumnClick(int column) {
    Sort1 = column;
    Sort2 = 1 - Sort2;
  }
};

// Status texts of the list.
Text SearchingStatusText();                  // "ファイル検索中です"
Text ListedStatusText(std::size_t count);    // "ファイル検索しました（ファイル数：3）"

}  // namespace veltrano
