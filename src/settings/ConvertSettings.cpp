/*
 * Loads and saves the window state and conversion settings as a text file of 293 lines, where a
 * value is known by its line number alone, plus a small key=value options file in the same folder.
 * Loading sets defaults, reads a bounded number of bytes, passes the lines through ApplyLine and
 * then reads the options. Saving builds the lines in the same order in SettingsFileBytes, replaces
 * the settings file and then writes the options. The line enum, ApplyLine and SettingsFileBytes
 * must therefore change together. A flag telling whether the reading was complete decides what
 * becomes of lines that were not found.
 */
#include "settings/ConvertSettings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano {

// Gives both name lists their full length, so that they can be indexed right after a reset.
void ResetConversionSettings(TConvertSettings& settings) {
  settings.GroupNames.assign(kGroupCount, Text());
  settings.LayerNames.assign(kLayerCount, Text());
  settings.SxfColorNamesOn = 0;
  settings.SxfColorNamePrefix.clear();
  settings.SxfLineTypeNamesOn = 0;
  settings.SxfLineTypeNamePrefix.clear();
  settings.UseUnicode = false;
  settings.BackupGenerations = kDefaultBackupGenerations;
}

// Swapping with an empty temporary gives the memory back, which clear() need not do. The lists
// have size 0 afterwards; saving again before they are refilled writes empty names.
void ReleaseConversionSettings(TConvertSettings& settings) {
  std::vector<Text>().swap(settings.GroupNames);
  std::vector<Text>().swap(settings.LayerNames);
}

namespace {

// Line numbers (1-based) of the settings file.
enum : int {
  // These numbers are the file format. A new entry anywhere but at the end moves the lines after
  // it, and files already saved would be read into the wrong fields.
  kLineLeft = 1,
  kLineTop,
  kLineWidth,
  kLineHeight,
  kLinePanelWidth,
  kLinePreFolder,
  kLineDestFolder,
  kLineFilterIndex,
  kLineFirstColumn,  // 9..14
  kLineDialogLeft = kLineFirstColumn + kListColumnCount,
  kLineDialogTop,
  kLineFirstGroup,  // 17..32
  kLineFirstLayer = kLineFirstGroup + kGroupCount,  // 33..288
  kLineSxfColorOn = kLineFirstLayer + kLayerCount,  // 289
  kLineSxfColorPrefix,
  kLineSxfLineTypeOn,
  kLineSxfLineTypePrefix,
  kLineUseUnicode,  // 293
};
// Fails the build when the enum and the line count used by the reader drift apart.
static_assert(kLineUseUnicode == kSettingsFileLines);

// A hand-edited file may be UTF-8 or the Japanese Windows code page; only the
// Unicode flag line can tell ("１", "○", "真"...), the other lines are ASCII.
Text DecodeLine(const std::uint8_t* p, std::size_t n) {
  const std::string_view bytes(reinterpret_cast<const char*>(p), n);
  // Plain ASCII is valid UTF-8 and takes the first way; a line with even one invalid sequence is
  // read whole in the code page.
  return FirstInvalidUtf8(bytes) == std::string_view::npos ? FromUtf8(bytes) : AnsiBytesToText(p, n);
}

void ApplyLine(int line, const Text& value, TWindowState& w, TConvertSettings& s) {
  auto name = [&](std::vector<Text>& list, int count, int index) {
    // The list may be empty, as after ReleaseConversionSettings; it gets its full length before
    // the first index into it.
    if (list.size() < static_cast<std::size_t>(count)) list.resize(count);
    list[index] = Utf8HexToText(value);
  };
  if (line >= kLineFirstColumn && line < kLineFirstColumn + kListColumnCount) {
    w.ColumnWidths[line - kLineFirstColumn] = TextToInt(value);
  } else if (line >= kLineFirstGroup && line < kLineFirstGroup + kGroupCount) {
    name(s.GroupNames, kGroupCount, line - kLineFirstGroup);
  } else if (line >= kLineFirstLayer && line < kLineFirstLayer + kLayerCount) {
    name(s.LayerNames, kLayerCount, line - kLineFirstLayer);
  } else {
    switch (line) {
      case kLineLeft: w.Left = TextToInt(value); break;
      case kLineTop: w.Top = TextToInt(value); break;
      case kLineWidth: w.Width = TextToInt(value); break;
      case kLineHeight: w.Height = TextToInt(value); break;
      case kLinePanelWidth: w.PanelWidth = TextToInt(value); break;
      case kLinePreFolder: w.preFolder = Utf8HexToText(value); break;
      case kLineDestFolder: w.DestFolder = Utf8HexToText(value); break;
      case kLineFilterIndex: w.FilterIndex = TextToInt(value); break;
      case kLineDialogLeft: w.DialogLeft = TextToInt(value); break;
      case kLineDialogTop: w.DialogTop = TextToInt(value); break;
      case kLineSxfColorOn: s.SxfColorNamesOn = TextToInt(value); break;
      case kLineSxfColorPrefix: s.SxfColorNamePrefix = Utf8HexToText(value); break;
      case kLineSxfLineTypeOn: s.SxfLineTypeNamesOn = TextToInt(value); break;
      case kLineSxfLineTypePrefix: s.SxfLineTypeNamePrefix = Utf8HexToText(value); break;
      case kLineUseUnicode: s.UseUnicode = TextToBool(value); break;
      default: break;
    }
  }
}

// The options file: a few short lines; anything larger is no such file.
constexpr std::size_t kOptionsReadLimit = 65536;

void ReadConvertOptions(std::u16string_view settingsPath, TConvertSettings& settings) {
  const Text path = ConvertOptionsPathFor(settingsPath);
  if (!IsFile(path)) return;
  try {
    TFileSource file(path);
    std::string text;
    std::uint8_t buf[4096];
    // The limit is tested before each read, so the text can pass it by less than one buffer. It is
    // applied after the loop: a read that throws midway changes no setting.
    for (std::size_t n; text.size() < kOptionsReadLimit && (n = file.ReadSome(buf, sizeof buf)) > 0;)
      text.append(reinterpret_cast<const char*>(buf), n);
    ApplyConvertOptionsText(text, settings);
  } catch (...) {
    // Unreadable options: the defaults stand.
  }
}

// Written only when it says something: a settings folder that never had the file gets none
// for the defaults.
bool WriteConvertOptions(std::u16string_view settingsPath, const TConvertSettings& settings) {
  const Text path = ConvertOptionsPathFor(settingsPath);
  // Once the file exists the default is written too, or an earlier, different number would stay in
  // force at the next load.
  if (settings.BackupGenerations == kDefaultBackupGenerations && !IsFile(path)) return true;
  return WriteFileAtomically(path, ConvertOptionsText(settings));
}

}  // namespace

