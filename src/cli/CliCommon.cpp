/*
 * Holds what the commands share: texts in the run's language, path arguments, the gathering of
 * files, and the checks on settings files and drawings. Strings are UTF-8 at the command line and
 * UTF-16 inside, and ArgPath is where a path argument crosses over and is refused if malformed.
 * Failures are thrown as TCliError with a finished message, so the helpers return only usable
 * results. The language is one global value that Say and the functions built on it read, so it has
 * to be set before the first message is made.
 */
#include "cli/CliCommon.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "app/DrawingNames.h"
#include "app/FileListing.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "settings/AppPaths.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::cli {

namespace {
// English holds until SetCliLanguage is called. The variable has no locking, so it should be set
// before any other thread makes texts.
TLanguage gLanguage = TLanguage::English;

std::vector<Text> ToTexts(std::initializer_list<std::string> args) {
  std::vector<Text> texts;
  for (const std::string& a : args) texts.push_back(FromUtf8(a));
  return texts;
}
}  // namespace

TLanguage CliLanguage() { return gLanguage; }
void SetCliLanguage(TLanguage language) { gLanguage = language; }

namespace {
std::string Fill(std::u16string_view pattern, std::initializer_list<std::string> args) {
  return ToUtf8(FillProgramText(pattern, ToTexts(args)));
}
// The count takes placeholder {1} and pushes the other arguments up by one: a count of 3 with the
// argument "a" fills {1} with 3 and {2} with a.
std::string FillCount(std::u16string_view pattern, long long count, std::initializer_list<std::string> args) {
  std::vector<Text> texts{FromUtf8(std::to_string(count))};
  for (Text& t : ToTexts(args)) texts.push_back(std::move(t));
  return ToUtf8(FillProgramText(pattern, texts));
}
}  // namespace

std::string Say(TTextId id, std::initializer_list<std::string> args) {
  return Fill(ProgramTextTemplate(id, gLanguage), args);
}
std::string SayCount(TTextId id, long long count, std::initializer_list<std::string> args) {
  return FillCount(ProgramTextTemplate(id, gLanguage, count == 1), count, args);
}
std::string Say(TCliTextId id, std::initializer_list<std::string> args) {
  return Fill(CliTextTemplate(id, gLanguage), args);
}
std::string SayCount(TCliTextId id, long long count, std::initializer_list<std::string> args) {
  return FillCount(CliTextTemplate(id, gLanguage, count == 1), count, args);
}

std::string U8(std::u16string_view text) { return ToUtf8(text); }

// Makes control characters visible, so that a name read from a drawing cannot break the line or
// steer the terminal it is printed on.
Text Escaped(std::u16string_view text) {
  Text out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    // Passes everything except 0x00 to 0x1F and 0x7F to 0x9F, the two ranges of control
    // characters.
    if (c >= 0x20 && (c < 0x7F || c > 0x9F)) {
      out += c;
      continue;
    }
    switch (c) {
      case u'\t': out += u"\\t"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      default: {
        constexpr char16_t kDigits[] = u"0123456789abcdef";
        out += u"\\x";
        // Two digits are enough, since no value above 0x9F gets here. 0x1B gives 1 and then b,
        // written as \x1b.
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
      }
    }
  }
  return out;
}

std::string Quoted(std::u16string_view text) {
  std::string quoted = "\"";
  quoted += ToUtf8(Escaped(text));
  quoted += '"';
  return quoted;
}

// An empty new name is shown as a phrase, because a bare pair of quotes would be easy to overlook.
std::string QuotedNewName(std::u16string_view text) { return text.empty() ? Say(TTextId::NameErased) : Quoted(text); }

Text ArgPath(const std::string& arg) {
  if (arg.empty()) throw TCliError(Say(TCliTextId::CliEmptyPath));
  const Text path = FromUtf8(arg);
  // Bytes that are not UTF-8 do not survive the way to UTF-16 and back, so a difference exposes
  // them. The message uses the converted form, which is printable where the original bytes are
  // not.
  if (ToUtf8(path) != arg) throw TCliError(Say(TCliTextId::CliPathNotUtf8, {ToUtf8(path)}));
  return path;
}

