// veltrano-cli names: the group and layer names as an editable CSV file.
#include <CLI/CLI.hpp>

#include <fstream>
#include <algorithm>
#include <array>
#include <iostream>
#include <memory>

#include "cli/CliCommon.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::cli {
namespace {

// Moves group and layer names between settings files or drawings and a CSV file. RunExport finds
// out what kind of source it has, loads the names and writes them to a file or to stdout.
// RunImport goes the other way: it parses the CSV first, then loads the settings, replaces their
// names and writes the whole settings file back. Both throw TCliError on bad input, and
// AddNamesCommand wires each to its own subcommand.
struct TExportArgs {
  std::string Source;
  std::string Output;
  bool NoBom = false;
};

// An empty Settings stands for the default settings file.
struct TImportArgs {
  std::string Csv;
  std::string Settings;
};

// A names or rules CSV, a drawing, or a binary file is never read (or written back) as settings.
bool LooksLikeSettingsFile(const Text& path) { return LookOfSettingsFile(path) == TSettingsFileLook::Settings; }

// Counts groups and layers together, so 2 named groups and 5 named layers give 7. The result is
// used just in the closing messages.
std::size_t NamedCount(const TConvertSettings& settings) {
  std::size_t n = 0;
  for (const Text& name : settings.GroupNames) n += name.empty() ? 0 : 1;
  for (const Text& name : settings.LayerNames) n += name.empty() ? 0 : 1;
  return n;
}

int RunExport(const TExportArgs& args) {
  const Text source = args.Source.empty() ? DefaultSettingsPath() : ArgPath(args.Source);
  RequireFile(source, args.Source.empty() ? TCliTextId::CliWhatSettingsFile : TCliTextId::CliWhatFile);
  TConvertSettings names;
  // Either sign is enough. A drawing under an unusual extension is recognized by its content, and
  // a file with a drawing's extension is read as a drawing even if the probe does not know it, so
  // its failure is reported as that of a drawing.
  if (HasDrawingExtension(source) || ProbeDrawing(source) != TDrawingKind::None) {
    names = ReadDrawingNames(source, kExitSomeFailed);
  } else {
    if (!LooksLikeSettingsFile(source))
      throw TCliError(Say(TCliTextId::CliNeitherDrawingNorSettings, {U8(source)}));
    // The loader fills window state and names together; export has no use for the window part.
    TWindowState window;
    LoadSettingsOrThrow(source, true, window, names);
  }
  TNamesCsvForm form = SpreadsheetNamesCsvForm();
  form.ByteOrderMark = !args.NoBom;
  // With the CSV on stdout no closing message is printed. The one for a written file goes to
  // stderr.
  if (args.Output.empty()) {
    std::cout << NamesCsvText(names, {}, form) << std::flush;
    return kExitOk;
  }
  const Text output = ArgPath(args.Output);
  // The folder checks come before the write, so a wrong path is reported without touching
  // anything.
  if (IsFolder(output)) throw TCliError(Say(TCliTextId::CliOutputIsFolder, {args.Output}));
  RequireWritableFolder(FolderOf(output));
  if (!WriteNamesCsvFile(output, names, {}, form))
    throw TCliError(Say(TCliTextId::CliCannotWrite, {args.Output}), kExitSomeFailed);
  std::cerr << Say(TCliTextId::CliWroteNames, {U8(source), args.Output, std::to_string(NamedCount(names))}) << "\n";
  return kExitOk;
}

int RunImport(const TImportArgs& args) {
  const Text csv = ArgPath(args.Csv);
  RequireFile(csv, TCliTextId::CliWhatNamesFile);
  TNamesCsv names;
  TNamesCsvError error;
  // The CSV is read before the settings file is looked at, so a malformed one leaves the settings
  // unchanged.
  if (!ReadNamesCsvFile(csv, names, error))
    throw TCliError(NamesFileFault(args.Csv, error));

  const Text settingsPath = args.Settings.empty() ? DefaultSettingsPath() : ArgPath(args.Settings);
  TWindowState window;
  TConvertSettings settings;
  // Noted before the write, since afterwards the file exists either way. It also picks between the
  // "updated" and "created" messages.
  const bool existed = IsFile(settingsPath);
  if (existed && !LooksLikeSettingsFile(settingsPath))
    throw TCliError(Say(TCliTextId::CliNotSettingsFile, {U8(settingsPath)}));
  // Called for a missing file too, in which case the import goes on to create it.
  LoadSettingsOrThrow(settingsPath, false, window, settings);
  // A first import makes the settings file's folder; one that exists must take the file.
  const Text settingsFolder = FolderOf(settingsPath);
  // An empty folder part means the current folder. A folder that does not exist yet skips the
  // check and is left to WriteSettingsFile.
  if (settingsFolder.empty() || IsFolder(settingsFolder)) RequireWritableFolder(settingsFolder);
  // Everything but the names is written back as it was read: window state, SXF settings, Unicode choice.
  ApplyNamesCsv(names, settings);
  if (!WriteSettingsFile(settingsPath, window, settings))
    throw TCliError(Say(TCliTextId::CliCannotWriteSettings, {U8(settingsPath)}), kExitSomeFailed);
  // The count is taken from the settings after the names were applied, so it describes the file
  // just written.
  std::cout << Say(existed ? TCliTextId::CliUpdatedSettings : TCliTextId::CliCreatedSettings,
                   {U8(settingsPath), std::to_string(NamedCount(settings)), args.Csv})
            << "\n";
  return kExitOk;
}

}  // namespace

