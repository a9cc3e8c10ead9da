// The standard streams on Windows: a console is written in UTF-16, which it shows whatever
// its code page; pipes and files get the program's UTF-8 bytes as they are.
#include "util/win32/Win32Common.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <streambuf>
#include <utility>

namespace veltrano::platform {
namespace {

// The length of the start of `bytes` that holds whole UTF-8 sequences: a character cut by
// the end waits for the rest of its bytes.
std::size_t WholeCharacters(const std::string& bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

// A stream buffer that writes UTF-8 text to a console as UTF-16, line by line.
class TConsoleBuffer final : public std::streambuf {
 public:
  explicit TConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    pending_.push_back(traits_type::to_char_type(c));
    if (pending_.back() == '\n' || pending_.size() >= kChunk) return Write() ? c : traits_type::eof();
    return c;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n', pending_.size() - static_cast<std::size_t>(n)) != std::string::npos || pending_.size() >= kChunk)
      if (!Write()) return 0;
    return n;
  }

  int sync() override { return Write() ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 4096;

  bool Write() {
    const std::size_t whole = WholeCharacters(pending_);
    const Text text = Utf8ToUtf16(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    const auto* p = reinterpret_cast<const wchar_t*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
      if (chunk < left && IsHighSurrogate(p[chunk - 1])) --chunk;  // keep a pair together
      DWORD put = 0;
      if (!::WriteConsoleW(console_, p, chunk, &put, nullptr) || put == 0) return false;
      p += put;
      left -= put;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

}  // namespace

// The console's code page is left alone: it belongs to the console window, which outlives
// the program.
void SetUpStandardStreams() {
  // In text mode each "\n" would gain a "\r", and a CSV's "\r\n" would become "\r\r\n".
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  const std::pair<std::ostream*, DWORD> streams[] = {{&std::cout, STD_OUTPUT_HANDLE}, {&std::cerr, STD_ERROR_HANDLE}};
  for (const auto& [stream, id] : streams) {
    const HANDLE h = ::GetStdHandle(id);
    // Never freed: the streams are flushed once more after main returns.
    if (IsConsole(h)) stream->rdbuf(new TConsoleBuffer(h));
  }
}

void ClearErrorLine() {
  std::cerr.flush();
  const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode)) return;
  DWORD written = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 || !::GetConsoleScreenBufferInfo(h, &info)) {
    const wchar_t* clear = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ? L"\r\x1b[K" : L"\r";
    ::WriteConsoleW(h, clear, static_cast<DWORD>(std::wcslen(clear)), &written, nullptr);
    return;
  }
  const COORD start{0, info.dwCursorPosition.Y};
  const auto width = static_cast<DWORD>(info.dwSize.X);
  ::FillConsoleOutputCharacterW(h, L' ', width, start, &written);
  ::FillConsoleOutputAttribute(h, info.wAttributes, width, start, &written);
  ::SetConsoleCursorPosition(h, start);
}

}  // namespace veltrano::platform
