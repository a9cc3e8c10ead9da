// veltrano-cli: the batch conversion, the file list and the facts of a drawing from a
// terminal, for scripts and servers.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>

#include "cli/CliCommon.h"
#include "util/Platform.h"
#include "util/UserLocale.h"
#include "Version.h"

using namespace veltrano::cli;
using veltrano::TLanguage;
using veltrano::TCliTextId;

namespace {

// The options and arguments that the library's message names ("--dest", "FILE"), or for
// arguments too many, the arguments themselves.
std::string NamedParts(const CLI::ParseError& e) {
  std::string message = e.what();
  const bool extras = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr;
  // For surplus arguments the library puts its sentence before the last ": " and the arguments
  // after it; the + 2 skips those two characters.
  if (extras && message.rfind(": ") != std::string::npos) message = message.substr(message.rfind(": ") + 2);
  std::vector<std::string> names;
  std::istringstream words(message);
  for (std::string w; words >> w;) {
    while (!w.empty() && (w.back() == ':' || w.back() == ',' || w.back() == '.')) w.pop_back();
    // A lone "-" is not taken for an option.
    const bool option = w.size() > 1 && w[0] == '-';
    // Positional arguments are recognised by being two or more capitals, as "FILE" is; "File"
    // fails the test. The cast is needed because isupper is undefined for negative char values,
    // which bytes of UTF-8 text can be.
    const bool argument = w.size() > 1 && std::all_of(w.begin(), w.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; });
    // For surplus arguments every word counts, whatever its look. A repeated word is kept once, at
    // its first place.
    if ((extras || option || argument) && std::find(names.begin(), names.end(), w) == names.end()) names.push_back(w);
  }
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : Say(TCliTextId::CliListSeparator)) + n;
  return joined;
}

// The library's own wording is English; a Japanese run says what kind of fault it is and
// which options or arguments it concerns.
std::string ParseFault(const CLI::ParseError& e) {
  if (CliLanguage() == TLanguage::English) return e.what();
  TCliTextId kind = TCliTextId::CliBadCommandLine;
  // The library uses RequiredError for a missing command and a missing option alike, so the
  // wording of its message tells them apart. This test must precede the general RequiredError one,
  // which would otherwise take both.
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && std::string(e.what()).find("subcommand") != std::string::npos)
    kind = TCliTextId::CliNoCommand;
  else if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr || dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
    kind = TCliTextId::CliMissingArgument;
  else if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)
    kind = TCliTextId::CliExtraArgument;
  else if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr || dynamic_cast<const CLI::ConversionError*>(&e) != nullptr)
    kind = TCliTextId::CliBadValue;
  else if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr)
    kind = TCliTextId::CliExcludedOptions;
  const std::string parts = NamedParts(e);
  return Say(kind) + (parts.empty() ? "" : Say(veltrano::TTextId::Detail, {parts}));
}

// An argument left unparsed that begins with "-" may be a file of such a name, which only
// "--" lets through.
bool MayBeDashFile(const CLI::App& app) {
  // Follows the chosen commands downwards, for example from the program to sets and then to save,
  // looking at what each level left unparsed.
  for (const CLI::App* sub = &app; sub != nullptr;) {
    for (const std::string& w : sub->remaining())
      if (w.size() > 1 && w[0] == '-' && w != "--") return true;
    const auto selected = sub->get_subcommands();
    sub = selected.empty() ? nullptr : selected.front();
  }
  return false;
}

// --version after a command too ("veltrano-cli convert --version"), at every level.
void AddVersionFlags(CLI::App& app) {
  // With a filter the library returns the declared subcommands; without one it returns those found
  // in the parsed command line, and there are none yet at this point.
  for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    sub->set_version_flag("--version", "veltrano-cli " VELTRANO_VERSION, "Print the program's name and version and exit");
    AddVersionFlags(*sub);
  }
}

}  // namespace

