// Runs the built veltrano-cli (and the demo generator) and captures what they print.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestKit.h"

namespace veltrano::clitest {

struct TRun {
  int Status = -1;  // exit status, or -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `program` with `args` in the locale `lang` (LC_ALL and LC_MESSAGES unset, so LANG
// decides); stdin is empty, stdout and stderr are captured.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& lang = "C") {
  veltrano::testkit::TTempDir capture;
  std::string command = "env -u LC_ALL -u LC_MESSAGES LANG=" + ShellQuote(lang) + " " + ShellQuote(program);
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " </dev/null >" + ShellQuote(capture.NativeFile("out")) + " 2>" + ShellQuote(capture.NativeFile("err"));
  const int raw = std::system(command.c_str());
  TRun run;
  run.Status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  const auto out = veltrano::testkit::ReadFileBytes(capture.NativeFile("out"));
  const auto err = veltrano::testkit::ReadFileBytes(capture.NativeFile("err"));
  run.Out.assign(out.begin(), out.end());
  run.Err.assign(err.begin(), err.end());
  return run;
}

// The command line as an English-speaking user meets it, and as a Japanese-speaking one.
inline TRun Cli(const std::vector<std::string>& args) { return RunProgram(VELTRANO_CLI_PATH, args); }
inline TRun CliJa(const std::vector<std::string>& args) { return RunProgram(VELTRANO_CLI_PATH, args, "ja_JP.UTF-8"); }

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace veltrano::clitest
