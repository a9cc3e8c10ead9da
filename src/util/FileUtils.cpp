/*
 * Takes paths apart and builds them, queries and changes files and folders, lists folders by
 * wildcard mask, and copies, writes and rotates files. The path helpers work on text alone and do
 * not touch the disk. Listings run through VisitFolderFiles: ListFolder collects what it visits,
 * and ListFolderFiles stores that result in the shared FileList. Copies and whole-file writes go
 * to a temporary file that takes the real name on commit, and stream exceptions there become a
 * false result.
 */
#include "util/FileUtils.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "util/BinaryStream.h"
#include "util/Platform.h"

namespace veltrano {

// Replaced by ListFolderFiles and emptied by ClearFileList, without a lock; references to its
// elements do not survive either call.
std::vector<TFileField> FileList;

namespace {

// Only the system's own separators split a path: on POSIX a backslash belongs to the name.
bool IsSeparator(char16_t c) { return platform::IsPathSeparator(c); }

bool HasForbiddenChar(std::u16string_view path) { return platform::HasForbiddenPathChar(path); }

// i stays one past the character tested, so the unsigned counter can stop at 0 without wrapping.
// An empty path gives npos.
std::size_t LastSeparator(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i - 1;
  return std::u16string_view::npos;
}

// The last dot of the last component: no separator may follow it.
std::size_t LastComponentDot(std::u16string_view path) {
  // With "/" as separator, "a.b/c" gives npos because its dot belongs to the folder, while "a/.b"
  // gives 2.
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return dot;
  for (std::size_t i = dot + 1; i < path.size(); ++i)
    if (IsSeparator(path[i])) return std::u16string_view::npos;
  return dot;
}

// Writes two digits at `at`: the dates and times of a listing are put together in place, a
// few thousand of them at a time.
void PutTwoDigits(char16_t* at, int v) {
  // Only the last two digits are kept, and v must not be negative: 7 gives "07".
  at[0] = static_cast<char16_t>(u'0' + (v / 10) % 10);
  at[1] = static_cast<char16_t>(u'0' + v % 10);
}

// "YYYY/MM/DD" into `date`, with room for the time after it, and "hh:mm:ss" into `time`.
void FormatListTime(const platform::TLocalTime& local, Text& date, Text& time) {
  char year[16];
  const auto end = std::to_chars(year, year + sizeof year, local.Year).ptr;
  char16_t text[sizeof year + 6];
  std::size_t n = 0;
  // The year is not padded, so later offsets count from its length n. For 2024, n is 4, the month
  // starts at 5, the day at 8, and the date is 10 characters long.
  for (const char* c = year; c != end; ++c) text[n++] = static_cast<char16_t>(*c);
  text[n] = u'/';
  PutTwoDigits(text + n + 1, local.Month);
  text[n + 3] = u'/';
  PutTwoDigits(text + n + 4, local.Day);
  // Room for the time too: a list row shows the two as one text.
  date.reserve(n + 15);
  // The reserved n + 15 is made up of these n + 6 characters, one between, and eight for the time.
  date.assign(text, n + 6);
  char16_t clock[8] = {0, 0, u':', 0, 0, u':', 0, 0};
  PutTwoDigits(clock, local.Hour);
  PutTwoDigits(clock + 3, local.Minute);
  PutTwoDigits(clock + 6, local.Second);
  time.assign(clock, 8);
}

// Simple wildcard matcher with backtracking on the last "*"; linear enough for file names.
bool WildMatch(std::u16string_view mask, std::u16string_view name) {
  // starM is the place of the last "*" in the mask, and starN is where in the name the text after
  // that star is currently being tried.
  std::size_t m = 0, n = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      // The star first takes no characters at all.
      starM = m++;
      starN = n;
    } else if (starM != std::u16string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes just after it.
      // For "*ab" against "aab", the try at 0 fails on the second "a", and the try at 1 succeeds.
      // Earlier stars need no retry, since the last one can absorb the difference.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  // The name is used up here, so anything left in the mask other than stars means no match.
  return m == mask.size();
}

}  // namespace

// A path that ends in a separator gives an empty name, as does one with a forbidden character.
Text FileNameOf(std::u16string_view path) {
  if (HasForbiddenChar(path)) return {};
  const std::size_t sep = LastSeparator(path);
  return Text(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

// Unlike its neighbours, this throws on a forbidden character, so an empty result means there is
// no extension. The dot is included: "A.TXT" gives ".txt".
Text LowerExtOf(std::u16string_view path) {
  if (HasForbiddenChar(path)) throw std::invalid_argument("path holds a character that paths may not contain");
  const std::size_t dot = LastComponentDot(path);
  if (dot == std::u16string_view::npos) return {};
  return TextToLower(path.substr(dot));
}

// ext must bring its own dot. It is appended when the path has no extension, and an empty ext
// removes the one there.
Text ChangeExtOf(std::u16string_view path, std::u16string_view ext) {
  if (HasForbiddenChar(path)) return {};
  const std::size_t dot = LastComponentDot(path);
  Text out(dot == std::u16string_view::npos ? path : path.substr(0, dot));
  out.append(ext);
  return out;
}

// The separator is kept, so a file name can be appended directly.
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
  // Without this test an empty folder would become a lone separator and turn a relative name into
  // one at the root.
  if (folder.empty()) return Text(name);
  return IncludeTrailingSeparator(folder) + Text(name);
}

// TFileSource opens regular files only, so true for kind Other does not promise that the path can
// be read.
bool IsFile(std::u16string_view path) {
  const auto kind = platform::QueryFileInfo(path).Kind;
  return kind == platform::TFileKind::File || kind == platform::TFileKind::Other;
}

bool IsFolder(std::u16string_view path) { return platform::QueryFileInfo(path).Kind == platform::TFileKind::Folder; }

bool MakeFolder(std::u16string_view path) {
  if (path.empty() || HasForbiddenChar(path)) return false;
  std::error_code error;
  std::filesystem::create_directories(platform::FsPath(path), error);
  // The outcome is judged by what is there now, so a folder that already existed counts as
  // success.
  return IsFolder(path);
}

bool NameMatchesMask(std::u16string_view mask, std::u16string_view name) {
  return WildMatch(TextToUpper(mask), TextToUpper(name));
}

bool RemoveFile(std::u16string_view path) { return IsFile(path) && platform::DeleteFileAt(path); }

// Fails on a folder that is not empty.
bool RemoveFolder(std::u16string_view path) { return IsFolder(path) && platform::DeleteEmptyFolder(path); }

// Returns false when the folder is refused or cannot be listed; a visitor that stops early still
// gives true. A file that could not be opened is visited with a null source.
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
  // Folders and vanished entries are dropped only later, so this count is an upper limit on the
  // visits.
  if (found) found(entries.size());
  // Opened when the first file needs it, then reused for the rest of the listing.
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
        // TFileSource accepts regular files only, so a successful open settles the kind, and size
        // and times come without a second query.
        if (!entry.InfoRead) {
          entry.Info.Kind = platform::TFileKind::File;
          entry.Info.Size = file->Size();
          entry.Info.Times = file->Times();
        }
      } catch (const std::exception&) {
        file.reset();
        // A failed open does not drop the entry: it may be a folder or an unreadable file, and the
        // status by path decides that below.
        if (!entry.InfoRead) entry.Info = platform::QueryFileInfo(JoinPath(folder, entry.Name));
      }
    }
    if (entry.Info.Kind == platform::TFileKind::Missing || entry.Info.Kind == platform::TFileKind::Folder) continue;
    TFileField field;
    field.name = std::move(entry.Name);
    // Only the low 32 bits are kept, so 3221225472 bytes (3 GB) are stored as -1073741824.
    field.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.Info.Size));
    FormatListTime(platform::ToLocalTime(entry.Info.Times.Write), field.date, field.time);
    field.dirf = false;
    // The visitor may move from field, which is rebuilt for each entry. The source closes at the
    // end of this round, so its pointer must not be kept.
    if (!visit(field, file ? &*file : nullptr)) break;
  }
  return true;
}

