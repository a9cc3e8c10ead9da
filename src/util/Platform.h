// The operating system behind one interface. Everything here is implemented once in
// util/posix/ and once in util/win32/; the build picks one. No system type appears here,
// so the rest of the program compiles the same everywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano::platform {

// True in the Windows build; for the few places (tests, mostly) that state where the two
// systems' own conversions legitimately differ.
bool IsWindows();

// ---------------------------------------------------------------- paths

// The folder separators of this system: "/" on POSIX, "\" and "/" on Windows. On POSIX a
// backslash is an ordinary character of a file name.
bool IsPathSeparator(char16_t c);
// The separator used when a path is put together.
char16_t PreferredSeparator();
// Characters no path may hold (NUL on POSIX; NUL, control characters and <>:"| on Windows,
// where ":" is allowed as a drive's colon only). Wildcards are not counted here.
bool HasForbiddenPathChar(std::u16string_view path);
// The path in the form the standard library's file functions take on this system.
std::filesystem::path FsPath(std::u16string_view path);
Text FromFsPath(const std::filesystem::path& path);

// ---------------------------------------------------------------- files and folders

// Times in nanoseconds since 1970-01-01 UTC; 0 where the system keeps none.
struct TFileTimes {
  std::int64_t Creation = 0;
  std::int64_t Access = 0;
  std::int64_t Write = 0;
};

enum class TFileKind { Missing, File, Folder, Other };

struct TFileInfo {
  TFileKind Kind = TFileKind::Missing;
  std::uint64_t Size = 0;
  TFileTimes Times;
};

// Status of what the path names, links followed; Kind is Missing when it cannot be read.
TFileInfo QueryFileInfo(std::u16string_view path);
// Whether the path itself is a link (POSIX: a symbolic link; Windows: any reparse point, junctions
// included), not followed: what a walk of a folder tree and a write below a folder keep out of.
bool IsLink(std::u16string_view path);
// Whether two paths name the same file or folder (the same entry of the same volume).
bool IsSameFile(std::u16string_view a, std::u16string_view b);

struct TFolderEntry {
  Text Name;
  TFileInfo Info;  // links followed
  bool InfoRead = true;
  bool Hidden = false;  // a leading dot on POSIX, the hidden attribute on Windows
};
// Appends the entries of a folder that `wanted` accepts by name (all when it is empty),
// except "." and "..", hidden ones included, in the system's order. Only accepted entries
// are looked at further. False when the folder cannot be read. The entries that
// `statusLater` accepts by name are left without their status where reading it takes a
// call of its own (POSIX; Windows lists the status with the name): InfoRead is false, for
// a caller that opens them anyway and takes the status from the open file.
bool ListFolderEntries(std::u16string_view folder, const std::function<bool(const Text&)>& wanted,
                       std::vector<TFolderEntry>& entries,
                       const std::function<bool(const Text&)>& statusLater = nullptr);
// True where ListFolderEntries gives the entries in name order already (Windows, whose file
// systems keep a folder's names sorted); on POSIX their order is the file system's own.
bool FolderEntriesComeInNameOrder();

// A folder held open while the files in it are opened one after another: on POSIX they
// are opened relative to it, which spares walking the folder's path for each of them. Where
// it cannot be held open (and on Windows), the files are opened by their paths.
class TFolderHandle {
 public:
  explicit TFolderHandle(std::u16string_view folder);
  ~TFolderHandle();
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;
  const Text& Path() const { return path_; }
  std::intptr_t Native() const { return handle_; }  // -1 where none

 private:
  Text path_;
  std::intptr_t handle_ = -1;
};

struct TLocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
TLocalTime ToLocalTime(std::int64_t nanoseconds);

enum class TMakeFolderResult { Created, AlreadyThere, Failed };
// Creates one folder whose parent exists; `userOnly` makes it accessible to this user only.
TMakeFolderResult MakeOneFolder(std::u16string_view path, bool userOnly);
// Creates a new folder named `prefix` followed by unique characters, for this user only.
// Returns it ending with a separator, or empty.
Text MakeUniqueFolder(std::u16string_view prefix);
bool DeleteFileAt(std::u16string_view path);
bool DeleteEmptyFolder(std::u16string_view path);  // fails on a folder that is not empty

// Renames a file, replacing a file of the new name in one step. On Windows the call returns
// once the move is on the disk; on POSIX the rename reaches it with the folder's next sync,
// which a TAtomicFileSink committed in the same folder makes.
bool RenameReplacing(std::u16string_view from, std::u16string_view to);

enum class TCreateResult { Created, Exists, Failed };
// Creates a file that must not exist yet (never through a link put in its place) and writes
// `bytes` into it: the means of a lock that one process at a time can take.
TCreateResult CreateExclusiveFile(std::u16string_view path, const std::string& bytes);

// Deletes the file `name` of a folder held open; on POSIX the folder is found by its handle,
// so the file goes even when the folder was moved since it was opened.
bool DeleteFileIn(const TFolderHandle& folder, std::u16string_view name);

// This process's id, the name of this computer, and whether a process of this computer is
// still running (an id the system does not know is taken as ended).
std::int64_t CurrentProcessId();
Text ComputerName();
bool ProcessIsRunning(std::int64_t pid);

