// The JWW probe and header reader used by the file list: any file must be recognised or
// refused without harm, reading only the header must take no more than the file holds,
// and the list's and the names check's own passes over the header must agree with the two.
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
  // The file list's one pass shows a version exactly where both succeed, and theirs.
  TMemorySource listed(data, size);
  std::int32_t version = 0;
  Text memo;
  const bool shown = TJwwData::ProbeHeader(listed, version, memo);
  FUZZ_CHECK(shown == (recognised && read));
  if (shown) FUZZ_CHECK(version == jww.Enthd.jwVer && memo == jww.Enthd.strMemo);
  // The names check's pass: the same answer, and the names the full header read gives.
  TMemorySource named(data, size);
  Text layers[256], groups[16];
  const bool namesShown = TJwwData::ProbeNames(named, version, layers, groups);
  FUZZ_CHECK(namesShown == shown);
  if (namesShown) {
    for (int i = 0; i < 256; ++i) FUZZ_CHECK(layers[i] == jww.EntLay[i].aStrLayName);
    for (int g = 0; g < 16; ++g) FUZZ_CHECK(groups[g] == jww.EntLgrp[g].aStrGLayName);
  }
  jww.DataFree();
  return 0;
}
