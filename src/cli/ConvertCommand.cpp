// veltrano-cli convert: the batch conversion of the desktop program from a terminal.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>

#include "app/BatchConvert.h"
#include "cli/CliCommon.h"
#include "settings/AppPaths.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::cli {
namespace {

// Filled while the command line is parsed and only read by RunConvert afterwards. An empty
// Settings means that -s was not given, and the desktop program's settings file is used then.
struct TConvertArgs {
  std::string Dest;
  std::string Settings;
  std::string Names;
  std::string NamesFrom;
  std::string Set;
  std::string Rules;
  bool KeepEmpty = false;
  std::string SxfColors;
  std::string SxfLineTypes;
  // These two flags record that the option was present, so that without it the settings file's own
  // SXF values stay untouched.
  bool SxfColorsGiven = false;
  bool SxfLineTypesGiven = false;
  bool Unicode = false;
  int Jobs = 1;
  bool DryRun = false;
  int Backups = 0;  // 0: as the settings say
  TFileArgs Files;
};

// The window of the batch on a terminal: its messages go to stderr; its status text becomes a
// progress line, shown only when stderr is a terminal.
class TTerminalWindow : public IConvertWindow {
 public:
  explicit TTerminalWindow(std::size_t total) : total_(total), progress_(platform::StandardErrorIsTerminal()) {}

  TLanguage Language() const override { return CliLanguage(); }

  // May be called while a progress line stands on the terminal, so that line is cleared first;
  // otherwise the message would continue on the same row.
  void ShowMessage(const Text& message) override {
    std::lock_guard lock(mutex_);
    ClearLine();
    Text text = message;
    // Drops the \r of each \r\n pair: "a\r\nb" becomes "a\nb". After the erase, p stands on the
    // \n, so the search goes on from there and always ends. A \r without a \n after it stays.
    for (std::size_t p = 0; (p = text.find(u"\r\n", p)) != Text::npos;) text.erase(p, 1);
    std::cerr << U8(text) << "\n";
  }

  // Outside a file's conversion the status is the batch's end; the command line prints its
  // own counts then (BatchCountsText), so the progress line only goes.
  void SetStatusText(const Text& text) override {
    std::lock_guard lock(mutex_);
    // While a file is being converted, status texts are ignored and the progress line stays as
    // FileStarted wrote it.
    if (active_ > 0 || text.empty()) return;
    ClearLine();
  }

  void FileStarted(const Text& source) override {
    std::lock_guard lock(mutex_);
    // Counted even when no progress is shown, because SetStatusText depends on active_ in either
    // case.
    ++active_;
    if (!progress_) return;
    platform::ClearErrorLine();
    // done_ counts finished files, so the first of five shows as [0/5]. No line end is written,
    // which lets the next call clear and reuse the row; with several jobs the row names the file
    // started last.
    std::cerr << "[" << done_ << "/" << total_ << "] " << U8(FileNameOf(source)) << std::flush;
    shown_ = true;
  }

  // Only the counters move here. The row on the terminal keeps its old numbers until the next file
  // starts or something clears it.
  void FileFinished() override {
    std::lock_guard lock(mutex_);
    --active_;
    ++done_;
  }

  void FocusDestinationButton() override {}

  // Takes no lock itself: ShowMessage and SetStatusText call it while holding mutex_, and locking
  // a std::mutex twice in one thread is not allowed. RunConvert calls it only after ConvertBatch
  // has returned. Without a terminal shown_ stays false, and nothing is cleared.
  void ClearLine() {
    if (shown_) platform::ClearErrorLine();
    shown_ = false;
  }

