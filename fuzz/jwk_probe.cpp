// The JWK figure-file probe used by the file list: any file must be recognised or
// refused without harm, within a small multiple of its size in memory. The input is read from memory.
#include <cstdint>

#include "FuzzKit.h"
#include "figures/JwkUnit.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  TJwkData doc;
  TMemorySource probed(data, size), header(data, size);
  // The file list probes first and reads the header only of a recognised file; the
  // header reader itself does not look at the signature, so both run on every input.
  (void)doc.FileCheck(probed);
  (void)doc.FileHeaderIn(header);
  doc.DataFree();
  return 0;
}
