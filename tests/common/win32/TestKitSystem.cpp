// The Windows part of the test kit: file times and child processes.
#include <windows.h>

#include <thread>

#include "TestKit.h"

namespace veltrano::testkit {
namespace {

// wchar_t has 16 bits on Windows, so the UTF-16 units are copied one for one and a surrogate pair
// stays two units.
std::wstring Wide(const std::string& utf8) {
  const Text text = FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

// FILETIME counts 100-nanosecond steps since 1601-01-01.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// The two halves are joined before the division, which drops the part of a second.
// 116444736000000000 steps give 11644473600 seconds since 1601 and so 0 since 1970.
std::int64_t Seconds(const FILETIME& t) {
  const std::int64_t steps = static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  return steps / 10000000 - kSecondsFrom1601To1970;
}

// The inverse of Seconds. The offset is added while the value is still signed, so times before
// 1970, back to 1601, do not wrap; 1 second becomes 116444736010000000 steps.
FILETIME FileTime(std::int64_t seconds) {
  const auto steps = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000;
  return {static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

// One argument as the C runtime's parser (and CommandLineToArgvW) takes it back: quoted
// when it holds blanks or quotes or is empty; backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  // The loop has no end test of its own: it must first count the backslashes that close the
  // argument, and leaves by the break below.
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      q.append(backslashes * 2, L'\\');
      break;
    }
    // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b gives
    // "a\\\"b". Before another character they stay as they are.
    q.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    q.push_back(*it);
  }
  return q + L"\"";
}

// Windows ignores case in variable names, so a change to PATH must also replace an entry spelled
// Path.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// This process's environment block with the changes applied.
std::wstring ChildEnvironment(const std::vector<TEnvSetting>& changes) {
  // The block is a run of entries, each ended by a null, with one more null closing it. The nulls
  // are appended as characters, because a string literal would stop at the null and add nothing.
  std::wstring block;
  if (wchar_t* all = ::GetEnvironmentStringsW()) {
    for (const wchar_t* e = all; *e != L'\0'; e += std::wcslen(e) + 1) {
      const std::wstring entry = e;
      // Entries such as "=C:=C:\\work" name a drive's current folder: their "=" is not the separator.
      const std::wstring name = entry.substr(0, entry.find(L'=', 1));
      bool changed = false;
      for (const TEnvSetting& c : changes) changed = changed || SameName(name, Wide(c.Name));
      if (!changed) block += entry + L'\0';
    }
    ::FreeEnvironmentStringsW(all);
  }
  for (const TEnvSetting& c : changes)
    if (c.Value) block += Wide(c.Name) + L'=' + Wide(*c.Value) + L'\0';
  return block + L'\0';
}

void ReadAll(HANDLE pipe, std::string& into) {
  char buffer[1 << 14];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

TFileSeconds FileSecondsOf(const std::string& nativePath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(Wide(nativePath).c_str(), GetFileExInfoStandard, &data)) return {};
  return {Seconds(data.ftLastAccessTime), Seconds(data.ftLastWriteTime)};
}

bool SetFileSeconds(const std::string& nativePath, const TFileSeconds& times) {
  // Backup semantics let the call open a folder as well as a file. Asking only to write
  // attributes, with all sharing allowed, lets it succeed while others have the file open.
  const HANDLE h = ::CreateFileW(Wide(nativePath).c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const FILETIME access = FileTime(times.Access), write = FileTime(times.Write);
  // The null pointer leaves the creation time unchanged.
  const bool set = ::SetFileTime(h, nullptr, &access, &write) != 0;
  ::CloseHandle(h);
  return set;
}

TProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<TEnvSetting>& environment) {
  TProcessRun run;
  std::wstring commandLine = Quoted(Wide(program));
  for (const auto& a : args) commandLine += L' ' + Quoted(Wide(a));
  std::wstring env = ChildEnvironment(environment);

  // Only the child's ends of the pipes are inherited.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
  if (!::CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    ::CloseHandle(outRead);
    ::CloseHandle(outWrite);
    return run;
  }
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  // Reading from NUL ends at once, which makes the child's standard input empty.
  const HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant. The Unicode flag is needed because the environment block holds wide characters.
  const bool started = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env.data(), nullptr,
                                        &startup, &process) != 0;
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
  if (started) {
    // Both pipes are read as the program fills them, so that neither blocks it.
    std::thread errReader([&] { ReadAll(errRead, run.Err); });
    // The parent's write ends are closed by now, or neither reader would see its pipe end. The
    // join must come before the return, since the thread writes into run.Err.
    ReadAll(outRead, run.Out);
    errReader.join();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    // The unsigned code is taken as a signed one, so 0xFFFFFFFF reads as -1, the same as a program
    // that did not start.
    if (::GetExitCodeProcess(process.hProcess, &code)) run.Status = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return run;
}

// The child shares a new console of this process, writing into a screen buffer made for it,
// wide enough that no line of the tests wraps.
TTerminalRun RunInTerminal(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<TEnvSetting>& environment, bool outputToo) {
  // A process can have one console at most, so the present one is given up first. It is not taken
  // back: this process has no console after the call, whether the run worked or not.
  TTerminalRun run;
  ::FreeConsole();
  if (!::AllocConsole()) return run;
  ::SetConsoleOutputCP(932);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  HANDLE outRead = nullptr, outWrite = nullptr;
  // The buffer has 400 columns and 200 rows; output beyond 200 rows scrolls the earliest lines out
  // of run.Screen.
  if (screen == INVALID_HANDLE_VALUE || !::SetConsoleScreenBufferSize(screen, COORD{400, 200}) ||
      !::CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    if (screen != INVALID_HANDLE_VALUE) ::CloseHandle(screen);
    ::FreeConsole();
    return run;
  }
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  const HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, 0, nullptr);
  std::wstring commandLine = Quoted(Wide(program));
  for (const auto& a : args) commandLine += L' ' + Quoted(Wide(a));
  std::wstring env = ChildEnvironment(environment);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = outputToo ? screen : outWrite;
  startup.hStdError = screen;
  PROCESS_INFORMATION process{};
  // CREATE_NO_WINDOW is absent here on purpose of the console: with it the child would get another
  // console and not share the one that owns `screen`.
  const bool started = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &startup, &process) != 0;
  ::CloseHandle(outWrite);
  if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
  if (started) {
    // One pipe needs no second thread. The child inherits the write end even with `outputToo`, so
    // this read lasts until the child lets go of it, with run.Out left empty.
    ReadAll(outRead, run.Out);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) run.Status = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(screen, &info)) {
      std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
      // The cursor's row is included even when blank: after "a" and "b", each with a line break,
      // the cursor is on row 2 and the text is "a\nb\n\n".
      for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        DWORD n = 0;
        ::ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &n);
        // `line` is reused for each row, so only the `n` characters just read belong to this one.
        std::wstring text = line.substr(0, n);
        while (!text.empty() && (text.back() == L' ' || text.back() == L'\0')) text.pop_back();
        run.Screen += ToUtf8(Text(text.begin(), text.end())) + "\n";
      }
    }
    // The code page belongs to the shared console, so a change made by the child is still visible
    // here; it must be read before FreeConsole.
    run.CodePage = ::GetConsoleOutputCP();
  }
  ::CloseHandle(outRead);
  ::CloseHandle(screen);
  ::FreeConsole();
  return run;
}

}  // namespace veltrano::testkit