 private:
  // Guards done_, active_ and shown_, and keeps the output of one call together when files are
  // converted at the same time. total_ and progress_ are set once in the constructor and need no
  // lock.
  std::mutex mutex_;
  std::size_t total_;
  std::size_t done_ = 0;
  int active_ = 0;  // files being converted
  bool progress_;
  bool shown_ = false;
};

// Removes this run's work folder at the end, when the conversions left it empty.
struct TWorkFolder {
  // Made when the object is constructed, so declaring a TWorkFolder is what creates the folder.
  // The object must not be copied, since each copy would remove the same folder in its destructor.
  Text Path = MakeWorkFolder();
  ~TWorkFolder() {
    // An empty path means there is no folder to remove.
    if (!Path.empty()) RemoveWorkFolder(Path);
  }
};

// Goes to stdout directly below the file's own report line, unlike the messages of
// TTerminalWindow, which go to stderr.
void PrintWarnings(const TFileReport& file) {
  const TLanguage language = CliLanguage();
  const Text hint = CliText(TCliTextId::CliWarnUnicodeKeeps, language);
  for (const TNameWarning& w : file.Warnings)
    std::cout << Say(TCliTextId::CliWarning, {U8(NameLabel(w.Name, w.Index, language)),
                                              U8(Escaped(NameWarningText(file, w, language, hint)))})
              << "\n";
}

// The version is added only for a JWW with a known one; a JWC, or a JWW whose version is 0, shows
// the format alone. A file without a format gives an empty string.
std::string FormatText(const TFileReport& file) {
  if (file.Format.empty()) return {};
  std::string text = U8(file.Format);
  if (file.Format == u"JWW" && file.Version > 0) text += " " + std::to_string(file.Version);
  return text;
}

// Prints one block per file in the order of the report: the outcome, for a dry run the details,
// then the warnings. Nothing here changes the exit status; RunConvert works that out from the same
// report.
void PrintReport(const TBatchReport& report, bool dryRun) {
  for (const TFileReport& file : report.Files) {
    const std::string format = FormatText(file);
    const auto changes = static_cast<long long>(file.Changes.size());
    switch (file.Outcome) {
      case TFileOutcome::Converted:
        // The last argument is the backup note, which follows the count of names inside the
        // brackets. It is an empty string when no file was replaced, so the wording closes without
        // a gap.
        std::cout << Say(TCliTextId::CliConverted,
                         {U8(file.Source), U8(file.Destination), format, SayCount(TCliTextId::CliNamesChanged, changes),
                          file.BackedUp ? Say(TCliTextId::CliKeptAsBak, {U8(FileNameOf(ChangeExtOf(file.Destination, u".BAK")))})
                                        : std::string()})
                  << "\n";
        break;
      case TFileOutcome::Checked:
        std::cout << Say(TCliTextId::CliWouldConvert, {U8(file.Source), U8(file.Destination), format,
                                                    SayCount(TCliTextId::CliNamesWouldChange, changes)})
                  << "\n";
        // Announces the backup that a real run would make, at generation 0 of the destination.
        if (file.Replaces)
          std::cout << U8(ProgramText(TTextId::WouldReplaceLine, CliLanguage(), {FileNameOf(BackupPath(file.Destination, 0))}))
                    << "\n";
        // A dry run lists each change by its old and new name, where a real conversion gives only
        // their number.
        for (const TNameChange& c : file.Changes)
          std::cout << Say(TCliTextId::CliChange,
                           {U8(NameLabel(c.Kind, c.Index, CliLanguage())), Quoted(c.Old), QuotedNewName(c.New)})
                    << "\n";
        break;
      case TFileOutcome::Unchanged:
        std::cout << U8(ProgramText(TTextId::UnchangedLine, CliLanguage(), {file.Source, file.Destination})) << "\n";
        break;
      case TFileOutcome::Unsupported:
        std::cout << Say(TCliTextId::CliSkipped, {U8(file.Source)}) << "\n";
        break;
      case TFileOutcome::Failed:
        std::cout << Say(TCliTextId::CliFailed, {U8(file.Source), U8(ReasonText(file.Reason, CliLanguage()))}) << "\n";
        break;
      case TFileOutcome::NotReached:  // the command line never stops a batch
        std::cout << Say(TCliTextId::CliNotReached, {U8(file.Source)}) << "\n";
        break;
    }
    PrintWarnings(file);
  }
  if (dryRun) {
    int checked = 0;
    // Counts only the files that were checked. With three checked and one failed the summary says
    // 3, and the failed one has its own line above.
    for (const auto& f : report.Files)
      if (f.Outcome == TFileOutcome::Checked) ++checked;
    std::cout << SayCount(TCliTextId::CliDryRunSummary, checked) << "\n";
  }
}

// Checks everything that can refuse the command before the batch starts, and reports a refusal by
// throwing TCliError, whose default exit status is kExitUsage. The order matters: settings are
// loaded first, names are laid over them, and the options of this run come last so that they win.
int RunConvert(const TConvertArgs& args) {
  const Text dest = ArgPath(args.Dest);
  if (!IsFolder(dest)) throw TCliError(Say(TCliTextId::CliDestMissing, {args.Dest}));

  // The names: the settings file, then a names file or a drawing over them.
  TWindowState window;
  TConvertSettings settings;
  const bool settingsGiven = !args.Settings.empty();
  const Text settingsPath = settingsGiven ? ArgPath(args.Settings) : DefaultSettingsPath();
  // Comes before loading, because a drawing or a CSV read as settings would give settings that
  // name nothing. A missing file passes here and is judged by the next call.
  RequireSettingsFileLook(settingsPath);
  LoadSettingsOrThrow(settingsPath, settingsGiven, window, settings);
  // Loading also succeeds without a default settings file, so this is what tells real settings
  // from plain defaults for RequireSomeNames below.
  const bool settingsFound = IsFile(settingsPath);
  const TNameSourceArgs sources{args.Set, args.Names, args.NamesFrom, args.Rules, args.KeepEmpty};
  const TNamePlan plan = ApplyNameSources(sources, settingsPath, settingsGiven, settings);
  if (args.SxfColorsGiven) {
    settings.SxfColorNamesOn = 1;
    settings.SxfColorNamePrefix = FromUtf8(args.SxfColors);
  }
  if (args.SxfLineTypesGiven) {
    settings.SxfLineTypeNamesOn = 1;
    settings.SxfLineTypeNamePrefix = FromUtf8(args.SxfLineTypes);
  }
  // The option can only switch Unicode on; without it the value from the settings stands.
  if (args.Unicode) settings.UseUnicode = true;
  if (args.Backups > 0) settings.BackupGenerations = args.Backups;

  // The files: each must exist, and no two may land on one destination name. A file found in
  // a folder keeps its place below that folder.
  std::vector<TBatchItem> items;
  std::vector<Text> folders;
  // Holds each destination in upper case, since names that differ only in case are one file on
  // Windows. Given as files, a/Plan.jww and b/PLAN.JWW both become PLAN.JWW and the second is
  // refused.
  std::set<Text> destinations;
  for (const TGatheredFile& file : GatherFiles(args.Files, HasConvertedExtension)) {
    const Text name = FileNameOf(file.Path);
    // Found below a walked folder, floor1/plan.jww and floor2/plan.jww keep their subfolders and
    // do not clash.
    const Text place = file.SubFolder.empty() ? name : file.SubFolder + u"/" + name;
    if (!destinations.insert(TextToUpper(place)).second)
      throw TCliError(Say(TCliTextId::CliSameNameTwice, {U8(place), U8(JoinPath(dest, place))}));
    // A bare name such as plan.jww has no folder part and stands for the current folder, so the
    // list of source folders never holds an empty path.
    const Text folder = FolderOf(file.Path).empty() ? Text(u".") : FolderOf(file.Path);
    // Each source folder is listed once, in the order of its first file.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    items.push_back({file.Path, name, file.SubFolder, file.Tree});
  }

  // Names from nowhere would erase every name of every drawing.
  RequireSomeNames(settings, plan, sources, settingsPath, settingsFound, "--names, --set, --names-from, -s");
  // A dry run answers for the conversion, which would refuse it.
  RequireWritableFolder(dest);

  // Created only after the checks above, so a refused command leaves no work folder behind. The
  // destructor also runs when the throw below leaves this function.
  TWorkFolder work;
  TTerminalWindow terminal(items.size());
  TBatchOptions options;
  options.Jobs = args.Jobs;
  options.DryRun = args.DryRun;
  // Only a pointer is handed over; plan is a local of this function and outlives the call to
  // ConvertBatch.
  options.Names = &plan;
  const TBatchReport report = ConvertBatch(terminal, settings, work.Path, folders, dest, items, options);
  // The last progress line is still on the terminal and would run into the report.
  terminal.ClearLine();
  // A refused batch has nothing to report, so it ends like a command that could not start.
  if (report.Refused) throw TCliError(Say(TCliTextId::CliNothingConverted));
  PrintReport(report, args.DryRun);
  // Every file counted, whatever became of it, so that nothing goes by unsaid.
  if (!args.DryRun) std::cout << U8(BatchCountsText(report, CliLanguage())) << "\n";

  // One failed or unsupported file is enough for status 1, in a dry run as well. Unchanged files
  // and name warnings do not count as failures.
  for (const TFileReport& f : report.Files)
    if (f.Outcome == TFileOutcome::Failed || f.Outcome == TFileOutcome::Unsupported) return kExitSomeFailed;
  return kExitOk;
}

}  // namespace

