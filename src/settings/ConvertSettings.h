// The conversion settings (the names a conversion writes into each drawing) and the
// settings file that keeps them, together with the main window's state, between runs.
//
// The settings file is 293 lines of text, one value per line, CR LF line ends; the
// line number alone gives the meaning:
//   1-5     main window left, top, width, height; folder-tree panel width (integers)
//   6, 7    reference folder, destination folder (UTF-8 hex)
//   8       file-type filter index (integer)
//   9-14    widths of the file list's six columns (integers)
//   15, 16  settings dialog left, top (integers)
//   17-32   GroupNames 0..15 (UTF-8 hex)
//   33-288  LayerNames 0..255 (UTF-8 hex)
//   289-292 SxfColorNamesOn (integer), SxfColorNamePrefix (hex),
//           SxfLineTypeNamesOn (integer), SxfLineTypeNamePrefix (hex)
//   293     UseUnicode ("1" or "0"; read with TextToBool)
// Options beyond these lines live in "veltrano-convert.ini" beside it (key=value lines), so
// that the file keeps its layout and older files stay readable; a missing key is its default:
//   BackupGenerations  the backups kept of a replaced drawing (1 to 10; .BAK, .bk1...)
// Texts are stored as upper-case hexadecimal of their UTF-8 bytes, so any name survives
// whatever the code page. No header include here pulls in a window framework: the model
// is shared by the desktop program, the command-line tool and the batch conversion.
#pragma once

#include <array>
#include <string>
#include <cstdint>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano {

constexpr int kGroupCount = 16;
constexpr int kLayerCount = 256;  // layer l of group g is entry g * 16 + l
constexpr int kSettingsFileLines = 293;
constexpr int kListColumnCount = 6;

// Reading stops after this many bytes, so a runaway file (a huge line, a device) cannot
// take the memory. Far above any real file: 293 lines of names a few hundred characters long.
constexpr std::size_t kSettingsFileReadLimit = 8u << 20;

constexpr int kDefaultBackupGenerations = 3;

// The names and options a conversion applies.
struct TConvertSettings {
  std::vector<Text> GroupNames = std::vector<Text>(kGroupCount);
  std::vector<Text> LayerNames = std::vector<Text>(kLayerCount);
  std::int32_t SxfColorNamesOn = 0;  // 0 off, anything else on
  Text SxfColorNamePrefix;
  std::int32_t SxfLineTypeNamesOn = 0;  // 0 off, anything else on
  Text SxfLineTypeNamePrefix;
  bool UseUnicode = false;
  // How many backups a replaced destination file keeps: .BAK, then .bk1 to .bk9.
  int BackupGenerations = kDefaultBackupGenerations;

  bool operator==(const TConvertSettings&) const = default;
};

// 16 and 256 empty names, both SXF flags 0, empty prefixes, Unicode off.
void ResetConversionSettings(TConvertSettings& settings);
// Drops the two name lists (at shutdown, after saving).
void ReleaseConversionSettings(TConvertSettings& settings);

// The main window's state as the settings file carries it. The desktop program fills it
// from its windows before saving and applies it after loading; other front ends keep it
// as read and write it back unchanged. Members start at the values used before a file is read.
struct TWindowState {
  std::int32_t Left = 64;
  std::int32_t Top = 64;
  std::int32_t Width = 600;
  std::int32_t Height = 520;
  std::int32_t PanelWidth = 200;  // folder-tree panel
  Text preFolder;                 // reference folder, whose files are listed
  Text DestFolder;                // destination folder of the conversion
  std::int32_t FilterIndex = 0;   // into the file-type filter's entries
  // Together as wide as the list of a 600-wide window leaves, so that a first start shows
  // every column: name, type, memo, date, size, version.
  std::array<std::int32_t, kListColumnCount> ColumnWidths{78, 38, 66, 86, 52, 36};
  std::int32_t DialogLeft = 64;  // settings dialog
  std::int32_t DialogTop = 64;

  bool operator==(const TWindowState&) const = default;
};

enum class TSettingsLoad {
  NoFile,     // nothing at the path: every value is its default
  Read,       // the file was read; lines missing from a short file read as empty
  ReadFailed  // opening or reading failed part way (or the file passed the size limit):
              // the values read before the failure stand, the rest are defaults
};

// Applies the defaults, then reads the file at `path` when there is one. Never throws.
// After ReadFailed a front end should not save over the file at shutdown unless the user
// changed something: the values not read would replace what the user had stored.
TSettingsLoad LoadSettingsFile(std::u16string_view path, TWindowState& window, TConvertSettings& settings);

// Writes the settings file through a temporary file renamed into place, creating the
// folder when it is missing. On any failure the file that was there before is left as it
// was and no temporary file remains. Returns whether the file was written. Never throws.
bool WriteSettingsFile(std::u16string_view path, const TWindowState& window, const TConvertSettings& settings);

// The options file beside the settings file at `settingsPath`, and its text.
Text ConvertOptionsPathFor(std::u16string_view settingsPath);
std::string ConvertOptionsText(const TConvertSettings& settings);
// Applies the keys of an options file's text; unknown keys and bad values are skipped.
void ApplyConvertOptionsText(const std::string& text, TConvertSettings& settings);

// The shutdown save: WriteSettingsFile, then ReleaseConversionSettings whatever the outcome.
bool SaveSettingsFile(std::u16string_view path, const TWindowState& window, TConvertSettings& settings);

// The file's bytes for the given state (293 lines, CR LF). Missing names write as empty lines.
TBytes SettingsFileBytes(const TWindowState& window, const TConvertSettings& settings);

// Applies the lines in `bytes` over the values already in `window` and `settings`.
// When `complete` is true the bytes are the whole file, so lines past its end read as
// empty (0, empty text, false); otherwise a line not wholly present is left alone.
// A line ends at LF; a CR just before it is dropped. Lines after the 293rd are ignored.
void ApplySettingsFileBytes(const TBytes& bytes, bool complete, TWindowState& window, TConvertSettings& settings);

}  // namespace veltrano
