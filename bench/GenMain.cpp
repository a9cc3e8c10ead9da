// veltrano-bench-gen: writes one synthetic drawing of a chosen size.
//   veltrano-bench-gen jww [--version 351|420|600|700] [--size 200M] [--image 1G] [--unicode] [--plan] OUT.jww
//   veltrano-bench-gen jwc [--size 50M] OUT.jwc
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "SyntheticDrawings.h"
#include "util/FileUtils.h"

using namespace veltrano;

namespace {

// Hands status back so that main can print and return in one statement: help goes to stdout with
// 0, misuse to stderr with 2.
int Usage(FILE* to, int status) {
  std::fprintf(to,
               "Usage: veltrano-bench-gen jww [--version N] [--size BYTES] [--image BYTES] [--unicode] [--plan] OUT.jww\n"
               "       veltrano-bench-gen jwc [--size BYTES] OUT.jwc\n"
               "BYTES takes a K, M or G suffix (powers of 1024). The drawing's size is approximate.\n"
               "--plan fills the drawing with the mix of real plans (mostly short lines) instead of every kind.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr, 2);
  const std::string kind = argv[1];
  if (kind == "--help" || kind == "-h") return Usage(stdout, 0);
  if (kind != "jww" && kind != "jwc") return Usage(stderr, 2);
  // Options fill these specs whatever the kind, and only the matching one is written, so --plan
  // given with jwc is accepted without effect.
  bench::TJwwSpec jww;
  bench::TJwcSpec jwc;
  std::string out;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i past the value, so the loop does not take it for an option or the output path; after
    // the last argument it gives an empty string, which ParseBytes refuses.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    std::uint64_t bytes = 0;
    if (arg == "--version") {
      jww.Version = std::atoi(value().c_str());
    } else if (arg == "--size" && bench::ParseBytes(value(), bytes)) {
      jww.TargetBytes = jwc.TargetBytes = bytes;
    } else if (arg == "--image" && bench::ParseBytes(value(), bytes)) {
      jww.ImageBytes = bytes;
    } else if (arg == "--unicode") {
      jww.Unicode = true;
    } else if (arg == "--plan") {
      jww.Mix = bench::TJwwMix::Plan;
    } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
      out = arg;
    } else {
      // A size that ParseBytes refuses also ends here: its branch fails, and the leading dash
      // keeps the option from becoming out. So does a second output path.
      return Usage(stderr, 2);
    }
  }
  if (out.empty()) return Usage(stderr, 2);
  const Text path = FromUtf8(out);
  std::string error;
  if (kind == "jww") {
    const Text scratch = bench::MakeScratchFolder();
    error = bench::WriteSyntheticJww(jww, path, scratch);
    // Runs before error is looked at, so the scratch folder goes after a reported failure too.
    std::filesystem::remove_all(NativePath(scratch));
  } else {
    error = bench::WriteSyntheticJwc(jwc, path);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "veltrano-bench-gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
