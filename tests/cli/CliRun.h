// Runs the built veltrano-cli (and the demo generator) and captures what they print.
#pragma once

#include <string>
#include <vector>

#include "TestKit.h"

namespace veltrano::clitest {

using TRun = veltrano::testkit::TProcessRun;

// Runs `program` with `args` in the locale `lang` (LC_ALL and LC_MESSAGES unset, so LANG
// decides); stdin is empty, stdout and stderr are captured.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& lang = "C") {
  return veltrano::testkit::RunProcess(program, args, {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", lang}});
}

// The command line as an English-speaking user meets it, and as a Japanese-speaking one.
inline TRun Cli(const std::vector<std::string>& args) { return RunProgram(VELTRANO_CLI_PATH, args); }
inline TRun CliJa(const std::vector<std::string>& args) { return RunProgram(VELTRANO_CLI_PATH, args, "ja_JP.UTF-8"); }

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace veltrano::clitest