std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& args) {
  std::vector<std::string> expanded;
  for (const std::string& arg : args) {
    const Text given = FromUtf8(arg);
    const std::vector<Text> files = platform::ExpandFileArgument(given);
    // An argument left as it was keeps its bytes, so that ArgPath can still refuse what is not UTF-8.
    if (files.size() == 1 && files.front() == given) {
      expanded.push_back(arg);
      continue;
    }
    for (const Text& file : files) expanded.push_back(ToUtf8(file));
  }
  return expanded;
}

// An empty folder means the current one. Throws unless a file can really be created there, so a
// command can stop before it has done any work.
void RequireWritableFolder(const Text& folder) {
  const Text where = folder.empty() ? Text(u".") : folder;
  if (!IsFolder(where)) throw TCliError(Say(TCliTextId::CliFolderNotWritable, {U8(where)}));
  // Creating a file is the only test that holds on every system and file system.
  const Text probe = JoinPath(where, u".veltrano-probe-" + FromUtf8(std::to_string(platform::CurrentProcessId())));
  bool made = false;
  {
    std::ofstream out(platform::FsPath(probe), std::ios::binary);
    made = static_cast<bool>(out);
  }
  std::error_code ignored;
  // A failed removal is not reported: the folder has already proved writable, and that is all this
  // function answers.
  if (made) std::filesystem::remove(platform::FsPath(probe), ignored);
  if (!made) throw TCliError(Say(TCliTextId::CliFolderNotWritable, {U8(where)}));
}

void AddFileOptions(CLI::App& cmd, TFileArgs& args) {
  cmd.add_flag("-r,--recursive", args.Recursive, "Take the subfolders of a folder given too (links to folders are not followed)");
  // Each --include takes exactly one mask, so the words after it are still read as FILE arguments,
  // and take_all keeps the masks of all repetitions. --exclude is set up the same way.
  cmd.add_option("--include", args.Include, "Of a folder's files, take only those whose name matches GLOB (* and ?, any case; repeatable)")
      ->type_name("GLOB")
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
  cmd.add_option("--exclude", args.Exclude, "Of a folder's files, leave out those whose name matches GLOB (repeatable)")
      ->type_name("GLOB")
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
  cmd.add_option("--files-from", args.FilesFrom, "Read the files and folders to work on from FILE, one a line ('-': standard input)")
      ->type_name("FILE");
  cmd.add_flag("-0,--null", args.NulSeparated, "The names of --files-from end with NUL (find -print0)");
}

namespace {
// The extension in lower case; empty for a name LowerExtOf refuses.
Text LowerExtOrNone(const Text& name) {
  // Turns the exception into an empty extension, which matches none of the lists it is compared
  // with, so one odd file name does not end the whole run.
  try {
    return LowerExtOf(name);
  } catch (const std::exception&) {
    return {};
  }
}
}  // namespace

bool HasConvertedExtension(const Text& name) {
  const Text ext = LowerExtOrNone(name);
  return ext == u".jww" || ext == u".jwc";
}

