// The JWS figure-file probe used by the file list: any file must be recognised or
// refused without harm, within a small multiple of its size in memory. The input is read from memory.
#include <cstdint>

#include "FuzzKit.h"
#include "figures/JwsUnit.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  TJwsData doc;
  TMemorySource probed(data, size), header(data, size);
  const bool recognised = doc.FileCheck(probed);
  const bool read = doc.FileHeaderIn(header);
  if (!recognised) FUZZ_CHECK(!read);
  doc.DataFree();
  return 0;
}
