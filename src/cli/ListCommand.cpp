// veltrano-cli list: the file list of a folder, as a table or as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "app/FileListing.h"
#include "cli/CliCommon.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::cli {
namespace {

// Lists the files of one or more folders as a table or as JSON. AddListCommand admits just the
// filter and sort words that are keys of the two maps, so RunList can look them up directly.
// RunList then gets its rows in one of two ways: straight from ListFileRows for a single path
// without gathering options, or from GatheredRows otherwise. Both ways meet in the same sort and
// the same two printers.
struct TListArgs {
  std::string Filter = "all";
  std::string Sort = "name";
  bool Desc = false;
  bool Json = false;
  TFileArgs Files;
};

// The numbers are filter indexes handed to ListFileRows and FileFilterMask, so they must stay in
// step with what those two expect. The map is built on first use and shared by reference.
const std::map<std::string, int>& FilterIndexes() {
  static const std::map<std::string, int> indexes{{"all", 0}, {"jw?", 1}, {"jww", 2},
                                                  {"jws", 3}, {"jwc", 4}, {"jwk", 5}};
  return indexes;
}

// Ties the words of --sort to the column constants that SortRows takes. A new entry here also
// becomes an accepted word, as AddListCommand builds its check from the keys.
const std::map<std::string, int>& SortColumns() {
  static const std::map<std::string, int> columns{{"name", ColName}, {"type", ColType}, {"memo", ColMemo},
                                                  {"date", ColDateTime}, {"size", ColSize}, {"version", ColVersion}};
  return columns;
}

// The table is put together in one buffer and written at once; each cell's display width is
// measured once, for the column's width and for its padding.
void PrintTable(const std::vector<TFileRow>& rows) {
  std::array<Text, kFileColumnCount> headers;
  for (int c = 0; c < kFileColumnCount; ++c) headers[c] = FileColumnCaption(c, CliLanguage());
  // The cells as shown: a memo or a file name may hold control characters.
  std::vector<std::array<Text, kFileColumnCount>> cells(rows.size());
  std::vector<std::array<int, kFileColumnCount>> cellWidths(rows.size());
  std::array<int, kFileColumnCount> widths{};
  // Starting from the captions keeps a column at least as wide as its heading, also when there are
  // no rows.
  for (int c = 0; c < kFileColumnCount; ++c) widths[c] = DisplayWidth(headers[c]);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < kFileColumnCount; ++c) {
      cells[r][c] = Escaped(rows[r].Column(c));
      cellWidths[r][c] = DisplayWidth(cells[r][c]);
      // A caption 4 wide over cells 7 and 5 wide gives a column of 7.
      widths[c] = std::max(widths[c], cellWidths[r][c]);
    }
  }
  std::string out;
  // Takes the cell as a function of the column, so the heading and the rows share one padding
  // rule.
  auto line = [&](auto cell, const std::array<int, kFileColumnCount>& cellWidth) {
    for (int c = 0; c < kFileColumnCount; ++c) {
      if (c) out += "  ";
      // The last column gets width 0, hence a fill of 0, so lines do not end in padding.
      const int width = c == kFileColumnCount - 1 ? 0 : widths[c];
      const std::size_t fill = static_cast<std::size_t>(std::max(0, width - cellWidth[c]));
      // Sizes are aligned right, so their padding comes before the text; the other columns have it
      // after. In a column 7 wide, a cell 5 wide gets two spaces.
      if (c == ColSize) out.append(fill, ' ');
      out += U8(cell(c));
      if (c != ColSize) out.append(fill, ' ');
    }
    out += '\n';
  };
  std::array<int, kFileColumnCount> headerWidths{};
  for (int c = 0; c < kFileColumnCount; ++c) headerWidths[c] = DisplayWidth(headers[c]);
  line([&](int c) -> const Text& { return headers[c]; }, headerWidths);
  for (std::size_t r = 0; r < rows.size(); ++r) line([&](int c) -> const Text& { return cells[r][c]; }, cellWidths[r]);
  std::cout << out;
}

// Unlike the table, this writes the texts without Escaped, since the JSON writer does its own
// escaping, and the size as a number of bytes.
void PrintJson(const std::vector<TFileRow>& rows) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& row : rows) {
    out.push_back({{"name", U8(row.Name)},
                   {"type", U8(row.Type)},
                   {"memo", U8(row.Memo)},
                   {"modified", U8(row.DateTime)},
                   {"size", row.SizeBytes},
                   {"version", U8(row.Version)}});
  }
  std::cout << out.dump(2) << "\n";
}

// "意匠/1階" with the system's separator, as the paths of the other rows have it.
Text SystemSeparators(Text path) {
  std::replace(path.begin(), path.end(), u'/', platform::PreferredSeparator());
  return path;
}

// One folder alone: its listing as the desktop program shows it.
bool ListsOneFolder(const TFileArgs& files) {
  // Looks at the number of paths and the options, not at the disk. A single path that is a file
  // passes too, and RunList then rejects it as a missing folder.
  return files.Paths.size() == 1 && !files.Recursive && files.Include.empty() && files.Exclude.empty() &&
         files.FilesFrom.empty();
}

