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

enum class TReportRowKind { Converted, Skipped, Failed, NotReached, Warning };

struct TReportRow {
  TReportRowKind Kind = TReportRowKind::Converted;
  Text File;
  Text Result;
  Text Detail;  // the reason, or the warning
};

class TBatchReportModel {
 public:
  explicit TBatchReportModel(const TBatchReport& report, TLanguage language = TLanguage::Japanese);

  // Counts (the unchanged ones when any); a line for the files replaced, and one when the
  // destination stopped the batch.
  Text Summary;
  std::vector<TReportRow> Rows;  // the files in batch order, each followed by its warnings

  int Converted = 0, Unchanged = 0, Skipped = 0, Failed = 0, NotReached = 0, Warnings = 0;

  // The summary, a line of column captions, then one line per row, columns separated by
  // tabs (so that a spreadsheet takes them apart); `newline` ends every line.
  Text AsText(const Text& newline = u"\n") const;
  // Writes AsText as UTF-8 with the system's line ends, whole or not at all.
  bool SaveAs(const Text& path) const;

 private:
  TLanguage language_;
};

}  // namespace veltrano
