// The report a desktop window shows at the end of a batch, without its window: a summary
// line, one row per file with its result and reason, one row per warning, and the same as
// text for the clipboard and a file.
#pragma once

#include <vector>

#include "app/BatchConvert.h"

namespace veltrano {

// Whether a batch needs the report window: anything but "every file converted, no warning"
// (the status bar says that alone).
bool BatchNeedsReport(const TBatchReport& report);

// In the order the report lists them: what needs a look first, the converted files last.
enum class TReportRowKind { Failed, NotReached, Warning, Skipped, Unchanged, Converted };

struct TReportRow {
  TReportRowKind Kind = TReportRowKind::Converted;
  Text File;
  Text Result;
  Text Detail;  // the reason, or the warning
  std::size_t Place = 0;  // where the row stands in the report's own order
};

class TBatchReportModel {
 public:
  explicit TBatchReportModel(const TBatchReport& report, TLanguage language = TLanguage::Japanese);

  // Counts (the unchanged ones when any); a line for the files replaced, and one when the
  // destination stopped the batch.
  Text Summary;
  // Failed files first, then the files not reached, the warnings, the skipped, the unchanged
  // and last the converted files; batch order within each kind.
  std::vector<TReportRow> Rows;

  int Converted = 0, Unchanged = 0, Skipped = 0, Failed = 0, NotReached = 0, Warnings = 0;

  // Sorts the rows by a column (0 file, 1 result, 2 detail); the result column sorts by kind
  // in the order above, and rows alike in the column keep the report's own order.
  void SortBy(int column, bool ascending);
  // A header click: the column clicked, ascending first, a second click on it descending.
  void SortByClick(int column) { SortBy(column, column == SortColumn ? !SortAscending : true); }
  int SortColumn = -1;  // -1: the report's own order
  bool SortAscending = true;

  // The summary, a line of column captions, then one line per row, columns separated by
  // tabs (so that a spreadsheet takes them apart), rows as sorted; `newline` ends every line.
  Text AsText(const Text& newline = u"\n") const;
  // Writes AsText as UTF-8 with the system's line ends, whole or not at all.
  bool SaveAs(const Text& path) const;

 private:
  TLanguage language_;
};

}  // namespace veltrano
