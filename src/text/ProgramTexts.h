// The program's texts, each in Japanese and in English, in one table: the windows', the batch's
// and the names file's. The desktop program speaks Japanese; the command line speaks the user's
// language, one language per run, and keeps its own texts in cli/CliTexts.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "text/TextTable.h"
#include "util/TextUtils.h"

namespace veltrano {

enum class TTextId : int {
  // The batch: refusals of the destination, messages and status texts.
  NoDestination,
  MissingDestination,
  SameAsReference,
  DestinationInTree,  // the destination and a folder converted with its subfolders lie one inside the other
  UnsupportedExtension,  // {1} file name, {2} extension
  Converting,            // {1} source, {2} destination
  ConvertedCount,        // {1} files written
  FailedCount,           // {1} files not written
  FailureItem,           // {1} file name, {2} reason; follows FailedCount
  // Why a file was not converted.
  ReasonNotDrawing,
  ReasonCannotOpen,  // {1} what the system said
  ReasonNotRegularFile,
  ReasonUnreadable,
  ReasonCannotWrite,
  ReasonImages,
  ReasonSameName,
  ReasonNotAName,
  ReasonNoSubFolder,  // {1} the folder below the destination
  ReasonNoBackup,
  ReasonBackupClash,  // {1} the .BAK file name
  ReasonNotReached,   // the batch was stopped before the file
  ReasonUnsupported,  // {1} extension
  ReasonDestinationFailed,  // the destination stopped accepting files before this one
  ReasonImageNameTwice,  // {1} the name two bound images share
  Detail,             // {1} appended to a sentence: "（…）"
  // Names of a drawing.
  GroupLabel,        // {1} group digit
  LayerLabel,        // {1} "group-layer" digits
  SxfColorLabel,     // {1} number
  SxfLineTypeLabel,  // {1} number
  BoundImageLabel,   // {1} number in the drawing's image list, from 1
  // Warnings about the names a drawing is given.
  WarnCut,           // {1} limit, {2} configured, {3} written
  WarnCodePage,      // {1} written, {2} stored
  WarnCodePageLookAlike,  // {1} written, {2} stored
  WarnJwcNoUnicode,
  WarnUnicodeSetting,  // how the windows keep such characters in a JWW drawing
  WarningItem,       // {1} name label, {2} the warning
  WarnImageNotWritten,  // {1} the image's name
  // The file list.
  Searching,
  Listed,  // {1} number of files
  ColumnName,
  ColumnType,
  ColumnMemo,
  ColumnDateTime,
  ColumnSize,
  ColumnVersion,
  FilterAll,
  FilterJwAny,
  FilterJww,
  FilterJws,
  FilterJwc,
  FilterJwk,
  // The main window and the settings dialog.
  ReferenceLabel,     // {1} the reference folder
  NoReference,
  MissingReference,
  NoFileChosen,
  OpenedFile,         // {1} path
  Stopping,
  BatchStarting,      // {1} number of files selected
  AskStopBatch,
  AskAllLayersDecimal,
  AskAllLayersHex,
  AskAllLayersEmpty,
  AskReplaceNames,  // {1} boxes whose names a numbering button would overwrite
  AskClearNames,    // {1} boxes whose names 空にする would empty
  // The main window's listing as it follows the tree and the selection.
  ChooseFolderStatus,
  ConvertAfterListing,
  // Captions, labels and titles of the windows.
  MainWindowTitle,  // {1} the version
  MessageCaption,
  FilterLabel,
  DestinationButton,
  SettingsButton,
  TargetNote1,
  TargetNote2,
  ConvertButton,
  ExitButton,
  CancelBatchButton,
  DestinationPickerTitle,
  // The batch's report window.
  ReportTitle,
  ReportSummary,      // {1} converted, {2} skipped, {3} failed, {4} not reached, {5} warnings
  ReportDestinationStopped,  // {1} detail (may be empty)
  ReportColumnFile,
  ReportColumnResult,
  ReportColumnDetail,
  ResultConverted,
  ResultSkipped,
  ResultFailed,
  ResultNotReached,
  ResultWarning,
  ReportCopyButton,
  ReportSaveButton,
  ReportSaveTitle,
  ReportSaveFilter,
  ReportSaveFailed,   // {1} path
  ReportDefaultName,
  // The top of the folder tree.
  PlaceHome,
  PlaceDesktop,
  PlaceDocuments,
  PlaceFileSystem,
  PlaceDrive,  // {1} the volume's label or kind, {2} the drive ("C:")
  PlaceLocalDisk,
  PlaceRemovableDisk,
  PlaceNetworkDrive,
  PlaceOpticalDrive,
  SettingsTitle,
  GroupsPage,
  LayersPage,
  OtherPage,
  ClearBoxesButton,
  PrefixLabel,
  SuffixLabel,
  Number0To15Button,
  Number0ToFButton,
  GroupNoteJwc,
  GroupNoteJww,
  GroupChoiceLabel,
  ClearAllLayersButton,
  AllLayersLabel,
  Number0To255Button,
  Number00ToFFButton,
  LayerNoteJwc,
  LayerNoteJww,
  SxfColorCheck,
  SxfColorPrefixLabel,
  SxfLineTypeCheck,
  SxfLineTypePrefixLabel,
  SxfNumberNote,
  UnicodeCheck,
  UnicodeNote,
  OkButton,
  CancelButton,
  // The command line.
  CsvLineDetail,   // {1} line number, {2} the fault
  // Faults of a names file.
  CsvUnbalancedQuotes,
  CsvTextAfterQuote,
  CsvQuoteInUnquoted,
  CsvReturnInUnquoted,
  CsvNotUtf8,
  CsvNotText,
  CsvControlInName,
  CsvEmpty,
  CsvBadHeader,
  CsvTooManyFields,   // {1} count
  CsvTooFewFields,    // {1} count
  CsvBadGroup,        // {1} the field
  CsvBadLayer,        // {1} the field
  CsvDuplicateGroup,  // {1} group digit, {2} line first given
  CsvDuplicateLayer,  // {1} group digit, {2} layer digit, {3} line first given
  CsvTooLarge,        // {1} byte limit
  CsvCannotRead,
  // The preview pane and the layer overview.
  PreviewNone,
  PreviewBuilding,
  PreviewUnreadable,  // {1} the reader's short message
  PreviewDamaged,     // over the picture of a drawing read only in part
  PreviewEmptyLayer,
  // A layer's or a group's display state, by its stored value 0..3; others say the value.
  LayerStateHidden,
  LayerStateShownOnly,
  LayerStateEditable,
  LayerStateWrite,
  LayerStateOther,  // {1} the value
  // The same in a narrow column: a mark, the word in its tooltip.
  LayerStateHiddenMark,
  LayerStateShownOnlyMark,
  LayerStateEditableMark,
  LayerStateWriteMark,
  PreviewShowHidden,
  // The preview pane's controls, the layer overview and "変換の確認" of the Qt program.
  PreviewToggleButton,
  PreviewDarkBackground,
  PreviewLightBackground,
  OverviewColumnNumber,
  OverviewColumnName,
  OverviewColumnNewName,
  OverviewColumnCount,
  OverviewColumnState,
  ConfirmTitle,
  ConfirmPreparing,
  ConfirmSummary,  // {1} drawings, {2} names changed, {3} names erased, {4} warnings
  ConfirmColumnFile,
  ConfirmColumnName,
  ConfirmColumnOld,
  ConfirmColumnNew,
  ConfirmConvertButton,
  ConfirmCancelButton,
  ConfirmCancelled,
  // Name sets, rename rules and the check.
  RulesEmpty,
  RulesBadHeader,
  RulesFieldCount,          // {1} count
  RulesBadScope,            // {1} the field
  RulesPatternTooLong,      // {1} limit
  RulesStarWithoutCapture,
  RulesTooMany,             // {1} limit
  RulesTooLarge,            // {1} byte limit
  SetBadKey,                // {1} key
  SetClash,                 // {1} key
  SetReplace,               // {1} key
  SetRemove,                // {1} title
  SetCannotWrite,           // {1} path
  // The settings dialog's set row, rules page and options, and the file list's "設定" column.
  RulesFileUnreadable,      // {1} path, {2} fault
  SetRowLabel,
  SetLoadButton,
  SetSaveButton,
  SetRemoveButton,
  SetFromDrawingButton,
  SetCsvInButton,
  SetCsvOutButton,
  SetKeyPrompt,
  SetTitlePrompt,
  SetNoneChosen,
  SetNoneInEffect,  // the set row when no set holds the names the dialog opened with
  RulesPage,
  RulesOnCheck,
  RulesScopeColumn,
  RulesFromColumn,
  RulesToColumn,
  RulesAddButton,
  RulesDeleteButton,
  RulesUpButton,
  RulesDownButton,
  RulesNote,
  RulesRowFault,            // {1} row number, {2} fault
  UndoButton,               // 元に戻す of the group and layer pages
  RuleScopeAllWord,         // the scope column's words; the file keeps all, group, layer
  RuleScopeGroupWord,
  RuleScopeLayerWord,
  KeepEmptyCheck,
  ConfirmBeforeConvertCheck,
  NameFaultCounts,          // {1} duplicates, {2} too long
  NameDuplicateMarker,
  NameTooLongMarker,
  RulesCannotWrite,         // {1} path
  CheckColumn,
  CheckConforms,
  DrawingFilter,
  CsvFilter,
  // The Win32 program's preview pane and "変換の確認" window.
  PreviewDarkCheck,
  ConfirmNoChange,
  // A name that becomes empty, in the new-name cells of "変換の確認" and the preview.
  NameErased,
  // "変換" with names that would erase every layer name of the selected drawings.
  ConvertErasesEveryName,
  // The destination: its lock, files that are the destination itself, unchanged and replaced files.
  DestinationLocked,  // {1} folder, {2} the holder (LockHolder), {3} the lock file
  LockHolder,         // {1} process id, {2} computer
  ReasonSameFile,
  ResultUnchanged,
  UnchangedCount,     // {1} files not written again
  ReplacedCount,      // {1} existing files that went to .BAK
  ReportUnchanged,    // {1} files; follows ReportSummary
  ConfirmReplaces,    // {1} existing files that will be replaced
  UnchangedLine,      // {1} source, {2} destination: the command line's report
  WouldReplaceLine,   // {1} the .BAK file name: follows a dry run's line
  ConfirmReplacesRow, // {1} the .BAK file name: a file's row in 変換の確認
  BatchCounts,        // {1} converted, {2} unchanged, {3} skipped, {4} failed, {5} not reached
  TemporariesRemoved, // {1} temporary files of a killed run, removed from the destination
  // The backups kept of a replaced drawing, on the settings dialog's page "その他".
  BackupGenerationsLabel,
  BackupGenerationsNote,
  Count

};

// The text of `id` in `language` with {1}, {2}, ... replaced by the arguments in order.
Text ProgramText(TTextId id, TLanguage language = TLanguage::Japanese, std::initializer_list<Text> args = {});
// The word for a display state as a JWW drawing stores it (0 hidden .. 3 the write layer).
Text LayerStateText(std::int32_t state, TLanguage language = TLanguage::Japanese);
// Its mark for a narrow column ("非", "表", "編", "書"); another value is the number itself.
Text LayerStateMark(std::int32_t state, TLanguage language = TLanguage::Japanese);

// A text whose {1} is a count; English uses its singular form for a count of 1. Further
// arguments are {2}, {3}, ...
Text ProgramCountText(TTextId id, long long count, TLanguage language = TLanguage::Japanese,
                      std::initializer_list<Text> args = {});

// The text as the table holds it, placeholders included; `singular` picks the English
// singular form where there is one.
std::u16string_view ProgramTextTemplate(TTextId id, TLanguage language, bool singular = false);

// Replaces {1}, {2}, ... of a template by the arguments in order; a placeholder without
// an argument becomes empty.
Text FillProgramText(std::u16string_view pattern, const std::vector<Text>& args);

}  // namespace veltrano
