// The program's texts, each in Japanese and in English, in one table. The desktop program
// speaks Japanese; the command line speaks the user's language, one language per run.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano {

enum class TLanguage { Japanese, English };

enum class TTextId : int {
  // The batch: refusals of the destination, messages and status texts.
  NoDestination,
  MissingDestination,
  SameAsReference,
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
  ReasonNoBackup,
  ReasonBackupClash,  // {1} the .BAK file name
  ReasonNotReached,   // the batch was stopped before the file
  Detail,             // {1} appended to a sentence: "（…）"
  // Names of a drawing.
  GroupLabel,        // {1} group digit
  LayerLabel,        // {1} "group-layer" digits
  SxfColorLabel,     // {1} number
  SxfLineTypeLabel,  // {1} number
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
  AskAllLayersDecimal,
  AskAllLayersHex,
  AskAllLayersEmpty,
  // The command line.
  CliLabelled,     // {1} label, {2} value
  CliListSeparator,
  CliWhatDrawing,
  CliWhatNamesFile,
  CliWhatSettingsFile,
  CliWhatFile,
  CliEmptyPath,
  CliPathNotUtf8,    // {1} path
  CliIsFolderNotFile,  // {1} what, {2} path
  CliDoesNotExist,   // {1} what, {2} path
  CliNoSettingsLocation,
  CliSettingsIsFolder,    // {1} path
  CliSettingsUnreadable,  // {1} path
  CliDrawingUnreadable,   // {1} path
  CliNotADrawing,         // {1} path
  CliWarning,             // {1} name label, {2} what happens to it
  CliWarnCut,             // {1} limit, {2} configured, {3} written
  CliWarnCodePage,        // {1} written, {2} stored
  CliWarnJwcNoUnicode,
  CliWarnUnicodeKeeps,
  CliConverted,      // {1} source, {2} destination, {3} format, {4} names changed, {5} backup note
  CliNamesChanged,   // {1} count
  CliKeptAsBak,      // {1} .BAK file name
  CliWouldConvert,   // {1} source, {2} destination, {3} format, {4} names that would change
  CliNamesWouldChange,  // {1} count
  CliChange,         // {1} name label, {2} old, {3} new
  CliSkipped,        // {1} source
  CliFailed,         // {1} source, {2} reason
  CliNotReached,     // {1} source
  CliDryRunSummary,  // {1} files checked
  CliDestMissing,    // {1} path
  CliNamesFileFault,  // {1} path, {2} fault
  CsvLineDetail,   // {1} line number, {2} the fault
  // Faults of a names file.
  CsvUnbalancedQuotes,
  CsvTextAfterQuote,
  CsvQuoteInUnquoted,
  CsvReturnInUnquoted,
  CsvNotUtf8,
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
  CliArgIsFolder,     // {1} path
  CliSameNameTwice,   // {1} name, {2} destination
  CliNote,            // {1} the note
  CliNoSettingsFile,  // {1} path
  CliNothingConverted,
  CliFolderMissing,   // {1} path
  CliNeitherDrawingNorSettings,  // {1} path
  CliOutputIsFolder,  // {1} path
  CliCannotWrite,     // {1} path
  CliWroteNames,      // {1} source, {2} output, {3} names set
  CliNotSettingsFile,  // {1} path
  CliCannotWriteSettings,  // {1} path
  CliUpdatedSettings,  // {1} path, {2} names set, {3} names file
  CliCreatedSettings,  // {1} path, {2} names set, {3} names file
  CliUnknownCommand,   // {1} command
  CliUsageHint,        // {1} command line to ask for help
  CliBadCommandLine,
  CliNoCommand,
  CliMissingArgument,
  CliExtraArgument,
  CliBadValue,
  CliExcludedOptions,
  CliUnexpectedError,  // {1} what happened
  CliCouldNotRead,
  CliNotDrawingOrFigure,
  CliIsAFolder,
  CliNoSuchFile,
  CliDrawingHeading,  // {1} path, {2} format, {3} version
  CliFigureHeading,   // {1} path, {2} format, {3} version
  CliMemo,            // {1} memo
  CliEntities,        // {1} total, {2} counts by kind
  CliLines,
  CliArcs,
  CliPoints,
  CliTexts,
  CliDimensions,
  CliSolids,
  CliBlockInserts,
  CliBlockDefinitions,  // {1} count, {2} used
  CliBoundImages,       // {1} count
  CliGroupsAndLayers,
  CliSxfColorNames,
  CliSxfLineTypeNames,
  CliNone,
  Count
};

// The text of `id` in `language` with {1}, {2}, ... replaced by the arguments in order.
Text ProgramText(TTextId id, TLanguage language = TLanguage::Japanese, std::initializer_list<Text> args = {});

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
