// Shared pieces of the command-line tool: exit codes, errors, terminal output,
// argument paths, the settings file and reading the names of a drawing.
#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "text/ProgramTexts.h"
#include "settings/ConvertSettings.h"
#include "names/NamePlan.h"
#include "names/RenameRules.h"
#include "settings/NamesCsv.h"
#include "util/TextUtils.h"

namespace CLI {
class App;
}

namespace veltrano::cli {

// Exit status, one meaning each: everything asked was done (for check: every drawing conforms);
// some files failed (for check: or differ); the command could not start (bad options, a missing
// file or folder, a malformed names, rules or settings file, an unknown set, a refused or
// unwritable destination), found before the first file was touched.
constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

// A fault that stops a command before it does anything; main prints it on stderr.
class TCliError : public std::runtime_error {
 public:
  explicit TCliError(const std::string& message, int exitCode = kExitUsage)
      : std::runtime_error(message), ExitCode(exitCode) {}
  int ExitCode;
};

// The command that the parsed command line selected; it returns the exit status.
using TCommandRun = std::function<int()>;

void AddConvertCommand(CLI::App& app, TCommandRun& run);
void AddListCommand(CLI::App& app, TCommandRun& run);
void AddInfoCommand(CLI::App& app, TCommandRun& run);
void AddNamesCommand(CLI::App& app, TCommandRun& run);
void AddRenderCommand(CLI::App& app, TCommandRun& run);
void AddSetsCommand(CLI::App& app, TCommandRun& run);
void AddCheckCommand(CLI::App& app, TCommandRun& run);

// The language of every message of this run, chosen once at start from the user's locale.
TLanguage CliLanguage();
void SetCliLanguage(TLanguage language);

// A text of the program in this run's language, as UTF-8; the arguments are UTF-8 too.
std::string Say(TTextId id, std::initializer_list<std::string> args = {});
// The same for a text whose {1} is a count (English singular for 1).
std::string SayCount(TTextId id, long long count, std::initializer_list<std::string> args = {});
// The command line's own texts, the same way.
std::string Say(TCliTextId id, std::initializer_list<std::string> args = {});
std::string SayCount(TCliTextId id, long long count, std::initializer_list<std::string> args = {});

std::string U8(std::u16string_view text);  // for the terminal
// A text from a drawing or a folder (memo, names, image and file names) as the terminal may
// show it: each control character escaped, \t \n \r by name and the others as \xHH (\x1b,
// \x7f, \x9b), so that none moves the cursor or starts an escape sequence. A backslash stays
// as it is: Japanese drawings write the yen sign with it.
Text Escaped(std::u16string_view text);
// Quotes a name for messages, escaped: "壁" or "" for an empty one.
std::string Quoted(std::u16string_view text);
// A name a conversion writes: quoted, or "(erased)" for an empty one, so that an erasure never
// reads as a blank.
std::string QuotedNewName(std::u16string_view text);

// A path given on the command line. Refuses bytes that are not UTF-8, which the
// program could not name again.
Text ArgPath(const std::string& arg);

// The file arguments with the wildcards that the system leaves to the program expanded
// (Windows); each argument that names no more files stays as given.
std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& args);

// Refuses (exit 2) a folder this process cannot create files in, before any work is done:
// otherwise every file would fail in turn. A missing folder is refused the same way.
void RequireWritableFolder(const Text& folder);

// The files a command works on: files and folders given as arguments or listed in a file
// (--files-from), a folder's subfolders with -r, and its files narrowed by name.
struct TFileArgs {
  std::vector<std::string> Paths;
  bool Recursive = false;
  std::vector<std::string> Include;
  std::vector<std::string> Exclude;
  std::string FilesFrom;      // "-": standard input
  bool NulSeparated = false;  // the list's names end with NUL, not with a line end
};
// Adds -r, --include, --exclude, --files-from and -0 to a command.
void AddFileOptions(CLI::App& cmd, TFileArgs& args);

struct TGatheredFile {
  Text Path;
  Text SubFolder;  // for a file found in a folder: its subfolders below that folder, "/" between them
  Text Tree;       // the folder given, when it was walked with its subfolders
  bool InFolder = false;  // found in a folder given, not given itself
};
// The files of the arguments and the list, in order: a file as given, a folder's files that
// `wanted` accepts by name and the masks let through, in name order, then (with -r) its
// subfolders' in turn; links to folders met inside are not followed. Throws TCliError (exit 2)
// for a path that does not exist (`keepMissing`: kept as a file, for the command to report) or a
// list that cannot be read, and when nothing was given.
std::vector<TGatheredFile> GatherFiles(const TFileArgs& args, const std::function<bool(const Text&)>& wanted,
                                       bool keepMissing = false);
