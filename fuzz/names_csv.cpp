// The names CSV reader: any text must parse or be refused with a message, and the
// names of an accepted file must survive writing and reading again.
#include <cstdint>
#include <string_view>

#include "FuzzKit.h"
#include "settings/NamesCsv.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 32, 4u << 20);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TNamesCsv names;
  TNamesCsvError error;
  const bool ok = ReadNamesCsv(text, names, error);
  if (!ok) {
    FUZZ_CHECK(names.Entries.empty());
    FUZZ_CHECK(!error.Message().empty());
    FUZZ_CHECK(!error.ToString().empty());
    FUZZ_CHECK(!error.Describe(TLanguage::Japanese).empty());
  } else {
    FUZZ_CHECK(names.Entries.size() <= kGroupCount + kLayerCount);
    TConvertSettings settings;
    ApplyNamesCsv(names, settings);
    const std::string written = NamesCsvText(settings);
    TNamesCsv again;
    TNamesCsvError againError;
    FUZZ_CHECK(ReadNamesCsv(written, again, againError));
    TConvertSettings settings2;
    ApplyNamesCsv(again, settings2);
    FUZZ_CHECK(settings2 == settings);
  }

  // The file reader, which adds the size limit, agrees with the text reader.
  const Text path = fuzzkit::WriteInputFile("names.csv", data, size);
  TNamesCsv fromFile;
  TNamesCsvError fileError;
  const bool fileOk = ReadNamesCsvFile(path, fromFile, fileError);
  if (size <= kNamesCsvReadLimit) FUZZ_CHECK(fileOk == ok);
  fuzzkit::ClearPrivateFolder();
  return 0;
}
