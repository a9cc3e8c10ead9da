// Path, file and folder helpers. Paths are texts; the system's separators take them apart
// ("/" on POSIX, where a backslash is part of a name; "\" and "/" on Windows), and its
// preferred separator puts them together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano::platform {
struct TFileTimes;
}

namespace veltrano {

class TFileSource;

struct TFileField {
  Text name;
  std::int32_t size = 0;  // low 32 bits of the file size
  Text date;              // last write, local time, "YYYY/MM/DD"
  Text time;              // last write, local time, "hh:mm:ss"
  bool dirf = false;
};

// The process-wide folder listing filled by ListFolderFiles.
extern std::vector<TFileField> FileList;

Text FileNameOf(std::u16string_view path);
Text LowerExtOf(std::u16string_view path);  // throws std::invalid_argument for a forbidden character
Text ChangeExtOf(std::u16string_view path, std::u16string_view ext);
Text FolderOf(std::u16string_view path);     // everything up to and including the last separator
Text JoinPath(std::u16string_view folder, std::u16string_view name);
Text IncludeTrailingSeparator(std::u16string_view folder);
bool IsFile(std::u16string_view path);
bool IsFolder(std::u16string_view path);
bool MakeFolder(std::u16string_view path);
bool RemoveFile(std::u16string_view path);
bool RemoveFolder(std::u16string_view path);
// Whether a file name matches a mask as ListFolder matches them: "*", "?", any case.
bool NameMatchesMask(std::u16string_view mask, std::u16string_view name);
std::vector<TFileField> ListFolder(std::u16string_view folder, std::u16string_view mask);  // "*", "?", any case
// The files of ListFolder, handed to `visit` one by one in the folder's order (it may take
// the field over); `visit` answering false ends the walk. The files whose names `openFirst`
// accepts are opened for reading first, and `visit` gets the open file to read from: such a
// file is opened once in all, and where the folder's listing does not give its size and
// times (POSIX) they are taken from the open file. `visit` gets no file for the others, nor
// for one that cannot be opened as a regular file (its status is then read by its name).
// `found`, when given, learns how many names the mask took before the first visit (files
// that turn out to be folders or gone among them). False when the folder cannot be read.
bool VisitFolderFiles(std::u16string_view folder, std::u16string_view mask,
                      const std::function<bool(const Text&)>& openFirst,
                      const std::function<bool(TFileField&, TFileSource*)>& visit,
                      const std::function<void(std::size_t)>& found = nullptr);
void ListFolderFiles(std::u16string_view folder, std::u16string_view mask);
void ClearFileList();
// Copies the file with its access and write times. The copy is written beside the
// destination under a temporary name and renamed into place, so an existing
// destination survives a failed copy. Returns whether the copy was made.
// `times`, when given, are put on the copy in place of the source's (those it had before it
// was read, say).
bool CopyFileKeepTimes(std::u16string_view source, std::u16string_view destination,
                       const platform::TFileTimes* times = nullptr);
// Reads a small file into `text`, at most its first `limit` bytes: Whole when the file
// held no more, Cut when it held more (`text` has the first `limit`), Failed when it could
// not be opened or read (`text` empty). Never throws.
enum class TFileRead { Whole, Cut, Failed };
TFileRead ReadFileUpTo(std::u16string_view path, std::size_t limit, std::string& text);
// Writes `bytes` as the whole file: under a temporary name beside it, renamed into place
// once complete, so that the file is either as it was or the new one, and no temporary
// file remains. Returns whether the file was written. Never throws.
bool WriteFileAtomically(std::u16string_view path, std::string_view bytes);

// The backup generations of a file the way Jw_cad names its own: generation 0 is "NAME.BAK",
// 1 to 9 are "NAME.bk1" to "NAME.bk9".
constexpr int kMaxBackupGenerations = 10;
Text BackupPath(std::u16string_view path, int generation);
// Makes room for a new "NAME.BAK" of `path`, keeping `generations` in all: each backup moves
// one generation on (.BAK to .bk1, .bk1 to .bk2...), the one past the last is replaced. One
// generation moves nothing (the new .BAK replaces the old). False when a move failed.
bool RotateBackups(std::u16string_view path, int generations);

// The system's byte form of a path (on POSIX the bytes of the name, names that are not
// UTF-8 included; UTF-8 on Windows), and back.
std::string NativePath(std::u16string_view path);
Text PathFromNative(const std::string& native);

}  // namespace veltrano
