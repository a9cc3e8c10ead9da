// Drawings and names files for the command-line tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestKit.h"
#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace veltrano::clitest {

// A temporary folder with an empty settings file and a destination folder, so that no test
// depends on the settings of the machine it runs on.
struct TCliPlace {
  testkit::TTempDir dir;
  std::string settings = dir.NativeFile("veltrano.dat");
  std::string out = dir.NativeFile("out");
  TCliPlace();
};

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

// A JWS figure file: the signature, the version at offset 200, zeros up to `size` bytes
// (452 is the whole header the probe reads).
TBytes JwsBytes(std::int32_t version, std::size_t size = 452);

// A JWK figure file: identification and two memo lines (ASCII) in header block 1, the
// comma-separated counts and scales in block 2.
TBytes JwkBytes(const std::string& comment1, const std::string& comment2, const std::string& items);

// The system's line end, as the names CSV for a spreadsheet has it.
std::string Nl();

// The 272 names of a settings file as the program reads them.
TConvertSettings ReadSettingsNames(const Text& path);

}  // namespace veltrano::clitest