int main(int systemArgc, char** systemArgv) {
  veltrano::platform::SetUpStandardStreams();
  // The arguments as UTF-8 on every system (Windows hands main() the user's code page).
  std::vector<std::string> args = veltrano::platform::CommandLineUtf8(systemArgc, systemArgv);
  // These point into the strings of args, so args must not be changed or destroyed while argv is
  // in use.
  std::vector<char*> argPointers;
  for (auto& arg : args) argPointers.push_back(arg.data());
  argPointers.push_back(nullptr);
  // Counted from args, since argPointers has one entry more, the closing null that argv
  // conventionally ends with.
  const int argc = static_cast<int>(args.size());
  char** argv = argPointers.data();
  // Must come before the first Say below, so that messages about the command line itself are in
  // the user's language.
  SetCliLanguage(veltrano::UserPrefersJapanese() ? TLanguage::Japanese : TLanguage::English);

  CLI::App app{
      "Sets the layer-group and layer names of Jw_cad drawings (JWW, JWC) in bulk, lists\n"
      "Jw_cad files with their memo and version, and shows what a drawing holds.\n"
      "\n"
      "Exit status: 0 when everything asked was done (check: every drawing conforms); 1 when some\n"
      "files failed (not a drawing, cannot be read or written) or, for check, differ; 2 when the\n"
      "command could not start: bad options, a missing file or folder, a malformed names, rules or\n"
      "settings file, an unknown set, a refused or unwritable destination.",
      "veltrano-cli"};
  app.set_version_flag("--version", "veltrano-cli " VELTRANO_VERSION, "Print the program's name and version and exit");
  app.require_subcommand(1, 1);
  // An option that a command does not know is not passed up to the program, which is why --version
  // has to be declared again at each level.
  app.fallthrough(false);

  // Empty until parsing selects a command. The callbacks hold a reference to it, so it has to live
  // through app.parse.
  TCommandRun run;
  AddConvertCommand(app, run);
  AddListCommand(app, run);
  AddInfoCommand(app, run);
  AddNamesCommand(app, run);
  AddRenderCommand(app, run);
  AddSetsCommand(app, run);
  AddCheckCommand(app, run);
  app.footer("Run 'veltrano-cli COMMAND --help' for the options of a command.");
  // Comes after the Add calls, because it reaches only subcommands that are already declared.
  AddVersionFlags(app);

  // The library throws for an unknown name, so the exception is turned into a plain false.
  const auto known = [&app](const char* name) {
    try {
      return app.get_subcommand(name) != nullptr;
    } catch (const CLI::OptionNotFound&) {
      return false;
    }
  };
  // A mistyped command is caught before parsing, so that the message can list the valid ones. A
  // first argument beginning with "-" is left to the parser.
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    std::string commands;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
      commands += (commands.empty() ? "" : Say(TCliTextId::CliListSeparator)) + sub->get_name();
    std::cerr << "veltrano-cli: " << Say(TCliTextId::CliUnknownCommand, {argv[1], commands}) << "\n"
              << Say(TCliTextId::CliUsageHint, {"veltrano-cli"}) << "\n";
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // A subcommand's own --help arrives here too, as CallForHelp from within the subcommand.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, std::cout, std::cerr);
      return kExitOk;
    }
    // Builds the full command for the usage hint, such as "veltrano-cli sets save", from the
    // subcommands reached before the fault.
    std::string command = "veltrano-cli";
    for (const CLI::App* sub = &app; sub != nullptr;) {
      const auto selected = sub->get_subcommands();
      sub = selected.empty() ? nullptr : selected.front();
      if (sub != nullptr) command += " " + sub->get_name();
    }
    std::cerr << "veltrano-cli: " << ParseFault(e) << "\n";
    if (MayBeDashFile(app)) std::cerr << Say(TCliTextId::CliDashFileHint) << "\n";
    std::cerr << Say(TCliTextId::CliUsageHint, {command}) << "\n";
    return kExitUsage;
  }

  try {
    // The command does its work here, outside the parsing block, so its exceptions reach the
    // handlers below and are not reported as a bad command line.
    return run ? run() : kExitUsage;
  } catch (const TCliError& e) {
    std::cerr << "veltrano-cli: " << e.what() << "\n";
    // The status was chosen where the error was thrown, so a usage fault and a failed file stay
    // distinct for scripts.
    return e.ExitCode;
  } catch (const std::exception& e) {
    std::cerr << "veltrano-cli: " << Say(TCliTextId::CliUnexpectedError, {e.what()}) << "\n";
    return kExitSomeFailed;
  }
}