namespace {
// The names of --files-from: one a line (a CR before the line end dropped), or each ending with NUL.
std::vector<std::string> ReadFileList(const std::string& list, bool nul) {
  std::string bytes;
  if (list == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    const Text path = ArgPath(list);
    std::ifstream in(platform::FsPath(path), std::ios::binary);
    // On some systems a folder can be opened as a stream and fails only when read, hence the
    // separate folder test.
    if (!in || IsFolder(path)) throw TCliError(Say(TCliTextId::CliFileListUnreadable, {list}));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw TCliError(Say(TCliTextId::CliFileListUnreadable, {list}));
  }
  std::vector<std::string> names;
  const char end = nul ? '\0' : '\n';
  // For "a\r\nb" the first pass finds the end at 2, drops the CR and keeps "a". The second starts
  // at 3, finds no further end, takes "b" up to the size 4 and leaves start at 5, which ends the
  // loop.
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t stop = bytes.find(end, start);
    // The last name counts even without a terminator.
    if (stop == std::string::npos) stop = bytes.size();
    std::string name = bytes.substr(start, stop - start);
    // In NUL mode a trailing CR stays, since there it belongs to the name.
    if (!nul && !name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(std::move(name));
    start = stop + 1;
  }
  return names;
}

// Without --include every name is let in; with it, one matching mask is enough. --exclude is
// applied after that and wins: "*.jww" included and "a*" excluded drops a1.jww.
bool PassesMasks(const TFileArgs& args, const Text& name) {
  const auto matches = [&](const std::string& mask) { return NameMatchesMask(FromUtf8(mask), name); };
  if (!args.Include.empty() && std::none_of(args.Include.begin(), args.Include.end(), matches)) return false;
  return std::none_of(args.Exclude.begin(), args.Exclude.end(), matches);
}

// A folder's files, then its subfolders' (with -r), each level in name order.
void GatherFolder(const TFileArgs& args, const std::function<bool(const Text&)>& wanted, const Text& root,
                  const Text& folder, const Text& sub, std::vector<TGatheredFile>& out) {
  std::vector<platform::TFolderEntry> entries;
  if (!platform::ListFolderEntries(folder, nullptr, entries))
    throw TCliError(Say(TCliTextId::CliFolderMissing, {U8(folder)}));
  // Compares without regard to case first and by the exact name on a tie, so "A.jww" comes before
  // "a.jww" on every run, whatever order the system lists them in.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const Text ua = TextToUpper(a.Name), ub = TextToUpper(b.Name);
    return ua != ub ? ua < ub : a.Name < b.Name;
  });
  std::vector<Text> subfolders;
  for (const platform::TFolderEntry& entry : entries) {
    const Text path = JoinPath(folder, entry.Name);
    if (entry.Info.Kind == platform::TFileKind::Folder) {
      // Following links could lead back to a folder above and make the recursion endless.
      if (args.Recursive && !platform::IsLink(path)) subfolders.push_back(entry.Name);
      continue;
    }
    // The masks are tested on files only, after folders have been dealt with, so --exclude does
    // not keep a subfolder from being searched.
    if (entry.Info.Kind != platform::TFileKind::File || !wanted(entry.Name) || !PassesMasks(args, entry.Name)) continue;
    // `sub` is the path below the root, such as "x/y", and is empty for files directly in it. The
    // root is recorded only with -r.
    out.push_back({path, sub, args.Recursive ? root : Text(), true});
  }
  for (const Text& name : subfolders)
    GatherFolder(args, wanted, root, JoinPath(folder, name), sub.empty() ? name : sub + u"/" + name, out);
}
}  // namespace

bool HasJwListExtension(const Text& name) { return NameMatchesMask(FileFilterMask(1), name); }

// Returns the files in the order given, those of --files-from last. `wanted` and the masks apply
// only to what is found inside folders; a file named directly is taken whatever its name. With
// keepMissing a path that does not exist is passed on for the caller to deal with. A path given
// twice appears twice.
std::vector<TGatheredFile> GatherFiles(const TFileArgs& args, const std::function<bool(const Text&)>& wanted,
                                       bool keepMissing) {
  std::vector<std::string> paths = ExpandFileArguments(args.Paths);
  if (!args.FilesFrom.empty()) {
    std::vector<std::string> listed = ReadFileList(args.FilesFrom, args.NulSeparated);
    paths.insert(paths.end(), listed.begin(), listed.end());
  }
  // Only a run without any argument fails here; a folder with nothing suitable in it simply adds
  // no files.
  if (paths.empty()) throw TCliError(Say(TCliTextId::CliNoFilesGiven));
  std::vector<TGatheredFile> files;
  for (const std::string& arg : paths) {
    const Text path = ArgPath(arg);
    if (IsFolder(path))
      GatherFolder(args, wanted, path, path, Text(), files);
    else if (IsFile(path) || keepMissing)
      files.push_back({path, Text(), Text(), false});
    else
      throw TCliError(Say(TCliTextId::CliDoesNotExist, {Say(TCliTextId::CliWhatFile), arg}));
  }
  return files;
}

void RequireFile(const Text& path, TCliTextId what) {
  // Tested first, so that a folder gets its own message and not the one for a path that does not
  // exist.
  if (IsFolder(path)) throw TCliError(Say(TCliTextId::CliIsFolderNotFile, {Say(what), U8(path)}));
  if (!IsFile(path)) throw TCliError(Say(TCliTextId::CliDoesNotExist, {Say(what), U8(path)}));
}

Text DefaultSettingsPath() { return SettingsPath(); }

