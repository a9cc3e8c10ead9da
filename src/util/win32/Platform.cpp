// The operating system on Windows: wide-character file APIs throughout, so that names in
// any script work whatever the user's code page.
#include "util/win32/Win32Common.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwctype>

#include "util/FileUtils.h"

namespace veltrano {

// File names on Windows are UTF-16 already; this byte form is for messages and tests.
std::string NativePath(std::u16string_view path) { return ToUtf8(path); }
Text PathFromNative(const std::string& native) { return FromUtf8(native); }

namespace win32 {

// Falls back to "error 1234" when the system has no message for the number. The message's trailing
// line break and spaces are trimmed, so the text can stand inside a sentence.
Text ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the buffer argument, hence the cast; LocalFree releases it. IGNORE_INSERTS leaves
  // placeholders such as "%1" as they are, since no arguments are given for them.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text text = n > 0 && buffer ? FromWide(buffer, n) : Text(u"error ") + IntToText(static_cast<std::int32_t>(error));
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

}  // namespace win32

namespace platform {
namespace {

using win32::FromWide;
using win32::Wide;

// Common end of the three ways a status is read here: by path, by open handle and from a folder
// listing. The folder bit is tested before the device bit.
TFileInfo InfoOf(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& creation, const FILETIME& access,
                 const FILETIME& write) {
  TFileInfo info;
  info.Kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder
              : (attributes & FILE_ATTRIBUTE_DEVICE)  ? TFileKind::Other
                                                      : TFileKind::File;
  // The widening comes before the shift, which would otherwise push the high half out of 32 bits:
  // high 2 and low 0 give 8589934592.
  info.Size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  info.Times.Creation = win32::Nanoseconds(creation);
  info.Times.Access = win32::Nanoseconds(access);
  info.Times.Write = win32::Nanoseconds(write);
  return info;
}

// A handle on what the path names, links followed, for reading its status only.
HANDLE OpenForStatus(std::u16string_view path) {
  // Access 0 is enough to read a status and does not clash with how others have opened the file.
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened at all.
  return ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool HandleInfo(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) { return ::GetFileInformationByHandle(h, &info) != 0; }

// "C:\a" becomes "C:\a\", while "C:/a/" stays as it is. An empty path would become "\", a root
// folder, so the callers here rule it out first.
Text WithSeparator(Text path) {
  if (path.empty() || !IsPathSeparator(path.back())) path.push_back(u'\\');
  return path;
}

// "C:\a\\" becomes "C:\a"; "C:\" and a lone "\" stay whole.
Text WithoutTrailingSeparators(std::u16string_view path) {
  Text out(path);
  // "C:\" keeps its separator: without it, it names the drive's current folder.
  while (out.size() > 1 && IsPathSeparator(out.back()) && !(out.size() == 3 && out[1] == u':')) out.pop_back();
  return out;
}

// The first call returns the size with the closing null, the second the length without it, so a
// value that fits gives `got` below `n`. A larger `got` means that the variable grew in between.
// Unset and empty variables both give an empty text.
Text EnvText(const wchar_t* name) {
  const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return Text();
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
  if (got == 0 || got >= n) return Text();
  value.resize(got);
  return FromWide(value);
}

// Compares the texts without regard to case; nothing is looked up on the disk. A folder counts as
// lying within itself.
bool StartsWithFolder(const Text& path, const Text& folder) {
  if (folder.empty()) return false;
  // The separator at the end of both keeps "C:\Program Files Extra" from passing as part of
  // "C:\Program Files".
  const Text a = TextToUpper(WithSeparator(path)), b = TextToUpper(WithSeparator(folder));
  return a.compare(0, b.size(), b) == 0;
}

// Makes calls of MakeUniqueFolder differ even when they fall within the same clock tick.
std::atomic<unsigned> uniqueCounter{0};

}  // namespace

bool IsWindows() { return true; }

// ---------------------------------------------------------------- paths

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
char16_t PreferredSeparator() { return u'\\'; }

// A check of the text alone, made before a path goes to the system. It does not say whether the
// path exists, and an empty path passes, so callers test for that separately.
bool HasForbiddenPathChar(std::u16string_view path) {
  // "\\?\" and "\\.\" prefixes hold a "?" and are left to the system to judge.
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|') return true;
    // A colon may stand only after a drive letter: "C:\a" passes, while "notes.txt:x", which on
    // NTFS would name an alternate data stream, is refused.
    if (c == u':' && i != 1) return true;
  }
  return false;
}

std::filesystem::path FsPath(std::u16string_view path) { return std::filesystem::path(Wide(path)); }
Text FromFsPath(const std::filesystem::path& path) { return FromWide(path.native()); }

// ---------------------------------------------------------------- files and folders

TFileInfo QueryFileInfo(std::u16string_view path) {
  // A default TFileInfo answers for a bad path and for a file whose status cannot be read alike;
  // the reason is not passed on.
  if (path.empty() || HasForbiddenPathChar(path)) return {};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return {};
  // Most entries are answered by the one call above, without opening anything. For a reparse point
  // those attributes describe the link itself, so its target has to be opened.
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
                  data.ftLastAccessTime, data.ftLastWriteTime);
  // A link: the status of what it points to.
  const HANDLE h = OpenForStatus(path);
  // A link whose target is gone ends here and looks like a missing file.
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = HandleInfo(h, info);
  ::CloseHandle(h);
  if (!ok) return {};
  return InfoOf(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftCreationTime,
                info.ftLastAccessTime, info.ftLastWriteTime);
}

// Looks at the entry itself and does not follow it. Any reparse point counts, so junctions do as
// well as symbolic links.
bool IsLink(std::u16string_view path) {
  if (path.empty() || HasForbiddenPathChar(path)) return false;
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Compares the files' identity, volume serial number and file index, not the paths, so two
// spellings, a hard link or a symbolic link to one file match. The answer is false when either
// cannot be opened, even for equal paths. Both handles stay open until the comparison is done,
// because an index is sure to belong to its file only that long.
bool IsSameFile(std::u16string_view a, std::u16string_view b) {
  if (a.empty() || b.empty() || HasForbiddenPathChar(a) || HasForbiddenPathChar(b)) return false;
  const HANDLE ha = OpenForStatus(a);
  if (ha == INVALID_HANDLE_VALUE) return false;
  const HANDLE hb = OpenForStatus(b);
  BY_HANDLE_FILE_INFORMATION ia, ib;
  const bool same = hb != INVALID_HANDLE_VALUE && HandleInfo(ha, ia) && HandleInfo(hb, ib) &&
                    ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
                    ia.nFileIndexLow == ib.nFileIndexLow;
  ::CloseHandle(ha);
  if (hb != INVALID_HANDLE_VALUE) ::CloseHandle(hb);
  return same;
}

// Appends to `entries` without clearing it. An empty `wanted` takes each name.
bool ListFolderEntries(std::u16string_view folder, const std::function<bool(const Text&)>& wanted,
                       std::vector<TFolderEntry>& entries, const std::function<bool(const Text&)>&) {
  if (folder.empty() || HasForbiddenPathChar(folder)) return false;
  const Text base = WithSeparator(Text(folder));
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(Wide(base + u"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // "No match" means an empty folder, not a failure: the root of a drive has no "." and ".."
  // entries, so an empty one matches nothing.
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    Text name = FromWide(data.cFileName, std::wcslen(data.cFileName));
    if (name == u"." || name == u"..") continue;
    // Asked before the status is built, so that an unwanted link is not opened for nothing.
    if (wanted && !wanted(name)) continue;
    // The listing describes a link itself, so its target's status is queried separately. A link
    // with a missing target is still listed, with a default status.
    TFileInfo info = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                         ? QueryFileInfo(base + name)
                         : InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
                                  data.ftLastAccessTime, data.ftLastWriteTime);
    // The hidden mark is that of the entry, even where the rest of the status comes from a link's
    // target.
    entries.push_back({std::move(name), info, true, (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return true;
}

bool FolderEntriesComeInNameOrder() { return true; }

// Holds just the path, no system handle: TFileSource and DeleteFileIn join it with a name and look
// it up anew, so they do not follow a folder that is renamed meanwhile.
TFolderHandle::TFolderHandle(std::u16string_view folder) : path_(folder) {}

TFolderHandle::~TFolderHandle() = default;

// The conversion applies the daylight saving rule of the date itself, so a summer file shows the
// same hour in winter. Fractions of a second are dropped, and a time the system cannot convert
// gives a default TLocalTime.
TLocalTime ToLocalTime(std::int64_t nanoseconds) {
  const FILETIME utc = win32::ToFiletime(nanoseconds);
  SYSTEMTIME universal{}, local{};
  if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return {};
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

// Folders made here lie beside the program or under the user's own profile, whose
// permissions already keep other users out; `userOnly` needs nothing more.
TMakeFolderResult MakeOneFolder(std::u16string_view path, bool) {
  // Makes one level only; the parent must exist.
  if (path.empty() || HasForbiddenPathChar(path)) return TMakeFolderResult::Failed;
  if (::CreateDirectoryW(Wide(WithoutTrailingSeparators(path)).c_str(), nullptr)) return TMakeFolderResult::Created;
  // The system gives this error for a file of that name too, so AlreadyThere does not prove a
  // folder: UserWorkBase checks the kind afterwards.
  return ::GetLastError() == ERROR_ALREADY_EXISTS ? TMakeFolderResult::AlreadyThere : TMakeFolderResult::Failed;
}

// Returns the prefix with six characters and a closing "\" added, or an empty text on failure. The
// folder exists on return and is the caller's to remove.
Text MakeUniqueFolder(std::u16string_view prefix) {
  if (prefix.empty() || HasForbiddenPathChar(prefix)) return Text();
  static constexpr char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t seed = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // One step of a linear congruential generator, wrapping at 64 bits; it spreads names out but
    // is not meant to be unguessable. Adding the counter sets apart calls that began with the same
    // seed.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL + uniqueCounter.fetch_add(1);
    Text name(prefix);
    // Each character takes the seed shifted 5 bits further, modulo the 36 letters and digits: a
    // remainder of 0 gives "a", 25 gives "z" and 27 gives "1".
    for (int k = 0; k < 6; ++k) name.push_back(kLetters[(seed >> (10 + 5 * k)) % 36]);
    // Creating the folder is itself the test for a free name, so no other process can take it
    // between a check and the creation.
    if (::CreateDirectoryW(Wide(name).c_str(), nullptr)) return name + u"\\";
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return Text();
}

// A symbolic link is deleted itself, not the file it points to. A missing file gives false as
// well.
bool DeleteFileAt(std::u16string_view path) {
  return !path.empty() && !HasForbiddenPathChar(path) && ::DeleteFileW(Wide(path).c_str()) != 0;
}

// The system refuses a folder that still has entries, so contents cannot be lost here.
bool DeleteEmptyFolder(std::u16string_view path) {
  if (path.empty() || HasForbiddenPathChar(path)) return false;
  return ::RemoveDirectoryW(Wide(WithoutTrailingSeparators(path)).c_str()) != 0;
}

// Replaces an existing file, but not a folder. Without MOVEFILE_COPY_ALLOWED a file cannot be
// moved to another volume; that gives false.
bool RenameReplacing(std::u16string_view from, std::u16string_view to) {
  if (from.empty() || to.empty() || HasForbiddenPathChar(from) || HasForbiddenPathChar(to)) return false;
  return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// CREATE_NEW joins the test and the creation in one step: of two processes asking for the same
// path, only one gets Created. Others may read the file while it is being written.
TCreateResult CreateExclusiveFile(std::u16string_view path, const std::string& bytes) {
  if (path.empty() || HasForbiddenPathChar(path)) return TCreateResult::Failed;
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? TCreateResult::Exists : TCreateResult::Failed;
  }
  DWORD put = 0;
  // A short write counts as a failure. The file is then closed and deleted, so that Created stands
  // for a file with all its bytes.
  const bool written = bytes.empty() || (::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                                         put == bytes.size());
  const bool closed = ::CloseHandle(h) != 0;
  if (written && closed) return TCreateResult::Created;
  ::DeleteFileW(Wide(path).c_str());
  return TCreateResult::Failed;
}

bool DeleteFileIn(const TFolderHandle& folder, std::u16string_view name) {
  return !name.empty() && DeleteFileAt(JoinPath(folder.Path(), name));
}

std::int64_t CurrentProcessId() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

Text ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // On the way in this is the room including the closing null, on the way out the length without
  // it.
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(name, &n)) return Text();
  return FromWide(name, n);
}

// A process that has ended but whose handle someone still holds answers with an exit code.
bool ProcessIsRunning(std::int64_t pid) {
  // A larger number would be cut to 32 bits and mean another process: 4294967297 would become 1.
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A refused access shows that the process exists, under another account for instance; an unused
  // id gives a different error.
  if (h == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  return running;
}

// Uses the same access and sharing as TFileSource, so a file that a writer holds open is refused
// here as it would be there. `SystemError` is filled only when the open itself fails.
TOpenCheck CheckReadable(std::u16string_view path) {
  TOpenCheck check;
  if (path.empty() || HasForbiddenPathChar(path)) return check;
  const TFileInfo info = QueryFileInfo(path);
  // A missing file is let through on purpose: the open below then fails and supplies the system's
  // own message.
  if (info.Kind == TFileKind::Folder || info.Kind == TFileKind::Other) return check;
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    check.SystemError = win32::ErrorText(::GetLastError());
    return check;
  }
  check.CanOpen = ::GetFileType(h) == FILE_TYPE_DISK;
  ::CloseHandle(h);
  return check;
}

// The result of closing is lost here; a caller that needs it calls Close() first.
TNewFile::~TNewFile() { Close(); }

// Closes a file still open from an earlier call, then creates the new one, emptying an existing
// file. After false no file is open.
bool TNewFile::Create(std::u16string_view path) {
  Close();
  if (path.empty() || HasForbiddenPathChar(path)) return false;
  const std::wstring wide = Wide(path);
  // Never write through a link put in the file's place.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// Repeats until all bytes are written, at most 1 GiB per call because WriteFile takes a 32-bit
// count. After false a part may already be in the file, which stays open.
bool TNewFile::Write(const std::uint8_t* data, std::size_t n) {
  if (handle_ == -1) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  while (n > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(h, data, chunk, &put, nullptr) || put == 0) return false;
    data += put;
    n -= put;
  }
  return true;
}

// True when nothing is open, so a second call does no harm. The handle is given up even when
// closing fails.
bool TNewFile::Close() {
  if (handle_ == -1) return true;
  const bool ok = ::CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  handle_ = -1;
  return ok;
}

// ---------------------------------------------------------------- the program and its places

Text ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return Text();
    // A path that does not fit is cut and the buffer's size returned, so only a smaller `n` proves
    // it whole. The buffer doubles from 260 up to 33280 units, beyond the system's limit of about
    // 32767, and then the search ends.
    if (n < buffer.size()) return FromWide(buffer.data(), n);
    if (buffer.size() >= (1u << 15)) return Text();
    buffer.resize(buffer.size() * 2);
  }
}

// Tests run from the cheapest to the one that touches the disk. A system variable that is not set
// gives an empty text, which StartsWithFolder never matches.
bool IsWritableProgramFolder(std::u16string_view folder) {
  if (folder.empty() || HasForbiddenPathChar(folder)) return false;
  const Text path(folder);
  // The system's program folders are no place for settings, even for an administrator.
  for (const wchar_t* system : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"})
    if (StartsWithFolder(path, EnvText(system))) return false;
  if (QueryFileInfo(path).Kind != TFileKind::Folder) return false;
  // Whether this process may create files there is known only by trying.
  const Text probe = WithSeparator(path) + u".veltrano-write-test." + IntToText(static_cast<std::int32_t>(::GetCurrentProcessId()));
  // FILE_FLAG_DELETE_ON_CLOSE has the system remove the probe with its handle, even if the program
  // ends in between. CREATE_NEW leaves an existing file of that name alone.
  const HANDLE h = ::CreateFileW(Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

// Only puts the name together; the folder may not exist yet. Empty when APPDATA is not set.
Text UserSettingsFolder() {
  const Text appData = EnvText(L"APPDATA");
  return appData.empty() ? Text() : WithSeparator(appData) + u"veltrano\\";
}

// Tries "veltrano\" under the local application data, making it if needed, and falls back to the
// temporary folder. A result that is not empty ends in a separator, so a name can be appended
// directly.
Text UserWorkBase() {
  Text local = EnvText(L"LOCALAPPDATA");
  if (!local.empty() && QueryFileInfo(local).Kind == TFileKind::Folder) {
    const Text base = WithSeparator(local) + u"veltrano\\";
    if (MakeOneFolder(base, true) != TMakeFolderResult::Failed && QueryFileInfo(base).Kind == TFileKind::Folder)
      return base;
  }
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  // When the path does not fit, `n` is the size needed and so above MAX_PATH. The system does not
  // check that the folder exists.
  return n > 0 && n <= MAX_PATH ? WithSeparator(FromWide(temp, n)) : Text();
}

Text EnvironmentValue(const char* name) {
  std::wstring wide;
  // Widens byte by byte, which is right for ASCII names. Without the unsigned step a byte such as
  // 0xE9 would be sign-extended to 0xFFE9.
  for (const char* p = name; *p; ++p) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  return EnvText(wide.c_str());
}

// ---------------------------------------------------------------- the terminal and the desktop

bool SystemLanguageIsJapanese() { return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE; }

// The NUL device is a character file too; only a console answers GetConsoleMode. The handle is
// null when the program was started without this stream.
bool StandardErrorIsTerminal() {
  const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_CHAR && ::GetConsoleMode(h, &mode);
}

// The system picks the program by the file's type. The result is dropped, so a failure goes
// unreported.
void ShellOpen(std::u16string_view path) {
  if (path.empty() || HasForbiddenPathChar(path)) return;
  ::ShellExecuteW(nullptr, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// main() receives the arguments in the user's code page, which cannot hold every name:
// they are taken again from the wide command line.
std::vector<std::string> CommandLineUtf8(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // The narrow arguments are the fallback when the wide command line cannot be split.
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(ToUtf8(FromWide(wide[i], std::wcslen(wide[i]))));
  ::LocalFree(wide);
  return args;
}

// The result is never empty: an argument without wildcards, or one that matches nothing, comes
// back as typed, so a later step can report it by that name. Only the last part of the path is
// expanded; "a*\b.jww" is returned unchanged.
std::vector<Text> ExpandFileArgument(std::u16string_view argument) {
  // Becomes the index where the file name begins: 5 for "C:\d\*.jww".
  std::size_t nameStart = argument.size();
  while (nameStart > 0 && !IsPathSeparator(argument[nameStart - 1])) --nameStart;
  if (nameStart == 0 && argument.size() >= 2 && argument[1] == u':') nameStart = 2;  // "C:*.jww"
  if (argument.find_first_of(u"*?", nameStart) == std::u16string_view::npos) return {Text(argument)};
  // The system matches as every Windows program's expansion does ("*.*" takes names without a dot too).
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(Wide(argument).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return {Text(argument)};
  std::vector<std::wstring> names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  if (names.empty()) return {Text(argument)};
  // In name order, as NTFS lists a folder, whatever order the file system at hand gives.
  const auto compare = [](const std::wstring& a, const std::wstring& b, BOOL ignoreCase) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), ignoreCase);
  };
  // Letter case decides only between names otherwise equal, which a case-sensitive folder can
  // hold; "a.jww" comes before "B.jww". The second comparison gives such pairs a fixed order.
  std::sort(names.begin(), names.end(), [&](const std::wstring& a, const std::wstring& b) {
    const int byLetters = compare(a, b, TRUE);
    return byLetters != CSTR_EQUAL ? byLetters == CSTR_LESS_THAN : compare(a, b, FALSE) == CSTR_LESS_THAN;
  });
  std::vector<Text> files;
  // The system returns bare names, so the argument's own folder part is put back in front:
  // "C:\d\*.jww" gives "C:\d\a.jww", and a relative argument stays relative.
  for (const std::wstring& name : names) files.push_back(Text(argument.substr(0, nameStart)) + FromWide(name));
  return files;
}

// ---------------------------------------------------------------- memory

void AdviseLargeArray(void*, std::size_t) {}

}  // namespace platform
}  // namespace veltrano
