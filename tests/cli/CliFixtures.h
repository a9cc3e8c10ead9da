// Drawings and names files for the command-line tests.
#pragma once

#include <string>
#include <vector>

#include "TestKit.h"
#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace veltrano::clitest {

// Writes a small JWC drawing (4 lines, 1 arc, 1 text, 1 point) whose group 0 is named
// "1F" and layer 0-1 "walls", the other names empty. Fails the test when it cannot.
void WriteJwc(const Text& path, const Text& memo = u"test drawing");

struct TJwcNames {
  std::vector<Text> Groups, Layers;
  int Lines = 0, Arcs = 0, Texts = 0, Points = 0;
};
// Reads a JWC drawing back; false when it cannot be read.
bool ReadJwc(const Text& path, TJwcNames& names);

// A names CSV (UTF-8) with the header and the given rows ("0,,壁" ...).
void WriteCsv(const std::string& nativePath, const std::vector<std::string>& rows);

// The 272 names of a settings file as the program reads them.
TConvertSettings ReadSettingsNames(const Text& path);

}  // namespace veltrano::clitest