Text ConvertOptionsPathFor(std::u16string_view settingsPath) {
  return JoinPath(FolderOf(settingsPath), u"veltrano-convert.ini");
}

std::string ConvertOptionsText(const TConvertSettings& settings) {
  return "BackupGenerations=" + std::to_string(settings.BackupGenerations) + "\r\n";
}

// Lines with another key or no '=' are skipped, and the key must match exactly, case and spaces
// included. When the key comes twice, the last valid value wins.
void ApplyConvertOptionsText(const std::string& text, TConvertSettings& settings) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // For a last line without '\n' this goes one past the size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || line.substr(0, eq) != "BackupGenerations") continue;
    const std::string value = line.substr(eq + 1);
    int n = 0;
    const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value has to be a number in range: "5x" fails the ptr test, " 5" and an
    // overflowing number fail in from_chars, and the setting keeps what it had.
    if (error == std::errc() && ptr == value.data() + value.size() && n >= 1 && n <= kMaxBackupGenerations)
      settings.BackupGenerations = n;
  }
}

// `complete` says that `bytes` reach the end of the file or of its last used line. If so, missing
// lines are applied as empty text; if not, they leave their fields as the caller set them.
void ApplySettingsFileBytes(const TBytes& bytes, bool complete, TWindowState& window, TConvertSettings& settings) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  // An editor may have put a byte-order mark in front of the first line.
  if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
  int line = 1;
  for (; line <= kSettingsFileLines && p < end; ++line) {
    const std::uint8_t* lf = p;
    while (lf < end && *lf != '\n') ++lf;
    // Half a number is still a number: "1234" cut after "12" would be taken as 12, so an
    // unfinished line is dropped.
    if (lf == end && !complete) return;  // the rest of this line was never obtained
    const std::uint8_t* stop = lf;
    // The test against p keeps an empty line from looking at the byte before it.
    if (stop > p && stop[-1] == '\r') --stop;
    ApplyLine(line, DecodeLine(p, static_cast<std::size_t>(stop - p)), window, settings);
    p = lf == end ? end : lf + 1;
  }
  if (!complete) return;
  for (; line <= kSettingsFileLines; ++line) ApplyLine(line, Text(), window, settings);
}