void AddNamesCommand(CLI::App& app, TCommandRun& run) {
  CLI::App* cmd = app.add_subcommand("names", "Export or import the group and layer names as CSV");
  cmd->footer(
      "Move the layer-group and layer names between settings files, drawings and a CSV file (UTF-8,\n"
      "header group,layer,name; group and layer are hexadecimal digits 0-F; a row with an empty layer\n"
      "names the group itself).");
  // Exactly one of export and import must be given; "names" alone is an error.
  cmd->require_subcommand(1, 1);

  auto exportArgs = std::make_shared<TExportArgs>();
  CLI::App* exp = cmd->add_subcommand("export", "Write the names of a settings file or a drawing as CSV");
  exp->footer(
      "Writes all 16 group rows and 256 layer rows, each group followed by its layers, from a settings\n"
      "file or from a drawing (JWW, JWC). Edit the file and bring it back with 'names import' or\n"
      "'convert --names'. The file is UTF-8 with a byte-order mark, so that Excel opens it as\n"
      "such, with the system's line ends.");
  // The default path is worked out when the command is registered, because the help text shows it.
  exp->add_option("SOURCE", exportArgs->Source,
                  "Settings file or drawing (default: the desktop program's settings file, " +
                      U8(DefaultSettingsPath()) + ")")
      ->type_name("SETTINGS|DRAWING");
  exp->add_option("-o,--output", exportArgs->Output, "CSV file to write (default: standard output)")
      ->type_name("FILE.csv");
  exp->add_flag("--no-bom", exportArgs->NoBom,
                "Leave out the byte-order mark that tells Excel the file is UTF-8");
  // Each subcommand stores its own action in the shared run, and the captured pointer keeps its
  // arguments alive until then.
  exp->callback([&run, exportArgs] { run = [exportArgs] { return RunExport(*exportArgs); }; });

  auto importArgs = std::make_shared<TImportArgs>();
  CLI::App* imp = cmd->add_subcommand("import", "Set the names of a settings file from a CSV file");
  imp->footer(
      "Every name the CSV does not list becomes empty; the rest of the settings file (window state,\n"
      "SXF settings, Unicode choice) stays as it was. A missing settings file is created. A malformed\n"
      "CSV changes nothing and is reported with its line number.");
  imp->add_option("CSV", importArgs->Csv, "Names CSV file")->required()->type_name("FILE.csv");
  imp->add_option("-s,--settings", importArgs->Settings,
                  "Settings file to update (default: the desktop program's, " + U8(DefaultSettingsPath()) + ")")
      ->type_name("SETTINGS");
  imp->callback([&run, importArgs] { run = [importArgs] { return RunImport(*importArgs); }; });
}

}  // namespace veltrano::cli
