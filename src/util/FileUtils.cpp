#include "util/FileUtils.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "util/BinaryStream.h"
#include "util/Platform.h"

namespace veltrano {

std::vector<TFileField> FileList;

namespace {

// Only the system's own separators split a path: on POSIX a backslash belongs to the name.
bool IsSeparator(char16_t c) { return platform::IsPathSeparator(c); }

bool HasForbiddenChar(std::u16string_view path) { return platform::HasForbiddenPathChar(path); }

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

// Appends the separator (none for 0) and two digits: the dates and times of a listing are
// put together in place, a few thousand of them at a time.
Text& AppendTwoDigits(Text& out, char16_t separator, int v) {
  if (separator != 0) out.push_back(separator);
  out.push_back(static_cast<char16_t>(u'0' + (v / 10) % 10));
  out.push_back(static_cast<char16_t>(u'0' + v % 10));
  return out;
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
  if (out.empty() || !IsSeparator(out.back())) out.push_back(platform::PreferredSeparator());
  return out;
}

Text JoinPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return Text(name);
  return IncludeTrailingSeparator(folder) + Text(name);
}

bool IsFile(std::u16string_view path) {
  const auto kind = platform::QueryFileInfo(path).Kind;
  return kind == platform::TFileKind::File || kind == platform::TFileKind::Other;
}

bool IsFolder(std::u16string_view path) { return platform::QueryFileInfo(path).Kind == platform::TFileKind::Folder; }

bool MakeFolder(std::u16string_view path) {
  if (path.empty() || HasForbiddenChar(path)) return false;
  std::error_code error;
  std::filesystem::create_directories(platform::FsPath(path), error);
  return IsFolder(path);
}

bool RemoveFile(std::u16string_view path) { return IsFile(path) && platform::DeleteFileAt(path); }

// Fails on a folder that is not empty.
bool RemoveFolder(std::u16string_view path) { return IsFolder(path) && platform::DeleteEmptyFolder(path); }

bool MaskMatches(std::u16string_view mask, std::u16string_view name) {
  return WildMatch(TextToUpper(mask), TextToUpper(name));
}

bool VisitFolderFiles(std::u16string_view folder, std::u16string_view mask,
                      const std::function<bool(const Text&)>& openFirst,
                      const std::function<bool(TFileField&, TFileSource*)>& visit,
                      const std::function<void(std::size_t)>& found) {
  if (folder.empty() || HasForbiddenChar(folder)) return false;
  const Text upperMask = TextToUpper(mask);
  std::function<bool(const Text&)> wanted;
  // "*" takes every name: no name needs upper-casing for it.
  if (upperMask != u"*") wanted = [&](const Text& name) { return WildMatch(upperMask, TextToUpper(name)); };
  std::vector<platform::TFolderEntry> entries;
  if (!platform::ListFolderEntries(folder, wanted, entries, openFirst)) return false;
  if (found) found(entries.size());
  std::optional<platform::TFolderHandle> held;
  for (auto& entry : entries) {
    std::optional<TFileSource> file;
    // Where the folder's listing gave the status (Windows), the file is opened for reading only.
    const bool open = !entry.InfoRead ||
                      (entry.Info.Kind == platform::TFileKind::File && openFirst && openFirst(entry.Name));
    if (open) {
      if (!held) held.emplace(folder);
      try {
        file.emplace(*held, entry.Name);
        if (!entry.InfoRead) {
          entry.Info.Kind = platform::TFileKind::File;
          entry.Info.Size = file->Size();
          entry.Info.Times = file->Times();
        }
      } catch (const std::exception&) {
        file.reset();
        if (!entry.InfoRead) entry.Info = platform::QueryFileInfo(JoinPath(folder, entry.Name));
      }
    }
    if (entry.Info.Kind == platform::TFileKind::Missing || entry.Info.Kind == platform::TFileKind::Folder) continue;
    TFileField field;
    field.name = std::move(entry.Name);
    field.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.Info.Size));
    const platform::TLocalTime local = platform::ToLocalTime(entry.Info.Times.Write);
    // Room for the time too: a list row shows the two as one text.
    field.date.reserve(19);
    field.date.append(IntToText(local.Year));
    AppendTwoDigits(AppendTwoDigits(field.date, u'/', local.Month), u'/', local.Day);
    field.time.reserve(8);
    AppendTwoDigits(AppendTwoDigits(AppendTwoDigits(field.time, 0, local.Hour), u':', local.Minute), u':', local.Second);
    field.dirf = false;
    if (!visit(field, file ? &*file : nullptr)) break;
  }
  return true;
}

std::vector<TFileField> ListFolder(std::u16string_view folder, std::u16string_view mask) {
  std::vector<TFileField> files;
  files.reserve(100);
  VisitFolderFiles(folder, mask, nullptr, [&](TFileField& field, TFileSource*) {
    if (files.size() == files.capacity()) files.reserve(files.size() + 100);
    files.push_back(std::move(field));
    return true;
  });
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
  try {
    TFileSource in(source);
    TAtomicFileSink out(destination);
    std::vector<std::uint8_t> block(1 << 16);
    for (;;) {
      const std::size_t got = in.ReadSome(block.data(), block.size());
      if (got == 0) break;
      out.WriteAll(block.data(), got);
    }
    // The times go on the temporary file before it takes the real name.
    out.SetTimes(in.Times());
    out.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace veltrano