TSettingsLoad LoadSettingsFile(std::u16string_view path, TWindowState& window, TConvertSettings& settings) {
  // Both are reset before anything can fail, so the caller never keeps values from an earlier
  // load. With no settings file the options file is not read either.
  window = TWindowState();
  ResetConversionSettings(settings);
  if (!IsFile(path)) return TSettingsLoad::NoFile;

  TBytes bytes;
  bool complete = false;
  try {
    TFileSource source(path);
    // Read only as far as the 293rd line end, and never past the size limit.
    int lineEnds = 0;
    std::uint8_t chunk[1 << 16];
    for (;;) {
      // A read never asks for more than is left, so bytes.size() cannot pass the limit and this
      // subtraction cannot wrap.
      const std::size_t room = kSettingsFileReadLimit - bytes.size();
      // `complete` stays false here, so a file cut by the limit is reported as ReadFailed with its
      // whole lines applied.
      if (room == 0) break;  // limit reached: what follows is not read
      const std::size_t got = source.ReadSome(chunk, std::min(sizeof chunk, room));
      if (got == 0) {
        complete = true;
        break;
      }
      std::size_t take = got;
      for (std::size_t i = 0; i < got; ++i) {
        // Counts across chunks, since a line may lie in two of them. At the last used line end the
        // rest of the chunk is cut off, and the file counts as complete whatever follows.
        if (chunk[i] == '\n' && ++lineEnds == kSettingsFileLines) {
          take = i + 1;
          break;
        }
      }
      bytes.insert(bytes.end(), chunk, chunk + take);
      if (lineEnds == kSettingsFileLines) {
        complete = true;
        break;
      }
    }
  } catch (...) {
    complete = false;  // keep what was obtained before the failure
  }
  try {
    ApplySettingsFileBytes(bytes, complete, window, settings);
  } catch (...) {
    return TSettingsLoad::ReadFailed;
  }
  // Also reached after a partial read: the options are a file of their own and may still be
  // readable.
  ReadConvertOptions(path, settings);
  return complete ? TSettingsLoad::Read : TSettingsLoad::ReadFailed;
}

// The lines carry no numbers, so the order of these calls is what ApplyLine relies on: 8 + 6 + 2 +
// 16 + 256 + 5 = 293.
TBytes SettingsFileBytes(const TWindowState& w, const TConvertSettings& s) {
  TBytes out;
  auto line = [&](const Text& value) {
    const std::string utf8 = ToUtf8(value);
    out.insert(out.end(), utf8.begin(), utf8.end());
    out.push_back('\r');
    out.push_back('\n');
  };
  auto number = [&](std::int32_t v) { line(IntToText(v)); };
  auto text = [&](std::u16string_view v) { line(TextToUtf8Hex(v)); };
  // An index past the end of a short list still writes an empty line, which keeps the lines after
  // it at their numbers.
  auto name = [&](const std::vector<Text>& list, int index) {
    text(static_cast<std::size_t>(index) < list.size() ? std::u16string_view(list[index]) : std::u16string_view());
  };

  number(w.Left);
  number(w.Top);
  number(w.Width);
  number(w.Height);
  number(w.PanelWidth);
  text(w.preFolder);
  text(w.DestFolder);
  number(w.FilterIndex);
  for (const std::int32_t width : w.ColumnWidths) number(width);
  number(w.DialogLeft);
  number(w.DialogTop);
  for (int g = 0; g < kGroupCount; ++g) name(s.GroupNames, g);
  for (int i = 0; i < kLayerCount; ++i) name(s.LayerNames, i);
  number(s.SxfColorNamesOn);
  text(s.SxfColorNamePrefix);
  number(s.SxfLineTypeNamesOn);
  text(s.SxfLineTypeNamePrefix);
  line(BoolToText(s.UseUnicode));
  return out;
}

bool WriteSettingsFile(std::u16string_view path, const TWindowState& window, const TConvertSettings& settings) {
  try {
    const TBytes bytes = SettingsFileBytes(window, settings);
    // A first save into a fresh configuration folder has to make the folder.
    const Text folder = FolderOf(path);
    if (!folder.empty() && !IsFolder(folder)) {
      // The error is not looked at; the write that follows decides the result.
      std::error_code ec;
      std::filesystem::create_directories(platform::FsPath(folder), ec);
    }
    // The old file stays in place until the new one is complete on disk.
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      return false;
  } catch (...) {
    return false;
  }
  // Comes last, so a false from here can mean that the settings file was already replaced and the
  // options were not.
  return WriteConvertOptions(path, settings);
}

bool SaveSettingsFile(std::u16string_view path, const TWindowState& window, TConvertSettings& settings) {
  // The names are released whether or not the write worked, so a caller that wants to try again
  // has to fill them first.
  const bool written = WriteSettingsFile(path, window, settings);
  ReleaseConversionSettings(settings);
  return written;
}

}  // namespace veltrano