// Only declares the options and stores what to run; no drawing is touched during parsing. `run` is
// captured by reference and must still exist when `app` parses the command line.
void AddConvertCommand(CLI::App& app, TCommandRun& run) {
  // The options write into these fields after this function has returned, so the lambdas share
  // ownership of them.
  auto args = std::make_shared<TConvertArgs>();
  CLI::App* cmd = app.add_subcommand("convert", "Convert drawings: write them into a folder with the configured names");
  cmd->footer(
      "Write each JWW or JWC drawing into DEST with the configured layer-group and layer names, in its\n"
      "own format and version. A file that DEST already holds is kept as NAME.BAK when it is\n"
      "replaced (older backups move on to NAME.bk1, NAME.bk2...: --backups), and is left alone when\n"
      "it already holds the same drawing; one batch at a time writes into DEST. The\n"
      "source files are never changed. The names come from the settings file, or from a names\n"
      "CSV (--names), a name set (--set) or another drawing (--names-from) over it; then rename\n"
      "rules (--rules) apply to them. Changed names are counted, cuts and characters lost to code\n"
      "page 932 are warned of.\n"
      "A folder stands for the drawings in it; with -r its subfolders'\n"
      "drawings too, each written to the same place below DEST (folders made as needed).");
  cmd->add_option("-d,--dest", args->Dest, "Destination folder (must exist and differ from the sources' folders)")
      ->required()
      ->type_name("DEST");
  cmd->add_option("-s,--settings", args->Settings,
                  "Settings file (default: the desktop program's, " + U8(DefaultSettingsPath()) + ")")
      ->type_name("SETTINGS");
  auto* names = cmd->add_option("--names", args->Names,
                                "Names CSV (group,layer,name) to apply; every name it does not list becomes empty")
                    ->type_name("FILE.csv");
  auto* namesFrom =
      cmd->add_option("--names-from", args->NamesFrom, "Apply the group and layer names of this JWW or JWC drawing")
          ->type_name("DRAWING");
  auto* set = cmd->add_option("--set", args->Set, "Apply the name set KEY (see 'sets list') as --names applies a file")
                  ->type_name("KEY");
  names->excludes(namesFrom);
  namesFrom->excludes(names);
  // Together with the pair above, this makes any two of --names, --names-from and --set an error.
  // --rules is left out on purpose of the exclusions, as it applies to whichever names result.
  for (auto* other : {names, namesFrom}) {
    set->excludes(other);
    other->excludes(set);
  }
  cmd->add_option("--rules", args->Rules,
                  "Rename rules (CSV scope,from,to) applied to the names that result; alone, they rename the "
                  "drawings' own names in place")
      ->type_name("FILE.csv");
  cmd->add_flag("--keep-empty", args->KeepEmpty, "An empty name in the settings or set keeps the drawing's own name");
  cmd->add_option("--sxf-colors", args->SxfColors,
                  "Name the SXF user colours 17..256 PREFIX17..PREFIX256 (JWW 4.20 and later)")
      ->type_name("PREFIX")
      ->each([args](const std::string&) { args->SxfColorsGiven = true; });
  cmd->add_option("--sxf-linetypes", args->SxfLineTypes,
                  "Name the SXF user line types 17..32 PREFIX17..PREFIX32 (JWW 4.20 and later)")
      ->type_name("PREFIX")
      ->each([args](const std::string&) { args->SxfLineTypesGiven = true; });
  cmd->add_flag("--unicode", args->Unicode,
                "Write JWW texts in Unicode form, so no character is lost (JWC has no Unicode form)");
  cmd->add_option("-j,--jobs", args->Jobs, "Convert N files at a time (same results and report order)")
      ->type_name("N")
      ->check(CLI::Range(1, 256));
  // The range starts at 1, which leaves 0 free to mean that the option was not given.
  cmd->add_option("--backups", args->Backups,
                  "Backups kept of a replaced file: NAME.BAK, then NAME.bk1 to NAME.bk9 (default: the settings', 3)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxBackupGenerations));
  cmd->add_flag("--dry-run", args->DryRun, "Write nothing; show per file the names that would change, and the warnings");
  cmd->add_option("FILE", args->Files.Paths, "Drawings to convert (.jww, .jwc), or folders of them")->type_name("");
  AddFileOptions(*cmd, args->Files);
  // Runs when this subcommand has been parsed and merely fills `run`; the conversion starts when
  // the caller invokes it. The inner lambda holds its own share of args.
  cmd->callback([&run, args] { run = [args] { return RunConvert(*args); }; });
}

}  // namespace veltrano::cli
