// The JWK figure-file probe used by the file list: any file must be recognised or
// refused without harm, within a small multiple of its size in memory.
#include <cstdint>

#include "FuzzKit.h"
#include "figures/JwkUnit.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  const Text in = fuzzkit::WriteInputFile("in.jwk", data, size);
  TJwkData doc;
  const bool recognised = doc.FileCheck(in);
  const bool read = doc.FileHeaderIn(in);
  if (!recognised) FUZZ_CHECK(!read);
  doc.DataFree();
  fuzzkit::ClearPrivateFolder();
  return 0;
}