std::vector<TFileField> ListFolder(std::u16string_view folder, std::u16string_view mask) {
  std::vector<TFileField> files;
  files.reserve(100);
  // The result is not passed on: a folder that cannot be listed gives an empty list.
  VisitFolderFiles(folder, mask, nullptr, [&](TFileField& field, TFileSource*) {
    if (files.size() == files.capacity()) files.reserve(files.size() + 100);
    files.push_back(std::move(field));
    return true;
  });
  files.shrink_to_fit();
  return files;
}

void ListFolderFiles(std::u16string_view folder, std::u16string_view mask) {
  // Clearing first frees the old entries before new ones are gathered, and leaves the list empty
  // if the listing throws.
  ClearFileList();
  FileList = ListFolder(folder, mask);
}

void ClearFileList() { FileList.clear(); }

TFileRead ReadFileUpTo(std::u16string_view path, std::size_t limit, std::string& text) {
  text.clear();
  try {
    TFileSource source(path);
    std::vector<std::uint8_t> chunk(1 << 16);
    for (;;) {
      const std::size_t got = source.ReadSome(chunk.data(), chunk.size());
      if (got == 0) return TFileRead::Whole;
      // text never grows past limit, so this subtraction cannot wrap.
      const std::size_t room = limit - text.size();
      text.append(reinterpret_cast<const char*>(chunk.data()), std::min(got, room));
      // Cut needs at least one byte beyond the limit. With a limit of 100, a file of 100 bytes
      // ends as Whole, and one of 101 as Cut with 100 bytes kept.
      if (got > room) return TFileRead::Cut;
    }
  } catch (...) {
    text.clear();
    return TFileRead::Failed;
  }
}

