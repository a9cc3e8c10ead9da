// veltrano-cli sets: the name sets kept beside the settings file; and the pieces of --set and
// --rules that convert and check share.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliCommon.h"
#include "names/ExampleSets.h"
#include "names/NameSets.h"
#include "settings/AppPaths.h"
#include "util/FileUtils.h"

namespace veltrano::cli {

// Lists, prints, saves and removes name sets, and applies a set, a names file, a drawing's names
// or rename rules to a conversion. The sets folder is derived from the settings path, so the Run
// functions settle that path first and then ask SetsFolderOfSettings for the folder. Results other
// than Done go to ThrowSetResult, which turns them into a TCliError. As with the other commands,
// AddSetsCommand only stores a closure in run, and the work is done after parsing.
Text SetsFolderOfSettings(const Text& settingsPath) {
  const Text folder = SetsFolderFor(settingsPath);
  // The program's own sets folder, used for the first time, starts with the shipped examples;
  // a folder beside another settings file is left as it is.
  if (settingsPath == DefaultSettingsPath()) CopyExampleSets(folder, ProgramFolder());
  return folder;
}

namespace {

// Callers come here only with a result other than Done. CannotWrite leaves the switch for the
// throw at the end, which alone exits with kExitSomeFailed. Done shares that path, so the function
// cannot return whatever it is given.
[[noreturn]] void ThrowSetResult(TSetResult result, const Text& folder, const std::string& key,
                                 const TNamesCsvError& error = {}) {
  switch (result) {
    case TSetResult::BadKey: throw TCliError(Say(TTextId::SetBadKey, {key}));
    case TSetResult::Unknown: throw TCliError(Say(TCliTextId::CliSetUnknown, {key, U8(folder)}));
    case TSetResult::Unreadable:
      throw TCliError(Say(TCliTextId::CliSetUnreadable, {key, error.Describe(CliLanguage())}));
    case TSetResult::Clash:
      // The clash is looked up again just to name the other key; if it is no longer found, the
      // message carries an empty name.
      throw TCliError(Say(TCliTextId::CliSetClash, {key, U8(ClashingSetKey(folder, FromUtf8(key)).value_or(Text()))}));
    case TSetResult::CannotWrite:
    case TSetResult::Done: break;
  }
  throw TCliError(Say(TCliTextId::CliSetCannotWrite, {U8(SetPathOf(folder, FromUtf8(key)))}), kExitSomeFailed);
}

// Converts a key from the command line and back again. If the bytes differ, the conversion has
// altered the key, and going on would look up or write a set under another name than the one
// typed.
Text KeyText(const std::string& key) {
  const Text k = FromUtf8(key);
  if (ToUtf8(k) != key) throw TCliError(Say(TTextId::SetBadKey, {key}));
  return k;
}

// Shared by the four subcommands, though each has an instance of its own and binds just the fields
// it has options for; the others keep their defaults.
struct TSetsArgs {
  std::string Settings;
  std::string Key;
  std::string From;
  std::string Title;
  std::string Source;
  std::vector<std::string> Notes;
  bool Replace = false;
};

// The path need not name an existing file as far as this function tests; it falls back to the
// default path when --settings is absent, and RequireSettingsFileLook may refuse it before a sets
// folder is derived from it.
Text SettingsPathOf(const TSetsArgs& args) {
  const Text path = args.Settings.empty() ? DefaultSettingsPath() : ArgPath(args.Settings);
  RequireSettingsFileLook(path);
  return path;
}

// A sets folder that exists but takes no files is refused before anything is done; a missing
// one is made by the save.
void RequireWritableSetsFolder(const Text& folder) {
  if (IsFolder(folder)) RequireWritableFolder(folder);
}

int RunList(const TSetsArgs& args) {
  const Text folder = SetsFolderOfSettings(SettingsPathOf(args));
  const std::vector<TNameSetEntry> sets = ListNameSets(folder);
  if (sets.empty()) {
    // Having no sets is no failure: the message goes to standard error and the status is kExitOk,
    // so a script reading standard output gets no lines at all.
    std::cerr << Say(TCliTextId::CliNoSets, {U8(folder)}) << "\n";
    return kExitOk;
  }
  std::cout << Say(TCliTextId::CliSetsColumns) << "\n";
  for (const TNameSetEntry& set : sets) {
    // Columns are separated by tabs. The last holds the number of names, or for an unreadable set
    // the mark and the reason; such a set is still listed and does not change the exit status.
    std::cout << U8(set.Key) << "\t" << U8(set.Title()) << "\t" << U8(set.Info.Source) << "\t";
    if (set.Readable)
      std::cout << set.NamesGiven << "\n";
    else
      std::cout << Say(TCliTextId::CliSetUnreadableMark) << " " << set.Error.Describe(CliLanguage()) << "\n";
  }
  return kExitOk;
}

int RunShow(const TSetsArgs& args) {
  const Text folder = SetsFolderOfSettings(SettingsPathOf(args));
  TNamesCsv names;
  TNamesCsvError error;
  const TSetResult result = LoadNameSet(folder, KeyText(args.Key), names, error);
  if (result != TSetResult::Done) ThrowSetResult(result, folder, args.Key, error);
  // The CSV is written anew from fresh settings that the set was applied to, not copied from the
  // stored file. The set's own Info goes along, so its description is kept.
  TConvertSettings settings;
  ApplyNamesCsv(names, settings);
  std::cout << NamesCsvText(settings, names.Info) << std::flush;
  return kExitOk;
}

int RunSave(const TSetsArgs& args) {
  const Text settingsPath = SettingsPathOf(args);
  const Text folder = SetsFolderOfSettings(settingsPath);
  const Text key = KeyText(args.Key);
  if (!IsValidSetKey(key)) ThrowSetResult(TSetResult::BadKey, folder, args.Key);
  // A clash is refused even with --replace, which only lifts the next check, the one for a file of
  // this same key.
  if (ClashingSetKey(folder, key)) ThrowSetResult(TSetResult::Clash, folder, args.Key);
  if (IsFile(SetPathOf(folder, key)) && !args.Replace) throw TCliError(Say(TCliTextId::CliSetExists, {args.Key}));
  RequireWritableSetsFolder(folder);

  // The names: the settings file by default, or a settings file, a drawing or a names file.
  TConvertSettings names;
  TNamesCsvInfo info;
  // Also supplies the default source further down, so it is set even when the names come from the
  // settings file.
  const Text from = args.From.empty() ? settingsPath : ArgPath(args.From);
  if (args.From.empty()) {
    // The loader fills a window state as well; it is dropped here, since a set holds names only.
    TWindowState window;
    LoadSettingsOrThrow(from, true, window, names);
  } else {
    RequireFile(from, TCliTextId::CliWhatFile);
    // Either test is enough, and both come before the .csv test: a file whose content is
    // recognised as a drawing is read as one whatever its extension.
    if (HasDrawingExtension(from) || ProbeDrawing(from) != TDrawingKind::None) {
      names = ReadDrawingNames(from);
    } else if (LowerExtOf(from) == u".csv") {
      TNamesCsv csv;
      TNamesCsvError error;
      if (!ReadNamesCsvFile(from, csv, error)) throw TCliError(NamesFileFault(args.From, error));
      ApplyNamesCsv(csv, names);
      // A names file brings its own title, source and notes into the new set. The other kinds of
      // input leave info empty.
      info = csv.Info;
    } else {
      TWindowState window;
      LoadSettingsOrThrow(from, true, window, names);
    }
  }
  // The order settles who wins: the CSV's own source, else the file's name, and --source over
  // both. --title replaces a title from the CSV, whereas each --note is added after the notes
  // already there.
  if (info.Source.empty()) info.Source = FileNameOf(from);
  if (!args.Title.empty()) info.Title = FromUtf8(args.Title);
  if (!args.Source.empty()) info.Source = FromUtf8(args.Source);
  for (const std::string& note : args.Notes) info.Notes.push_back(FromUtf8(note));

  const TSetResult result = SaveNameSet(folder, key, names, info);
  if (result != TSetResult::Done) ThrowSetResult(result, folder, args.Key);
  std::cout << Say(TCliTextId::CliSetSaved, {args.Key, U8(SetPathOf(folder, key)), std::to_string(NamesGivenIn(names))})
            << "\n";
  return kExitOk;
}

int RunRemove(const TSetsArgs& args) {
  const Text folder = SetsFolderOfSettings(SettingsPathOf(args));
  const Text key = KeyText(args.Key);
  // The folder is checked only if the set's file exists. For a key without a file RemoveNameSet
  // gives the result, so the user hears about the key and not about the folder's permissions.
  if (IsFile(SetPathOf(folder, key))) RequireWritableSetsFolder(folder);
  const TSetResult result = RemoveNameSet(folder, key);
  if (result != TSetResult::Done) ThrowSetResult(result, folder, args.Key);
  std::cout << Say(TCliTextId::CliSetRemoved, {args.Key}) << "\n";
  return kExitOk;
}

}  // namespace

// Loads into a local first, so a set that cannot be loaded throws before the caller's settings are
// touched.
void ApplyNameSetOrThrow(const Text& folder, const std::string& key, TConvertSettings& settings) {
  TNamesCsv names;
  TNamesCsvError error;
  const TSetResult result = LoadNameSet(folder, KeyText(key), names, error);
  if (result != TSetResult::Done) ThrowSetResult(result, folder, key, error);
  ApplyNamesCsv(names, settings);
}

TRenameRules ReadRulesOrThrow(const std::string& arg) {
  const Text path = ArgPath(arg);
  RequireFile(path, TCliTextId::CliWhatRulesFile);
  TRenameRules rules;
  TNamesCsvError error;
  if (!ReadRenameRulesFile(path, rules, error))
    throw TCliError(Say(TCliTextId::CliRulesFileFault, {arg, error.Describe(CliLanguage())}));
  return rules;
}

// Applies at most one source of names to settings: the set first, then the names file, then the
// drawing; a later one is ignored if an earlier one is given. Rules are independent of these and
// travel in the returned plan. They are read first, so a bad rules file throws before settings has
// changed.
TNamePlan ApplyNameSources(const TNameSourceArgs& args, const Text& settingsPath, bool settingsGiven,
                           TConvertSettings& settings) {
  TNamePlan plan;
  plan.KeepEmpty = args.KeepEmpty;
  if (!args.Rules.empty()) plan.Rules = ReadRulesOrThrow(args.Rules);
  const bool namesGiven = !args.Set.empty() || !args.Names.empty() || !args.NamesFrom.empty();
  // Rules alone rename what the drawings hold: no name moves to another slot.
  if (!args.Rules.empty() && !namesGiven && !settingsGiven) plan.UseNames = false;
  if (!args.Set.empty()) {
    ApplyNameSetOrThrow(SetsFolderOfSettings(settingsPath), args.Set, settings);
  } else if (!args.Names.empty()) {
    const Text csv = ArgPath(args.Names);
    RequireFile(csv, TCliTextId::CliWhatNamesFile);
    TNamesCsv names;
    TNamesCsvError error;
    if (!ReadNamesCsvFile(csv, names, error)) throw TCliError(NamesFileFault(args.Names, error));
    ApplyNamesCsv(names, settings);
  } else if (!args.NamesFrom.empty()) {
    const TConvertSettings drawing = ReadDrawingNames(ArgPath(args.NamesFrom));
    // Only the two name tables are taken over from the drawing; the other values in the caller's
    // settings stay.
    settings.GroupNames = drawing.GroupNames;
    settings.LayerNames = drawing.LayerNames;
  }
  return plan;
}

void AddSetsCommand(CLI::App& app, TCommandRun& run) {
  CLI::App* cmd = app.add_subcommand("sets", "List, show, save and remove name sets");
  cmd->footer(
      "A name set is a names CSV kept as KEY.csv in the folder 'sets' beside the settings file;\n"
      "'# title:', '# source:' and '# note:' lines before its header describe it. 'convert --set KEY'\n"
      "and 'check --set KEY' apply one.");
  // Exactly one action is needed, so a bare "sets" is a parse error and run is not left empty by
  // it.
  cmd->require_subcommand(1, 1);
  const std::string settingsHelp = "Settings file whose sets folder is meant (default: the desktop program's, " +
                                   U8(DefaultSettingsPath()) + ")";

  // A separate argument object per subcommand, owned by the callback and then by the closure in
  // run, because the options write into it after this function has returned.
  auto listArgs = std::make_shared<TSetsArgs>();
  CLI::App* list = cmd->add_subcommand("list", "List the sets: key, title, source and how many names each sets");
  list->add_option("-s,--settings", listArgs->Settings, settingsHelp)->type_name("SETTINGS");
  list->callback([&run, listArgs] { run = [listArgs] { return RunList(*listArgs); }; });

  auto showArgs = std::make_shared<TSetsArgs>();
  CLI::App* show = cmd->add_subcommand("show", "Print a set as a names CSV");
  show->add_option("KEY", showArgs->Key, "The set's key")->required();
  show->add_option("-s,--settings", showArgs->Settings, settingsHelp)->type_name("SETTINGS");
  show->callback([&run, showArgs] { run = [showArgs] { return RunShow(*showArgs); }; });

  auto saveArgs = std::make_shared<TSetsArgs>();
  CLI::App* save = cmd->add_subcommand("save", "Save names as a set");
  save->footer(
      "The names come from the settings file, or with --from from another settings file, a drawing\n"
      "(JWW, JWC: its own 16 group and 256 layer names) or a names CSV.");
  save->add_option("KEY", saveArgs->Key, "The set's key (its file name without .csv)")->required();
  save->add_option("--from", saveArgs->From, "Settings file, drawing or names CSV to take the names from")
      ->type_name("SETTINGS|DRAWING|FILE.csv");
  save->add_option("--title", saveArgs->Title, "Title shown in the windows");
  save->add_option("--source", saveArgs->Source, "Where the names come from (default: the file they were taken from)");
  save->add_option("--note", saveArgs->Notes, "A note (may be given more than once)");
  save->add_flag("--replace", saveArgs->Replace, "Replace a set of the same key");
  save->add_option("-s,--settings", saveArgs->Settings, settingsHelp)->type_name("SETTINGS");
  save->callback([&run, saveArgs] { run = [saveArgs] { return RunSave(*saveArgs); }; });

  auto removeArgs = std::make_shared<TSetsArgs>();
  CLI::App* remove = cmd->add_subcommand("remove", "Remove a set");
  remove->add_option("KEY", removeArgs->Key, "The set's key")->required();
  remove->add_option("-s,--settings", removeArgs->Settings, settingsHelp)->type_name("SETTINGS");
  remove->callback([&run, removeArgs] { run = [removeArgs] { return RunRemove(*removeArgs); }; });
}

}  // namespace veltrano::cli
