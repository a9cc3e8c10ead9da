// Writes the seed inputs of the fuzz targets with the program's own writers, and copies
// the real drawings when their folder is given.
//
//   make_seeds <corpus folder> [<real drawings folder>]
//
// Seeds go to <corpus folder>/<target>/ under fixed names, so running it again
// refreshes them without piling up copies.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/ConvertSettings.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"

using namespace veltrano;

namespace {

std::string corpusRoot;
int written = 0;

void WriteSeed(const std::string& target, const std::string& name, const void* data, std::size_t size) {
  const std::string folder = corpusRoot + "/" + target;
  ::mkdir(corpusRoot.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    return;
  }
  ++written;
}

void WriteSeed(const std::string& target, const std::string& name, const TBytes& bytes) {
  WriteSeed(target, name, bytes.data(), bytes.size());
}

// Names of every kind the writers meet: empty, ASCII, kanji, half-width katakana,
// a character code page 932 lacks, separators and quotes.
TConvertSettings SampleSettings(int variant) {
  TConvertSettings s;
  ResetConversionSettings(s);
  if (variant == 0) return s;
  static const char* const samples[] = {"Walls", "通り芯", "ｶﾀｶﾅ", "a,b\"c", "line\r\nbreak", "Ω≠😀", "", "X"};
  for (int g = 0; g < kGroupCount; ++g) s.GroupNames[g] = FromUtf8(samples[(g + variant) % 8]);
  for (int l = 0; l < kLayerCount; l += variant) s.LayerNames[l] = FromUtf8(samples[l % 8]) + IntToText(l);
  s.SxfColorNamesOn = variant % 2;
  s.SxfColorNamePrefix = FromUtf8("色");
  s.SxfLineTypeNamesOn = 1 - variant % 2;
  s.SxfLineTypeNamePrefix = FromUtf8("LT");
  s.UseUnicode = variant % 2 == 0;
  return s;
}

void SettingsSeeds() {
  for (int variant = 0; variant < 3; ++variant) {
    TWindowState window;
    window.preFolder = FromUtf8("/home/user/図面");
    window.DestFolder = FromUtf8("/home/user/out");
    window.FilterIndex = variant;
    const TConvertSettings settings = SampleSettings(variant);
    WriteSeed("settings_file", "seed-" + std::to_string(variant) + ".dat", SettingsFileBytes(window, settings));
    const std::string csv = NamesCsvText(settings);
    WriteSeed("names_csv", "seed-" + std::to_string(variant) + ".csv", csv.data(), csv.size());
  }
}

// The real drawings go to the targets that read their kind.
void RealSeeds(const std::string& realFolder) {
  struct Route {
    const char* ext;
    std::vector<const char*> targets;
  };
  const Route routes[] = {
      {"jww", {"jww_load_save", "jww_header"}},
      {"jwc", {"jwc_load_save"}},
      {"jws", {"jws_probe"}},
      {"jwk", {"jwk_probe"}},
  };
  for (const TFileField& f : ListFolder(FromUtf8(realFolder), u"*")) {
    if (f.dirf) continue;
    const Text ext = LowerExtOf(f.name);
    for (const Route& r : routes) {
      if (ext != FromUtf8(std::string(".") + r.ext)) continue;
      std::ifstream in(realFolder + "/" + ToUtf8(f.name), std::ios::binary);
      const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const char* target : r.targets) WriteSeed(target, "real-" + ToUtf8(f.name), bytes);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder> [<real drawings folder>]\n");
    return 2;
  }
  corpusRoot = argv[1];
  SettingsSeeds();
  if (argc > 2 && IsFolder(FromUtf8(argv[2]))) RealSeeds(argv[2]);
  std::printf("make_seeds: %d seed files in %s\n", written, corpusRoot.c_str());
  return 0;
}
