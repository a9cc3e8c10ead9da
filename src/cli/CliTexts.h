// The command line's own texts, each in Japanese and in English; the texts it shares with the
// windows (the batch's reasons, the names file's faults) come from text/ProgramTexts.h.
#pragma once

#include <initializer_list>
#include <string_view>

#include "text/ProgramTexts.h"

namespace veltrano {

enum class TCliTextId : int {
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
  CliArgIsFolder,     // {1} path
  CliSameNameTwice,   // {1} name, {2} destination
  CliNote,            // {1} the note
  CliNoSettingsFile,  // {1} path, {2} the options that give names
  CliNothingConverted,
  CliFolderMissing,   // {1} path
  CliFolderNotWritable,  // {1} folder
  CliNeitherDrawingNorSettings,  // {1} path
  CliOutputIsFolder,  // {1} path
  CliCannotWrite,     // {1} path
  CliWroteNames,      // {1} source, {2} output, {3} names set
  CliNotSettingsFile,  // {1} path
  CliCannotWriteSettings,  // {1} path
  CliUpdatedSettings,  // {1} path, {2} names set, {3} names file
  CliCreatedSettings,  // {1} path, {2} names set, {3} names file
  CliUnknownCommand,   // {1} command, {2} the commands there are
  CliUsageHint,        // {1} command line to ask for help
  CliDashFileHint,
  CliBadCommandLine,
  CliNoCommand,
  CliMissingArgument,
  CliExtraArgument,
  CliBadValue,
  CliExcludedOptions,
  CliUnexpectedError,  // {1} what happened
  CliCouldNotRead,
  CliNotDrawingOrFigure,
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
  // render and info --layers
  CliEntityCount,      // {1} count
  CliPictureWarning,   // {1} what could not be drawn
  CliDrawingDamaged,   // {1} path: drawn only as far as it was read
  CliBadLayer,         // {1} the value given
  CliBadGroup,         // {1} the value given
  CliWroteSvg,         // {1} path
  // Name sets, rules and the check.
  CliWhatRulesFile,
  CliRulesFileFault,   // {1} path, {2} fault
  CliSetUnknown,       // {1} key, {2} folder
  CliSetUnreadable,    // {1} key, {2} fault
  CliSetClash,         // {1} key, {2} the existing key
  CliSetExists,        // {1} key
  CliSetSaved,         // {1} key, {2} path, {3} names set
  CliSetRemoved,       // {1} key
  CliSetCannotWrite,   // {1} path
  CliNoSets,           // {1} folder
  CliSetsColumns,
  CliSetUnreadableMark,
  CliCheckConforms,    // {1} source, {2} format
  CliCheckDiffers,     // {1} source, {2} format, {3} count
  CliCheckDifference,  // {1} name label, {2} current, {3} expected
  CliCheckFailed,      // {1} source, {2} reason
  CliCheckSummary,     // {1} conforming, {2} drawings checked
  CliWhatSet,
  CliWhatAndName,      // {1} what, {2} path or key
  CliNamesNothing,     // {1} the source (what and name), {2} the options that give names
  CliSettingsIsDrawing,   // {1} path
  CliSettingsIsNamesCsv,  // {1} path
  CliSettingsIsRulesCsv,  // {1} path
  CliSettingsIsUnknown,   // {1} path
  CliNoFilesGiven,
  CliFileListUnreadable,  // {1} path of the list
  Count
};

Text CliText(TCliTextId id, TLanguage language, std::initializer_list<Text> args = {});
std::u16string_view CliTextTemplate(TCliTextId id, TLanguage language, bool singular = false);

}  // namespace veltrano
