// veltrano-cli: the batch conversion, the file list and the facts of a drawing from a
// terminal, for scripts and servers.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/CliCommon.h"
#include "util/UserLocale.h"

using namespace veltrano::cli;
using veltrano::TLanguage;
using veltrano::TTextId;

namespace {

// The library's own wording is English; a Japanese run says what kind of fault it is.
std::string ParseFault(const CLI::ParseError& e) {
  if (CliLanguage() == TLanguage::English) return e.what();
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr || dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
    return Say(TTextId::CliMissingArgument);
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) return Say(TTextId::CliExtraArgument);
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr || dynamic_cast<const CLI::ConversionError*>(&e) != nullptr)
    return Say(TTextId::CliBadValue);
  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) return Say(TTextId::CliExcludedOptions);
  return Say(TTextId::CliBadCommandLine);
}

}  // namespace

int main(int argc, char** argv) {
  SetCliLanguage(veltrano::UserPrefersJapanese() ? TLanguage::Japanese : TLanguage::English);
  CLI::App app{
      "Sets the layer-group and layer names of Jw_cad drawings (JWW, JWC) in bulk, lists\n"
      "Jw_cad files with their memo and version, and shows what a drawing holds.\n"
      "\n"
      "Exit status: 0 when everything asked was done; 1 when some files failed (a file that is\n"
      "not a drawing, cannot be read or written, a malformed names file); 2 when the command\n"
      "could not start (unknown or bad options, a missing file or folder, a refused destination).",
      "veltrano-cli"};
  app.require_subcommand(1, 1);
  app.fallthrough(false);

  TCommandRun run;
  AddConvertCommand(app, run);
  AddListCommand(app, run);
  AddInfoCommand(app, run);
  AddNamesCommand(app, run);
  app.footer("Run 'veltrano-cli COMMAND --help' for the options of a command.");

  const auto known = [&app](const char* name) {
    try {
      return app.get_subcommand(name) != nullptr;
    } catch (const CLI::OptionNotFound&) {
      return false;
    }
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    std::cerr << "veltrano-cli: " << Say(TTextId::CliUnknownCommand, {argv[1]}) << "\n"
              << Say(TTextId::CliUsageHint, {"veltrano-cli"}) << "\n";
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
    std::string command = "veltrano-cli";
    for (const CLI::App* sub = &app; sub != nullptr;) {
      const auto selected = sub->get_subcommands();
      sub = selected.empty() ? nullptr : selected.front();
      if (sub != nullptr) command += " " + sub->get_name();
    }
    std::cerr << "veltrano-cli: " << ParseFault(e) << "\n" << Say(TTextId::CliUsageHint, {command}) << "\n";
    return kExitUsage;
  }

  try {
    return run ? run() : kExitUsage;
  } catch (const TCliError& e) {
    std::cerr << "veltrano-cli: " << e.what() << "\n";
    return e.ExitCode;
  } catch (const std::exception& e) {
    std::cerr << "veltrano-cli: " << Say(TTextId::CliUnexpectedError, {e.what()}) << "\n";
    return kExitSomeFailed;
  }
}