// Checks the path before loading, so each cause gets its own message. With mustExist false a
// missing file is handed to LoadSettingsFile, and only its ReadFailed result is treated as an
// error.
void LoadSettingsOrThrow(const Text& path, bool mustExist, TWindowState& window, TConvertSettings& settings) {
  if (path.empty()) throw TCliError(Say(TCliTextId::CliNoSettingsLocation));
  if (IsFolder(path)) throw TCliError(Say(TCliTextId::CliSettingsIsFolder, {U8(path)}));
  if (mustExist && !IsFile(path)) throw TCliError(Say(TCliTextId::CliDoesNotExist, {Say(TCliTextId::CliWhatSettingsFile), U8(path)}));
  if (LoadSettingsFile(path, window, settings) == TSettingsLoad::ReadFailed)
    throw TCliError(Say(TCliTextId::CliSettingsUnreadable, {U8(path)}));
}

// The content alone decides, so a drawing with a foreign extension is still recognised. Every
// other kind becomes None.
TDrawingKind ProbeDrawing(const Text& path) {
  switch (IdentifyJwFile(path, TIdentifyBy::Content)) {
    case TJwFileKind::Jww: return TDrawingKind::Jww;
    case TJwFileKind::Jwc: return TDrawingKind::Jwc;
    default: return TDrawingKind::None;
  }
}

bool HasDrawingExtension(const Text& path) {
  const Text ext = LowerExtOrNone(path);
  return ext == u".jww" || ext == u".jwc" || ext == u".jws" || ext == u".jwk" || ext == u".bak" || ext == u".jw$";
}

// Returns text to append to a finished sentence. Without a message there is nothing to append,
// even if a detail is present.
std::string ErrorSuffix(const std::string& message, const std::string& detail) {
  if (message.empty()) return {};
  // The short message is the format's own error name, the same in every language; the
  // detail (where in the file) is English only, so a Japanese run leaves it out.
  const bool withDetail = !detail.empty() && CliLanguage() == TLanguage::English;
  return Say(TTextId::Detail, {message + (withDetail ? Say(TCliTextId::CliListSeparator) + detail : "")});
}

// `exitCode` is used when the file exists but is no drawing or cannot be read. A missing file or a
// folder is refused by RequireFile, which does not receive it.
TConvertSettings ReadDrawingNames(const Text& path, int exitCode) {
  RequireFile(path, TCliTextId::CliWhatDrawing);
  TConvertSettings names;
  switch (ProbeDrawing(path)) {
    case TDrawingKind::Jww: {
      auto jww = std::make_unique<TJwwData>();
      jww->BindImageExp = false;
      jww->BindImageExr = false;
      // The names live in the header section; nothing else of the drawing is needed.
      if (!jww->FileHeaderIn(path) || jww->EntLgrp.size() < 16 || jww->EntLay.size() < 256)
        throw TCliError(Say(TCliTextId::CliDrawingUnreadable, {U8(path)}) + ErrorSuffix(jww->LastError(), jww->LastErrorDetail()),
                        exitCode);
      return NamesOfDrawing(*jww);
    }
    case TDrawingKind::Jwc: {
      auto jwc = std::make_unique<TJwcData>();
      // The names of a JWC drawing come last in the file: it is read whole.
      if (!jwc->FileIn(path) || jwc->EntLgrp.size() < 16 || jwc->EntLay.size() < 256)
        throw TCliError(Say(TCliTextId::CliDrawingUnreadable, {U8(path)}) + ErrorSuffix(jwc->LastError(), jwc->LastErrorDetail()),
                        exitCode);
      return NamesOfDrawing(*jwc);
    }
    case TDrawingKind::None:
      break;
  }
  throw TCliError(Say(TCliTextId::CliNotADrawing, {U8(path)}), exitCode);
}

std::string NamesFileFault(const std::string& path, const TNamesCsvError& error) {
  return Say(TCliTextId::CliNamesFileFault, {path, error.Describe(CliLanguage())});
}

namespace {
// The first line of `head` that is neither empty nor a "#" description line, lower case,
// without spaces, quotes and a byte-order mark: the header of a CSV file.
std::string CsvHeaderOf(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    std::string line;
    for (char c : head.substr(0, end)) {
      // Dropping these characters lets differently written headers compare equal: "Group", "Layer"
      // , "Name" with a CR at the end becomes group,layer,name.
      if (c == ' ' || c == '\t' || c == '\r' || c == '"') continue;
      line += AsciiToLower(c);
    }
    if (!line.empty() && line.front() != '#') return line;
    // The last line had no line end and was blank or a description, so there is no header to find.
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return {};
}
}  // namespace

