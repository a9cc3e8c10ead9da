// The layer-group and layer names as a CSV file for editing in a spreadsheet or a
// text editor (UTF-8, RFC 4180 quoting; read also as spreadsheets write it, see ReadNamesCsv).
//
//   group,layer,name
//   0,,Walls          <- the name of layer group 0 (layer left empty)
//   0,0,Outline       <- layer 0 of group 0
//   ...
//   F,F,Notes         <- layer F of group F
//
// group and layer are one hexadecimal digit 0..F (a..f also read). The writer puts out all
// 16 group rows and 256 layer rows, each group's row followed by its 16 layers. The reader
// takes the rows in any order, CR LF or LF line ends, and skips
// empty lines. The file describes every name: a name it does not list is empty, just as
// an empty line of the settings file is an empty name. Applying a file therefore sets the
// 272 names exactly as the file gives them; the SXF settings and the Unicode choice are
// not part of it and stay as they are.
//
// Lines starting with "#" before the header describe the file when it is kept as a name set:
//   # title: Architectural (office A)
//   # source: drawing template 2024
//   # note: ...
// Other "#" lines there are comments and are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/ProgramTexts.h"
#include "settings/ConvertSettings.h"

namespace veltrano {

// Files larger than this are refused rather than read. Real names take a few hundred
// kilobytes at most; the limit also keeps the settings file, which stores each name as
// hexadecimal (twice its UTF-8 size), well below its own read limit.
constexpr std::size_t kNamesCsvReadLimit = 1u << 20;

struct TNameEntry {
  int Group = 0;   // 0..15
  int Layer = -1;  // 0..15, or -1 for the group's own name
  Text Name;
  int Line = 0;    // line of the file where the row starts
};

// What the "#" lines before the header say about the names.
struct TNamesCsvInfo {
  Text Title;
  Text Source;
  std::vector<Text> Notes;  // one per "# note:" line, in order
  bool operator==(const TNamesCsvInfo&) const = default;
};

struct TNamesCsv {
  TNamesCsvInfo Info;
  std::vector<TNameEntry> Entries;  // in the file's order, no two for the same name
};

struct TNamesCsvError {
  TNamesCsvError() = default;
  TNamesCsvError(int line, TTextId fault, std::vector<Text> args = {});

  int Line = 0;         // 1-based line of the fault; 0 when it concerns the whole file
  TTextId Fault = TTextId::CsvCannotRead;
  std::vector<Text> Args;  // the fault text's arguments
  // The fault alone in English, one sentence, e.g. "bad layer digit \"G\" (expected 0..F or empty)".
  std::string Message() const;
  // "line 7: bad layer digit ..." or the message alone when there is no line.
  std::string ToString() const { return Describe(TLanguage::English); }
  // The same in the given language.
  std::string Describe(TLanguage language) const;
};

// How the names are written: UTF-8, with or without a byte-order mark, and the line end.
struct TNamesCsvForm {
  bool ByteOrderMark = false;
  const char* LineEnd = "\r\n";
};
// The form for a file a spreadsheet opens: a byte-order mark (without it Japanese Excel reads
// UTF-8 as code page 932) and the system's line ends.
TNamesCsvForm SpreadsheetNamesCsvForm();

// The CSV text (UTF-8) of the names in `settings`; missing entries write as empty.
// The description comes first as "#" lines; line breaks inside its texts become spaces.
std::string NamesCsvText(const TConvertSettings& settings, const TNamesCsvInfo& info = {}, TNamesCsvForm form = {});

// Parses the bytes of a names file: UTF-8 with or without a byte-order mark, code page 932
// without one when the bytes are not UTF-8, or UTF-16 with a byte-order mark; fields
// separated by commas, or by tabs when the header is so separated (Excel's "Unicode text").
// A name may hold no line break or other control character. Returns false and fills
// `error` for a malformed file; `names` is then left empty.
bool ReadNamesCsv(std::string_view bytes, TNamesCsv& names, TNamesCsvError& error);

// Reads and parses a file, refusing one larger than kNamesCsvReadLimit.
bool ReadNamesCsvFile(std::u16string_view path, TNamesCsv& names, TNamesCsvError& error);

// Writes NamesCsvText through a temporary file renamed into place; an existing file is
// left as it was when writing fails. Returns whether the file was written.
bool WriteNamesCsvFile(std::u16string_view path, const TConvertSettings& settings, const TNamesCsvInfo& info = {},
                       TNamesCsvForm form = {});

// A CSV text split into records (RFC 4180 quoting, empty lines skipped), for the other CSV
// files of the program; lines are counted from `firstLine`.
struct TCsvRecord {
  int Line = 0;
  std::vector<std::string> Fields;
};
bool SplitCsvRecords(std::string_view text, int firstLine, std::vector<TCsvRecord>& records, TNamesCsvError& error,
                     char separator = ',');
// Appends one field as SplitCsvRecords reads it back: quoted, its quotes doubled, when it
// holds a comma, a quote or a line break; as it is otherwise.
void AppendCsvField(std::string& out, std::string_view field);

// Reads a whole small file into `text`: false with CsvTooLarge or CsvCannotRead in `error`.
bool ReadSmallTextFile(std::u16string_view path, std::size_t limit, std::string& text, TNamesCsvError& error);

// Sets every group and layer name from `names`; a name not listed becomes empty.
void ApplyNamesCsv(const TNamesCsv& names, TConvertSettings& settings);

}  // namespace veltrano