// The files of the listing's "jw?" filter, by name: what a folder stands for where Jw_cad files are shown.
bool HasJwListExtension(const Text& name);
// .jww and .jwc by extension: what a folder stands for where drawings are converted or checked.
bool HasConvertedExtension(const Text& name);

// Checks that a file exists at the path; a clear error when it is missing or a folder.
// `what` names the file in messages (CliWhatDrawing, ...).
void RequireFile(const Text& path, TCliTextId what);

// The settings file used when -s is not given: the desktop program's.
Text DefaultSettingsPath();

// Loads the settings at `path`. With `mustExist`, a missing file is an error; otherwise
// it gives the defaults. A file that cannot be read is always an error.
void LoadSettingsOrThrow(const Text& path, bool mustExist, TWindowState& window, TConvertSettings& settings);

enum class TDrawingKind { None, Jww, Jwc };

// What the file holds, judged by its content: a JWW drawing of a supported version, a JWC
// drawing, or neither.
TDrawingKind ProbeDrawing(const Text& path);

// True for extensions that name a drawing or a figure file; such a file is never taken
// for a settings file.
bool HasDrawingExtension(const Text& path);

// The 16 group and 256 layer names of a drawing. Throws TCliError with `exitCode` when the
// file is not a drawing or cannot be read: 2 where it is where names come from, 1 where it is
// the file the command was asked to work on.
TConvertSettings ReadDrawingNames(const Text& path, int exitCode = kExitUsage);

// " (File I/O Error, tables)": a document's last error, to append to a message.
std::string ErrorSuffix(const std::string& message, const std::string& detail);

// "names file 'x.csv': line 3: ..." for a malformed names file. The fault's own wording
// is English; a Japanese run names the line only.
std::string NamesFileFault(const std::string& path, const TNamesCsvError& error);

// The sets folder beside the settings file at `settingsPath`.
Text SetsFolderOfSettings(const Text& settingsPath);

// The set `key` of `folder` applied over `settings`' names, as --names applies a file.
// Throws TCliError (exit 2) for a bad, unknown or unreadable key.
void ApplyNameSetOrThrow(const Text& folder, const std::string& key, TConvertSettings& settings);

// The rules of a rules file. Throws TCliError (exit 2) for a missing or malformed file.
TRenameRules ReadRulesOrThrow(const std::string& arg);

// Where a command's names come from, over the settings file's own: a set, a names file or a
// drawing (the first given of these), then the rules, and whether empty names keep the
// drawing's own.
struct TNameSourceArgs {
  std::string Set;
  std::string Names;
  std::string NamesFrom;
  std::string Rules;
  bool KeepEmpty = false;
};
// Puts the set, names file or drawing into `settings` (which holds the settings file's names
// where one was read) and gives the plan. With rules and no other names than a settings file
// that was not given, the drawings keep their names in their slots: only the rules rename.
// A malformed names file or an unreadable drawing throws TCliError (exit 2).
TNamePlan ApplyNameSources(const TNameSourceArgs& args, const Text& settingsPath, bool settingsGiven,
                           TConvertSettings& settings);

// What a file given as a settings file holds, judged by its first bytes before it is read as
// one: a settings file is text; a drawing, a names or rules CSV, or a binary or oversized file
// would otherwise read as settings that name nothing.
enum class TSettingsFileLook { Settings, Drawing, NamesCsv, RulesCsv, Unknown };
TSettingsFileLook LookOfSettingsFile(const Text& path);

// Refuses (exit 2) an existing file at `path` that is not a settings file, saying what it
// looks like. A missing file is left to LoadSettingsOrThrow.
void RequireSettingsFileLook(const Text& path);

// Refuses (exit 2) a command whose names come from nowhere: no settings file and no other
// source, or sources that name nothing while empty names would erase the drawings' own.
// `options` lists the command's ways of giving names, for the message.
void RequireSomeNames(const TConvertSettings& settings, const TNamePlan& plan, const TNameSourceArgs& args,
                      const Text& settingsPath, bool settingsFound, const std::string& options);

// Display width in terminal columns (full-width characters take two).
int DisplayWidth(std::u16string_view text);

}  // namespace veltrano::cli