// Sorts out what a file given as settings really is. Drawings are recognised first, by extension
// or by content, then binary or oversized files, then the two CSV kinds by their header. Any other
// text passes as Settings, an empty file included.
TSettingsFileLook LookOfSettingsFile(const Text& path) {
  if (HasDrawingExtension(path) || ProbeDrawing(path) != TDrawingKind::None) return TSettingsFileLook::Drawing;
  std::ifstream in(platform::FsPath(path), std::ios::binary);
  if (!in) return TSettingsFileLook::Unknown;
  std::vector<char> buffer(1 << 16);
  std::string head;
  std::size_t total = 0;
  // The whole file is read, in blocks of 65536 bytes, because a NUL may stand anywhere in it. The
  // header is looked for in the first block only.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (total == 0) head.assign(buffer.data(), got);
    total += got;
    // Checked after each block, so reading stops soon after the limit is passed, however large the
    // file is.
    if (total > kSettingsFileReadLimit) return TSettingsFileLook::Unknown;
    // A NUL byte marks the file as something other than plain text. The search covers only the
    // bytes just read, as the rest of the buffer may hold the previous block.
    if (std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\0') !=
        buffer.begin() + static_cast<std::ptrdiff_t>(got))
      return TSettingsFileLook::Unknown;
  }
  const std::string header = CsvHeaderOf(head);
  if (header == "group,layer,name") return TSettingsFileLook::NamesCsv;
  if (header == "scope,from,to") return TSettingsFileLook::RulesCsv;
  return TSettingsFileLook::Settings;
}

void RequireSettingsFileLook(const Text& path) {
  // A missing path is no error here; whether the file must exist is for LoadSettingsOrThrow to
  // decide.
  if (!IsFile(path)) return;
  switch (LookOfSettingsFile(path)) {
    case TSettingsFileLook::Settings: return;
    case TSettingsFileLook::Drawing: throw TCliError(Say(TCliTextId::CliSettingsIsDrawing, {U8(path)}));
    case TSettingsFileLook::NamesCsv: throw TCliError(Say(TCliTextId::CliSettingsIsNamesCsv, {U8(path)}));
    case TSettingsFileLook::RulesCsv: throw TCliError(Say(TCliTextId::CliSettingsIsRulesCsv, {U8(path)}));
    case TSettingsFileLook::Unknown: break;
  }
  throw TCliError(Say(TCliTextId::CliSettingsIsUnknown, {U8(path)}));
}

// Stops a run that has no source of names, or whose names would erase every name in the drawings.
// It needs the settings and plan in their final state, after the name sources have been applied.
void RequireSomeNames(const TConvertSettings& settings, const TNamePlan& plan, const TNameSourceArgs& args,
                      const Text& settingsPath, bool settingsFound, const std::string& options) {
  if (!plan.UseNames) return;  // rules alone rename the drawings' own names in place
  const bool namesGiven = !args.Set.empty() || !args.Names.empty() || !args.NamesFrom.empty();
  // The settings file matters only when no set, names file or drawing supplies the names.
  if (!namesGiven && !settingsFound) throw TCliError(Say(TCliTextId::CliNoSettingsFile, {U8(settingsPath), options}));
  // With --keep-empty an empty name keeps the drawing's own: nothing is erased.
  if (!ErasesEveryName(settings, plan)) return;
  // Names the source to blame, in the order set, names file, drawing, and the settings file when
  // none of these was given.
  std::string source;
  if (!args.Set.empty())
    source = Say(TCliTextId::CliWhatAndName, {Say(TCliTextId::CliWhatSet), args.Set});
  else if (!args.Names.empty())
    source = Say(TCliTextId::CliWhatAndName, {Say(TCliTextId::CliWhatNamesFile), args.Names});
  else if (!args.NamesFrom.empty())
    source = Say(TCliTextId::CliWhatAndName, {Say(TCliTextId::CliWhatDrawing), args.NamesFrom});
  else
    source = Say(TCliTextId::CliWhatAndName, {Say(TCliTextId::CliWhatSettingsFile), U8(settingsPath)});
  throw TCliError(Say(TCliTextId::CliNamesNothing, {source, options}));
}

// Control characters take no column.
int DisplayWidth(std::u16string_view text) { return HalfWidthLength(StripControlChars(text)); }

}  // namespace veltrano::cli
