/*
 * Turns a finished batch's report into the rows and texts a report window shows. The constructor
 * makes one row per file and one per warning, counts them, puts them in the report's own order and
 * numbers them with Place, then builds Summary from the counts. SortBy can reorder Rows afterwards
 * and settles ties by Place. AsText writes Summary and the rows in whatever order they stand at
 * that moment, and SaveAs stores that same text.
 */
#include "desktop/BatchReportModel.h"

#include <algorithm>

#include "app/FileListing.h"
#include "text/ProgramTexts.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {

bool BatchNeedsReport(const TBatchReport& report) {
  // An unchanged or skipped file is enough to ask for the report. A batch without files asks for
  // it only when the destination failed.
  for (const TFileReport& f : report.Files)
    if (f.Outcome != TFileOutcome::Converted || !f.Warnings.empty()) return true;
  return report.DestinationFailed;
}

TBatchReportModel::TBatchReportModel(const TBatchReport& report, TLanguage language) : language_(language) {
  const auto text = [language](TTextId id) { return ProgramText(id, language); };
  for (const TFileReport& f : report.Files) {
    TReportRow row;
    row.File = f.Name;
    row.Detail = ReasonText(f.Reason, language);
    switch (f.Outcome) {
      // Checked files are counted and worded as converted; the rows have no separate kind for
      // them.
      case TFileOutcome::Converted:
      case TFileOutcome::Checked:
        row.Kind = TReportRowKind::Converted;
        row.Result = text(TTextId::ResultConverted);
        ++Converted;
        break;
      case TFileOutcome::Unchanged:
        row.Kind = TReportRowKind::Unchanged;
        row.Result = text(TTextId::ResultUnchanged);
        ++Unchanged;
        break;
      case TFileOutcome::Unsupported:
        row.Kind = TReportRowKind::Skipped;
        row.Result = text(TTextId::ResultSkipped);
        ++Skipped;
        break;
      case TFileOutcome::Failed:
        row.Kind = TReportRowKind::Failed;
        row.Result = text(TTextId::ResultFailed);
        ++Failed;
        break;
      case TFileOutcome::NotReached:
        row.Kind = TReportRowKind::NotReached;
        row.Result = text(TTextId::ResultNotReached);
        ++NotReached;
        break;
    }
    Rows.push_back(std::move(row));
    const Text hint = text(TTextId::WarnUnicodeSetting);
    // A warning gets a row besides its file's own: a converted file with two warnings gives three
    // rows, and raises Converted by one and Warnings by two.
    for (const TNameWarning& w : f.Warnings) {
      Rows.push_back({TReportRowKind::Warning, f.Name, text(TTextId::ResultWarning),
                      ProgramText(TTextId::WarningItem, language,
                                  {NameLabel(w.Name, w.Index, language), NameWarningText(f, w, language, hint)})});
      ++Warnings;
    }
  }
  // The order of the TReportRowKind values is the sort key, so moving a value there moves its rows
  // here; the stable sort keeps batch order within a kind.
  std::stable_sort(Rows.begin(), Rows.end(), [](const TReportRow& a, const TReportRow& b) { return a.Kind < b.Kind; });
  // Numbered after the sort, because SortBy falls back on these places.
  for (std::size_t i = 0; i < Rows.size(); ++i) Rows[i].Place = i;
  Summary = ProgramText(TTextId::ReportSummary, language,
                        {IntToText(Converted), IntToText(Skipped), IntToText(Failed), IntToText(NotReached), IntToText(Warnings)});
  if (Unchanged > 0) {
    Summary += language == TLanguage::Japanese ? u"　" : u"  ";
    Summary += ProgramText(TTextId::ReportUnchanged, language, {IntToText(Unchanged)});
  }
  // Appended in steps: GCC 12's -O3 takes u"\n" + a temporary for an overlapping copy (-Wrestrict).
  if (const int replaced = report.ReplacedCount(); replaced > 0) {
    Summary += u'\n';
    Summary += ProgramCountText(TTextId::ReplacedCount, replaced, language);
  }
  if (report.TemporariesRemoved > 0) {
    Summary += u'\n';
    Summary += ProgramCountText(TTextId::TemporariesRemoved, report.TemporariesRemoved, language);
  }
  if (report.DestinationFailed) {
    Summary += u'\n';
    Summary += ProgramText(TTextId::ReportDestinationStopped, language, {Text()});
  }
}

void TBatchReportModel::SortBy(int column, bool ascending) {
  const auto compare = [column](const TReportRow& a, const TReportRow& b) {
    // An unknown column compares all rows as equal, which brings back the report's own order.
    switch (column) {
      case 0: return CompareListTexts(a.File, b.File);
      case 1: return static_cast<int>(a.Kind) - static_cast<int>(b.Kind);
      case 2: return CompareListTexts(a.Detail, b.Detail);
      default: return 0;
    }
  };
  std::sort(Rows.begin(), Rows.end(), [&](const TReportRow& a, const TReportRow& b) {
    const int c = compare(a, b);
    // Descending reverses the column's comparison but not the ties, which go by Place; no two rows
    // share one, so std::sort needs no stability.
    if (c != 0) return ascending ? c < 0 : c > 0;
    return a.Place < b.Place;
  });
  SortColumn = column;
  SortAscending = ascending;
}

Text TBatchReportModel::AsText(const Text& newline) const {
  Text out;
  Text summary = Summary;
  // Stepping by newline.size() passes over what was just put in. With "\r\n", "A\nB" matches at 1
  // and the search goes on at 3; from 2 it would find the new line feed again and never end.
  for (std::size_t p = 0; (p = summary.find(u'\n', p)) != Text::npos; p += newline.size()) summary.replace(p, 1, newline);
  out += summary + newline;
  out += ProgramText(TTextId::ReportColumnFile, language_) + u"\t" + ProgramText(TTextId::ReportColumnResult, language_) +
         u"\t" + ProgramText(TTextId::ReportColumnDetail, language_) + newline;
  for (const TReportRow& row : Rows) out += row.File + u"\t" + row.Result + u"\t" + row.Detail + newline;
  return out;
}

bool TBatchReportModel::SaveAs(const Text& path) const {
  return WriteFileAtomically(path, ToUtf8(AsText(platform::IsWindows() ? u"\r\n" : u"\n")));
}

}  // namespace veltrano
