// Shared pieces of the command-line tool: exit codes, errors, terminal output,
// argument paths, the settings file and reading the names of a drawing.
#pragma once

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace CLI {
class App;
}

namespace veltrano::cli {

// Exit status: everything asked was done; some files failed; the command could not start
// (bad options or arguments, a missing file or folder, a malformed names file).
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

std::string U8(std::u16string_view text);  // for the terminal
// Quotes a name for messages: "壁" or "" for an empty one.
std::string Quoted(std::u16string_view text);

// A path given on the command line. Refuses bytes that are not UTF-8, which the
// program could not name again.
Text ArgPath(const std::string& arg);

// Checks that a file exists at the path; a clear error when it is missing or a folder.
void RequireFile(const Text& path, const std::string& what);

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
// file is not a drawing or cannot be read.
TConvertSettings ReadDrawingNames(const Text& path, int exitCode);

// Names of an entity count line: "lines 3, arcs 1, ...".
std::string Plural(long long n, const char* one, const char* many);

// Display width in terminal columns (full-width characters take two).
int DisplayWidth(std::u16string_view text);

}  // namespace veltrano::cli
