// The JWW probe and header reader used by the file list: any file must be recognised or
// refused without harm, and reading only the header must take no more than the file holds.
// The input is read from memory: opening the file is the same few lines for every format.
#include <cstdint>

#include "FuzzKit.h"
#include "jww/JwwUnit.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  TJwwData jww;
  TMemorySource probed(data, size), header(data, size);
  const bool recognised = jww.FileCheck(probed);
  const bool read = jww.FileHeaderIn(header);
  // A file the probe refuses has no header to read.
  if (!recognised) FUZZ_CHECK(!read);
  if (!read) FUZZ_CHECK(!jww.LastError().empty());
  jww.DataFree();
  return 0;
}
