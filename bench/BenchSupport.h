// Small helpers shared by the benchmark program and the drawing generator.
#pragma once

#include <cstdint>
#include <string>

#include "util/TextUtils.h"

namespace veltrano::bench {

// "200M", "1G", "16K" or a plain number of bytes (powers of 1024).
bool ParseBytes(const std::string& text, std::uint64_t& bytes);
// "200.0 MB" and the like, in powers of 1024.
std::string FormatBytes(std::uint64_t bytes);
// A new empty folder under the system's temporary folder, ending with a separator.
Text MakeScratchFolder();

}  // namespace veltrano::bench