bool WriteFileAtomically(std::u16string_view path, std::string_view bytes) {
  try {
    TAtomicFileSink sink(path);
    sink.WriteAll(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // If anything throws before this completes the rename, the sink's destructor removes the
    // temporary file and an existing file keeps its content.
    sink.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

bool CopyFileKeepTimes(std::u16string_view source, std::u16string_view destination,
                       const platform::TFileTimes* times) {
  if (HasForbiddenChar(source) || HasForbiddenChar(destination)) return false;
  try {
    // The source is opened first, so a missing one fails before a temporary file is created.
    TFileSource in(source);
    TAtomicFileSink out(destination);
    std::vector<std::uint8_t> block(1 << 16);
    for (;;) {
      const std::size_t got = in.ReadSome(block.data(), block.size());
      if (got == 0) break;
      out.WriteAll(block.data(), got);
    }
    // The times go on the temporary file before it takes the real name.
    out.SetTimes(times ? *times : in.Times());
    out.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The backup extension replaces the path's own: "plan.x" gives "plan.BAK" for generation 0 or
// below and "plan.bk2" for 2.
Text BackupPath(std::u16string_view path, int generation) {
  return ChangeExtOf(path, generation <= 0 ? Text(u".BAK") : u".bk" + IntToText(generation));
}

bool RotateBackups(std::u16string_view path, int generations) {
  // Runs from the oldest generation down, so each rename moves into a name already vacated. With 3
  // generations, .bk1 replaces .bk2, then .BAK becomes .bk1, which leaves .BAK free. With 1 or
  // fewer nothing moves.
  for (int k = std::min(generations, kMaxBackupGenerations) - 1; k >= 1; --k) {
    const Text older = BackupPath(path, k - 1);
    // Gaps in the sequence are skipped. A failed rename stops the loop, so the newer backups stay
    // where they are.
    if (IsFile(older) && !platform::RenameReplacing(older, BackupPath(path, k))) return false;
  }
  return true;
}

}  // namespace veltrano
