// The JWW probe and header reader used by the file list: any file must be recognised or
// refused without harm, and reading only the header must take no more than the file holds.
#include <cstdint>

#include "FuzzKit.h"
#include "jww/JwwUnit.h"

using namespace veltrano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  const Text in = fuzzkit::WriteInputFile("in.jww", data, size);
  TJwwData jww;
  const bool recognised = jww.FileCheck(in);
  const bool read = jww.FileHeaderIn(in);
  // A file the probe refuses has no header to read.
  if (!recognised) FUZZ_CHECK(!read);
  if (!read) FUZZ_CHECK(!jww.LastError().empty());
  jww.DataFree();
  fuzzkit::ClearPrivateFolder();
  return 0;
}
