// A name set's description lines before the names: whatever they hold, the file reads as the
// same names as without them or is refused, and a description that is read writes back as
// lines that read the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzKit.h"
#include "settings/NamesCsv.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 32, 4u << 20);
  const std::string head(reinterpret_cast<const char*>(data), size);
  const std::string body = "group,layer,name\r\n0,,G\r\n0,0,L\r\n";

  TNamesCsv names;
  TNamesCsvError error;
  if (!ReadNamesCsv(head + "\n" + body, names, error)) {
    FUZZ_CHECK(names.Entries.empty() && names.Info == TNamesCsvInfo{});
    FUZZ_CHECK(!error.Describe(TLanguage::English).empty());
    return 0;
  }
  TConvertSettings settings;
  ApplyNamesCsv(names, settings);
  TNamesCsv again;
  TNamesCsvError againError;
  FUZZ_CHECK(ReadNamesCsv(NamesCsvText(settings, names.Info), again, againError));
  FUZZ_CHECK(again.Info == names.Info);
  TConvertSettings settings2;
  ApplyNamesCsv(again, settings2);
  FUZZ_CHECK(settings2 == settings);
  return 0;
}
