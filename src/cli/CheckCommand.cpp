// veltrano-cli check: which drawings do not yet carry the names a conversion with the same
// options would give them. Reads only what holds the names.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/NameCheck.h"
#include "cli/CliCommon.h"
#include "util/FileUtils.h"

namespace veltrano::cli {
namespace {

// CLI11 writes the parsed options into these fields, and RunCheck reads them only after parsing is
// over. An empty string means the option was not given.
struct TCheckArgs {
  std::string Settings;
  std::string Names;
  std::string Set;
  std::string Rules;
  bool KeepEmpty = false;
  bool Json = false;
  TFileArgs Files;
};

// A kind other than JWC or JWW gives an empty string, which the JSON output then carries as its
// "format".
std::string FormatOf(TJwFileKind kind) { return kind == TJwFileKind::Jwc ? "JWC" : kind == TJwFileKind::Jww ? "JWW" : ""; }

int RunCheck(const TCheckArgs& args) {
  TWindowState window;
  TConvertSettings settings;
  // As convert: the names are those of the settings file (the program's own unless -s names
  // one) unless a set or a names file replaces them; the set lives beside the settings file.
  const bool settingsGiven = !args.Settings.empty();
  const Text settingsPath = settingsGiven ? ArgPath(args.Settings) : DefaultSettingsPath();
  // A missing file passes this look. The load that follows refuses it only when -s named it, so a
  // run without a settings file of its own can still take its names from --set or --names.
  RequireSettingsFileLook(settingsPath);
  LoadSettingsOrThrow(settingsPath, settingsGiven, window, settings);
  const TNameSourceArgs sources{args.Set, args.Names, {}, args.Rules, args.KeepEmpty};
  // This has to follow the load: it works on the settings just read and yields the plan that both
  // RequireSomeNames and TExpectedNames need.
  const TNamePlan plan = ApplyNameSources(sources, settingsPath, settingsGiven, settings);
  RequireSomeNames(settings, plan, sources, settingsPath, IsFile(settingsPath), "--names, --set, -s");

  std::vector<Text> files;
  // A file given wrong is found before the first file is checked (exit 2).
  for (const TGatheredFile& file : GatherFiles(args.Files, HasConvertedExtension)) files.push_back(file.Path);

  const TLanguage language = CliLanguage();
  // Built once from the final settings and plan, then shared by every file of the loop.
  const TExpectedNames expected(settings, plan);
  TJwDocuments docs;
  int conforming = 0, drawings = 0;
  bool someDiffer = false;
  // The ordered variant writes the keys in the order they are assigned below, not sorted by name.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Text& path : files) {
    const TCheckResult r = CheckDrawing(docs, path, expected);
    // A file that gave a Reason is left out of this count. With five files, one of them
    // unreadable, the summary's total is 4.
    if (r.Reason.empty()) ++drawings;
    if (r.Conforms()) ++conforming;
    else someDiffer = true;
    const std::string format = FormatOf(r.Kind);
    if (args.Json) {
      nlohmann::ordered_json file;
      file["file"] = U8(path);
      file["format"] = format;
      file["conforms"] = r.Conforms();
      if (!r.Reason.empty()) file["error"] = U8(ReasonText(r.Reason, language));
      nlohmann::ordered_json diffs = nlohmann::ordered_json::array();
      for (const TNameChange& c : r.Differences) {
        const bool group = c.Kind == TNameKind::Group;
        nlohmann::ordered_json d;
        d["kind"] = group ? "group" : "layer";
        // A layer's index runs through all groups, 16 layers to each. Index 35 is group 35 / 16 =
        // 2 and layer 35 % 16 = 3; a group's index is used directly.
        d["group"] = group ? c.Index : c.Index / 16;
        if (!group) d["layer"] = c.Index % 16;
        d["current"] = U8(c.Old);
        d["expected"] = U8(c.New);
        diffs.push_back(std::move(d));
      }
      file["differences"] = std::move(diffs);
      out.push_back(std::move(file));
      // In JSON mode nothing is printed inside the loop. The array goes out in one piece at the
      // end, so standard output holds a single JSON document.
      continue;
    }
    if (!r.Reason.empty()) {
      std::cout << Say(TCliTextId::CliCheckFailed, {U8(path), U8(ReasonText(r.Reason, language))}) << "\n";
    } else if (r.Differences.empty()) {
      std::cout << Say(TCliTextId::CliCheckConforms, {U8(path), format}) << "\n";
    } else {
      std::cout << Say(TCliTextId::CliCheckDiffers,
                       {U8(path), format,
                        SayCount(TCliTextId::CliNamesWouldChange, static_cast<long long>(r.Differences.size()))})
                << "\n";
      for (const TNameChange& c : r.Differences)
        std::cout << Say(TCliTextId::CliCheckDifference, {U8(NameLabel(c.Kind, c.Index, language)), Quoted(c.Old),
                                                           QuotedNewName(c.New)})
                  << "\n";
    }
  }
  if (args.Json)
    std::cout << out.dump(2) << "\n";
  else
    std::cout << Say(TCliTextId::CliCheckSummary, {std::to_string(conforming), std::to_string(drawings)}) << "\n";
  // The differences decide the exit status in both output modes, so a script can rely on it
  // without reading the text.
  return someDiffer ? kExitSomeFailed : kExitOk;
}

}  // namespace

void AddCheckCommand(CLI::App& app, TCommandRun& run) {
  // Shared ownership, because the options keep references into this object and the stored command
  // needs it after this function has returned.
  auto args = std::make_shared<TCheckArgs>();
  CLI::App* cmd = app.add_subcommand("check", "Report the drawings whose names differ from what a conversion would write");
  cmd->footer(
      "Reads each drawing's group and layer names (a JWW drawing's header only) and lists every slot\n"
      "whose name differs from what 'convert' with the same options would write. Exit status 0 when\n"
      "every drawing conforms, 1 when some do not or cannot be read, 2 when the check cannot start.");
  auto* set = cmd->add_option("--set", args->Set, "Name set to check against (from the sets folder beside the settings file)")
                  ->type_name("KEY");
  auto* names = cmd->add_option("--names", args->Names, "Names CSV to check against")->type_name("FILE.csv");
  // Both options supply the names to check against, so giving the two together is refused while
  // the command line is parsed.
  set->excludes(names);
  names->excludes(set);
  cmd->add_option("-s,--settings", args->Settings, "Settings file whose names (or sets folder) are meant")
      ->type_name("SETTINGS");
  cmd->add_option("--rules", args->Rules, "Rename rules (scope,from,to) applied after the names")->type_name("FILE.csv");
  cmd->add_flag("--keep-empty", args->KeepEmpty, "An empty name keeps the drawing's own name in that slot");
  cmd->add_flag("--json", args->Json,
                "Print a JSON array of {file, format, conforms, error, differences: [{kind, group, layer, current, expected}]}");
  cmd->add_option("FILE", args->Files.Paths, "Drawings to check (JWW, JWC), or folders of them")->type_name("");
  AddFileOptions(*cmd, args->Files);
  // Parsing only stores the command in `run`; the caller executes it afterwards. `args` is
  // captured by value to keep it alive, while `run` is captured by reference and must outlive the
  // parse.
  cmd->callback([&run, args] { run = [args] { return RunCheck(*args); }; });
}

}  // namespace veltrano::cli