// The rows of files and folders given, a subfolder's file named by its path below the folder given
// and a file given by its path as given. Each folder's files are listed once, as the listing makes them.
std::vector<TFileRow> GatheredRows(const TFileArgs& files, int filterIndex) {
  // The type filter is applied here, by name, while the files are gathered.
  const Text mask = FileFilterMask(filterIndex);
  const std::vector<TGatheredFile> gathered =
      GatherFiles(files, [&](const Text& name) { return NameMatchesMask(mask, name); });
  std::map<Text, std::vector<TFileRow>> listed;  // by folder
  std::vector<TFileRow> rows;
  for (const TGatheredFile& file : gathered) {
    // A bare file name has no folder part; "." gives it one that can be listed and used as the map
    // key.
    const Text folder = FolderOf(file.Path).empty() ? Text(u".") : FolderOf(file.Path);
    auto found = listed.find(folder);
    // Index 0 lists everything, as the gathered names have been filtered already. A folder that
    // cannot be listed is stored as an empty list, so its files are skipped and it is not tried
    // again.
    if (found == listed.end()) found = listed.emplace(folder, ListFileRows(folder, 0).value_or(std::vector<TFileRow>{})).first;
    const Text name = FileNameOf(file.Path);
    const auto row = std::find_if(found->second.begin(), found->second.end(), [&](const TFileRow& r) { return r.Name == name; });
    if (row == found->second.end()) continue;  // gone since it was found
    // A copy, because the name may be changed below while the stored row must keep the plain name
    // that later searches compare with.
    rows.push_back(*row);
    // For a file a.jww, one given directly shows its path as given, one found in subfolder x shows
    // x and a.jww joined, and one lying directly in the given folder keeps the plain name.
    if (!file.InFolder)
      rows.back().Name = file.Path;
    else if (!file.SubFolder.empty())
      rows.back().Name = JoinPath(SystemSeparators(file.SubFolder), name);
  }
  return rows;
}

int RunList(const TListArgs& givenArgs) {
  // Without a folder or a list, the current folder, as ls does.
  TListArgs args = givenArgs;
  // A list from --files-from style input leaves Paths empty on purpose, so both have to be empty
  // before the current folder is put in.
  if (args.Files.Paths.empty() && args.Files.FilesFrom.empty()) args.Files.Paths.push_back(".");
  std::optional<std::vector<TFileRow>> rows;
  if (ListsOneFolder(args.Files)) {
    const std::string& given = args.Files.Paths.front();
    const Text folder = ArgPath(given);
    if (!IsFolder(folder)) throw TCliError(Say(TCliTextId::CliFolderMissing, {given}));
    rows = ListFileRows(folder, FilterIndexes().at(args.Filter));
    // The folder may pass the test above and still yield no listing; an empty folder is different
    // and gives an empty list.
    if (!rows) throw TCliError(Say(TCliTextId::CliFolderMissing, {given}));
  } else {
    rows = GatheredRows(args.Files, FilterIndexes().at(args.Filter));
  }
  // Sorting comes after GatheredRows has set the names, so a sort by name uses the paths as shown.
  SortRows(*rows, SortColumns().at(args.Sort), args.Desc);
  if (args.Json)
    PrintJson(*rows);
  else
    PrintTable(*rows);
  return kExitOk;
}

// The keys come out in the map's sorted order: all, jw?, jwc, jwk, jws, jww.
std::vector<std::string> Keys(const std::map<std::string, int>& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

}  // namespace

// As the options are filled in after this function returns, args is shared with the stored
// closures, and run must outlive the parsing.
void AddListCommand(CLI::App& app, TCommandRun& run) {
  auto args = std::make_shared<TListArgs>();
  CLI::App* cmd = app.add_subcommand("list", "List the files of a folder with memo and version");
  cmd->footer(
      "List the files of FOLDER with type, drawing memo, last change, size and format version\n"
      "(JWW and JWS: the version number, JWC and JWK: DOS). Files that are not Jw_cad files, or fail\n"
      "to read, are listed with empty memo and version. Sub-folders are not listed without -r. The memo drops line\n"
      "marks and every space, as the desktop program's list shows it; .bak, .jw$ and .bk1 to .bk9 files\n"
      "are read as JWW drawings. Several folders and files, or -r, list them all in one table, a\n"
      "subfolder's file named by its path below the folder given (sorted as one list).");
  // The transform replaces the typed word by the matching key, so "JWW" becomes "jww". RunList
  // depends on this, as its at() lookup is case-sensitive and throws on an unknown key.
  cmd->add_option("--filter", args->Filter, "Which files: all, jw? (every Jw_cad type), jww, jws, jwc or jwk")
      ->type_name("TYPE")
      ->transform(CLI::IsMember(Keys(FilterIndexes()), CLI::ignore_case))
      ->capture_default_str();
  cmd->add_option("--sort", args->Sort, "Sort by name, type, memo, date, size or version (letter case of a-z ignored)")
      ->type_name("COLUMN")
      ->transform(CLI::IsMember(Keys(SortColumns()), CLI::ignore_case))
      ->capture_default_str();
  cmd->add_flag("--desc", args->Desc, "Sort in descending order");
  cmd->add_flag("--json", args->Json, "Print a JSON array of {name, type, memo, modified, size, version}");
  cmd->add_option("FOLDER", args->Files.Paths, "The folder to list (default: the current folder); or several folders and files")->type_name("");
  AddFileOptions(*cmd, args->Files);
  cmd->callback([&run, args] { run = [args] { return RunList(*args); }; });
}

}  // namespace veltrano::cli