// Why a file cannot be opened for reading.
struct TOpenCheck {
  bool CanOpen = false;
  Text SystemError;  // the system's text; empty when the path names no regular file
};
TOpenCheck CheckReadable(std::u16string_view path);

// A new file written from the start, for the program's own work files. It refuses to
// follow a link put in its place; the system's buffers are not flushed.
class TNewFile {
 public:
  TNewFile() = default;
  ~TNewFile();
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;
  bool Create(std::u16string_view path);  // replaces an existing file
  bool Write(const std::uint8_t* data, std::size_t n);
  bool Close();  // false when the last writes failed

 private:
  std::intptr_t handle_ = -1;
};

// ---------------------------------------------------------------- the program and its places

// The full path of the running executable; empty when it cannot be found.
Text ExecutablePath();
// Whether settings and work files may be kept beside a program in this folder: it exists,
// this process may create files in it, and it is not one of the system's program folders.
bool IsWritableProgramFolder(std::u16string_view folder);
// The folder for this user's settings of the program ($XDG_CONFIG_HOME/veltrano/ or
// %APPDATA%\veltrano\), ending with a separator; empty when there is none.
Text UserSettingsFolder();
// The folder under which a private work folder is made when the program's own folder is
// not writable, ending with a separator.
Text UserWorkBase();
// An environment variable; empty when unset.
Text EnvironmentValue(const char* name);

// ---------------------------------------------------------------- the user's places

// The user's own folders as the desktop names them; each empty when the system knows none.
// POSIX: $HOME, and the desktop and documents folders of ~/.config/user-dirs.dirs (as file
// managers read it), the desktop falling back to ~/Desktop when the file names none.
// Windows: the profile, desktop and documents known folders. Whether they exist is not checked.
struct TUserFolders {
  Text Home;
  Text Desktop;
  Text Documents;
};
TUserFolders UserFolders();

enum class TVolumeKind { Fixed, Removable, Network, Optical };
struct TVolume {
  Text Path;   // POSIX: the mount point; Windows: the drive, "C:\"
  Text Label;  // POSIX: the mount point's name; Windows: the volume's label, empty when none or not asked
  TVolumeKind Kind = TVolumeKind::Fixed;
};
// POSIX: the file systems mounted under /media, /mnt and /run/media, where removable and
// network volumes go; Windows: the drives. In the system's order.
std::vector<TVolume> MountedVolumes();

// ---------------------------------------------------------------- the terminal and the desktop

bool StandardErrorIsTerminal();
// Makes std::cout and std::cerr show UTF-8 text as written, for a console program; call it
// first in main. On Windows a console gets it as UTF-16 whatever its code page, while a pipe
// or a file gets the UTF-8 bytes unchanged ("\n" gains no "\r"). Nothing to do on POSIX.
void SetUpStandardStreams();
// Takes the cursor of the terminal that standard error shows back to the start of its line
// and clears that line, by the terminal's own means: an escape sequence on POSIX; on Windows
// the console's functions, or the sequence where the console has virtual-terminal
// processing on. Standard error is flushed first.
void ClearErrorLine();
// True when the system's own setting for the user's language is Japanese. POSIX has no such
// setting beside the locale variables, so there it is always false.
bool SystemLanguageIsJapanese();
// Asks the desktop to open the path with the program registered for it; does not wait.
void ShellOpen(std::u16string_view path);
// The command-line arguments as UTF-8, whatever the system handed to main().
std::vector<std::string> CommandLineUtf8(int argc, char** argv);
// The files that a file argument of the command line names. Windows' command prompt hands
// "*" and "?" over as typed: there they are expanded in the argument's last part as Windows
// programs expand them, the matches (folders too, never "." or "..") in name order and with
// the argument's folder part as given. An argument that holds no wildcard or matches nothing
// stays as it is. On POSIX the shell has expanded them already: the argument stays as it is.
std::vector<Text> ExpandFileArgument(std::u16string_view argument);

// ---------------------------------------------------------------- the system asks the program to end

// Holds back the system's requests to end (SIGTERM, SIGINT, SIGHUP) in the calling thread
// and every thread it starts later, so that a request that comes while the program is still
// starting waits instead of ending it unsaved. Call it first in main.
void HoldEndRequests();
// From now on calls `onRequest` for every request to end, those held so far included. It
// runs on a thread of its own: post to the window's thread from it. A second call replaces
// the callback. On Windows the requests are a console's Ctrl+C, Ctrl+Break and close.
void DeliverEndRequests(std::function<void()> onRequest);

// ---------------------------------------------------------------- memory

// Asks the system to back a large array that is about to be filled from a file with huge
// pages; only a hint.
void AdviseLargeArray(void* data, std::size_t bytes);

// ---------------------------------------------------------------- text

// Case mapping of the user's locale, full-width letters included. Throws on failure.
Text MapCase(std::u16string_view text, bool upper);
// UTF-8, both directions. Lone surrogates and invalid bytes become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
Text Utf8ToUtf16(std::string_view utf8);
// Strict decoding: false on any invalid sequence.
bool Utf8ToUtf16Strict(std::string_view utf8, Text& out);

}  // namespace veltrano::platform
