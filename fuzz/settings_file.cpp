// The settings file reader: any file beside the program must load without harm, and
// what it loaded must survive a save and a second load unchanged.
#include <cstdint>

#include "FuzzKit.h"
#include "settings/ConvertSettings.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 32, 4u << 20);
  const Text path = fuzzkit::WriteInputFile("Veltrano.dat", data, size);

  TWindowState window;
  TConvertSettings settings;
  const TSettingsLoad loaded = LoadSettingsFile(path, window, settings);
  FUZZ_CHECK(loaded != TSettingsLoad::NoFile);
  FUZZ_CHECK(settings.GroupNames.size() == kGroupCount && settings.LayerNames.size() == kLayerCount);

  // The same bytes applied in memory, as a partial file.
  TWindowState partialWindow;
  TConvertSettings partialSettings;
  ApplySettingsFileBytes(TBytes(data, data + size), false, partialWindow, partialSettings);

  const Text copy = fuzzkit::FileText("copy.dat");
  FUZZ_CHECK(WriteSettingsFile(copy, window, settings));
  TWindowState window2;
  TConvertSettings settings2;
  FUZZ_CHECK(LoadSettingsFile(copy, window2, settings2) == TSettingsLoad::Read);
  FUZZ_CHECK(window2 == window);
  FUZZ_CHECK(settings2 == settings);

  fuzzkit::ClearPrivateFolder();
  return 0;
}
