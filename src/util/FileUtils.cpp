#include "util/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "util/BinaryStream.h"

namespace veltrano {

std::vector<TFileField> FileList;

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// POSIX paths may hold anything but NUL.
bool HasForbiddenChar(std::u16string_view path) { return path.find(u'\0') != std::u16string_view::npos; }

std::size_t LastSeparator(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i - 1;
  return std::u16string_view::npos;
}

std::size_t LastComponentDot(std::u16string_view path) {
  const std::size_t sep = LastSeparator(path);
  const std::size_t from = sep == std::u16string_view::npos ? 0 : sep + 1;
  const std::size_t dot = path.rfind(u'.');
  return (dot == std::u16string_view::npos || dot < from) ? std::u16string_view::npos : dot;
}

bool StatPath(std::u16string_view path, struct stat& st) {
  if (path.empty() || HasForbiddenChar(path)) return false;
  return ::stat(NativePath(path).c_str(), &st) == 0;
}

Text TwoDigits(int v) {
  Text t;
  t.push_back(static_cast<char16_t>(u'0' + (v / 10) % 10));
  t.push_back(static_cast<char16_t>(u'0' + v % 10));
  return t;
}

// Simple wildcard matcher with backtracking on the last "*"; linear enough for file names.
bool WildMatch(std::u16string_view mask, std::u16string_view name) {
  std::size_t m = 0, n = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM != std::u16string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

// Names on POSIX are bytes, usually UTF-8; an old archive may hold Shift_JIS names.
// A byte that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF and
// turns back into that byte, so every name read from a folder opens the same file again.
std::string NativePath(std::u16string_view path) {
  std::string out;
  std::size_t runStart = 0;
  auto flush = [&](std::size_t end) {
    if (end > runStart) out += ToUtf8(path.substr(runStart, end - runStart));
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
      ++i;  // a pair: part of the run
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      flush(i);
      out.push_back(static_cast<char>(c - 0xDC00));
      runStart = i + 1;
    }
  }
  flush(path.size());
  return out;
}

Text PathFromNative(const std::string& native) {
  Text out;
  std::string_view rest(native);
  while (!rest.empty()) {
    const std::size_t bad = FirstInvalidUtf8(rest);
    const std::size_t good = bad == std::string_view::npos ? rest.size() : bad;
    out += FromUtf8(rest.substr(0, good));
    rest.remove_prefix(good);
    if (!rest.empty()) {
      out.push_back(static_cast<char16_t>(0xDC00 + static_cast<std::uint8_t>(rest.front())));
      rest.remove_prefix(1);
    }
  }
  return out;
}

Text FileNameOf(std::u16string_view path) {
  if (HasForbiddenChar(path)) return {};
  const std::size_t sep = LastSeparator(path);
  return Text(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

Text LowerExtOf(std::u16string_view path) {
  if (HasForbiddenChar(path)) throw std::invalid_argument("path holds a character that paths may not contain");
  const std::size_t dot = LastComponentDot(path);
  if (dot == std::u16string_view::npos) return {};
  return TextToLower(path.substr(dot));
}

Text ChangeExtOf(std::u16string_view path, std::u16string_view ext) {
  if (HasForbiddenChar(path)) return {};
  const std::size_t dot = LastComponentDot(path);
  Text out(dot == std::u16string_view::npos ? path : path.substr(0, dot));
  out.append(ext);
  return out;
}

Text FolderOf(std::u16string_view path) {
  const std::size_t sep = LastSeparator(path);
  return sep == std::u16string_view::npos ? Text() : Text(path.substr(0, sep + 1));
}

Text IncludeTrailingSeparator(std::u16string_view folder) {
  Text out(folder);
  if (out.empty() || !IsSeparator(out.back())) out.push_back(u'/');
  return out;
}

Text JoinPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return Text(name);
  return IncludeTrailingSeparator(folder) + Text(name);
}

bool IsFile(std::u16string_view path) {
  struct stat st;
  return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool IsFolder(std::u16string_view path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool MakeFolder(std::u16string_view path) {
  if (path.empty() || HasForbiddenChar(path)) return false;
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Create every missing parent, from the top down.
  for (std::size_t pos = 1; pos <= native.size(); ++pos) {
    if (pos != native.size() && native[pos] != '/') continue;
    const std::string part = native.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

bool RemoveFile(std::u16string_view path) {
  if (!IsFile(path)) return false;
  return ::unlink(NativePath(path).c_str()) == 0;
}

bool RemoveFolder(std::u16string_view path) {
  if (!IsFolder(path)) return false;
  return ::rmdir(NativePath(path).c_str()) == 0;  // fails on a folder that is not empty
}

bool MaskMatches(std::u16string_view mask, std::u16string_view name) {
  return WildMatch(TextToUpper(mask), TextToUpper(name));
}

std::vector<TFileField> ListFolder(std::u16string_view folder, std::u16string_view mask) {
  std::vector<TFileField> files;
  if (folder.empty() || HasForbiddenChar(folder)) return files;
  const std::string nativeFolder = NativePath(folder);
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (dir == nullptr) return files;
  const Text upperMask = TextToUpper(mask);
  files.reserve(100);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string native = entry->d_name;
    if (native == "." || native == "..") continue;
    const Text name = PathFromNative(native);
    if (!WildMatch(upperMask, TextToUpper(name))) continue;
    struct stat st;
    const std::string full = nativeFolder + (nativeFolder.back() == '/' ? "" : "/") + native;
    if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    TFileField field;
    field.name = name;
    field.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size)));
    std::tm local{};
    const std::time_t written = st.st_mtime;
    ::localtime_r(&written, &local);
    field.date = IntToText(local.tm_year + 1900) + u"/" + TwoDigits(local.tm_mon + 1) + u"/" + TwoDigits(local.tm_mday);
    field.time = TwoDigits(local.tm_hour) + u":" + TwoDigits(local.tm_min) + u":" + TwoDigits(local.tm_sec);
    field.dirf = false;
    if (files.size() == files.capacity()) files.reserve(files.size() + 100);
    files.push_back(std::move(field));
  }
  ::closedir(dir);
  files.shrink_to_fit();
  return files;
}

void ListFolderFiles(std::u16string_view folder, std::u16string_view mask) {
  ClearFileList();
  FileList = ListFolder(folder, mask);
}

void ClearFileList() { FileList.clear(); }

bool CopyFileKeepTimes(std::u16string_view source, std::u16string_view destination) {
  if (HasForbiddenChar(source) || HasForbiddenChar(destination)) return false;
  const std::string nativeSource = NativePath(source);
  struct stat st;
  const int in = OpenRegularFileForReading(nativeSource, &st);
  if (in < 0) return false;
  bool ok = false;
  try {
    TAtomicFileSink out(destination);
    std::vector<std::uint8_t> block(1 << 16);
    for (;;) {
      const long got = ReadFromFile(in, block.data(), block.size());
      if (got < 0) throw EInOutError("File I/O Error");
      if (got == 0) break;
      out.WriteAll(block.data(), static_cast<std::size_t>(got));
    }
    // The times go on the temporary file before it takes the real name. Linux
    // keeps no settable creation time, so only access and write times are kept.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    out.SetTimes(times);
    out.Commit();
    ok = true;
  } catch (const std::exception&) {
    ok = false;
  }
  ::close(in);
  return ok;
}

}  // namespace veltrano
