// JWC drawings: any file must load or be refused without harm; a drawing that loads
// must save, and what was saved must load again and save to the very same bytes. Reading
// the names alone must agree with the whole read wherever it answers.
// Two refusals of the save are the format's own limits, not faults: texts that no
// longer fit one segment once each record has its own copy, and header numbers whose
// written form outgrows its block (a short "1E99" is written as "3.4028235E38").
// Everything goes through memory: no file to write, flush and rename for each input.
#include <cstdint>
#include <cstdio>

#include "FuzzKit.h"
#include "jwc/JwcUnit.h"

using namespace veltrano;

namespace {

[[noreturn]] void Report(const char* what, const TJwcData& jwc) {
  std::fprintf(stderr, "%s: %s (%s)\n", what, jwc.LastError().c_str(), jwc.LastErrorDetail().c_str());
  fuzzkit::Fail(what, __FILE__, __LINE__);
}

bool BeyondTheFormat(const TJwcData& jwc) {
  return jwc.LastError() == FailureText(TFailureKind::JwcTextAreaFull) ||
         jwc.LastError() == FailureText(TFailureKind::JwcHeaderBlockTooLong);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  TJwcData jwc;
  TMemorySource probed(data, size), header(data, size), in(data, size);
  (void)jwc.FileCheck(probed);
  (void)jwc.FileHeaderIn(header);
  // The names check's read of the names alone: where it answers, the whole read agrees.
  TJwcData named;
  TMemorySource namesOnly(data, size);
  const bool quick = named.NamesIn(namesOnly);
  const bool whole = jwc.FileIn(in);
  if (quick) {
    if (!whole) Report("the names were read where the drawing was not", jwc);
    for (std::size_t i = 0; i < named.EntLay.size(); ++i)
      if (named.EntLay[i].name != jwc.EntLay[i].name) Report("a layer name read differently", jwc);
    for (std::size_t g = 0; g < named.EntLgrp.size(); ++g)
      if (named.EntLgrp[g].name != jwc.EntLgrp[g].name) Report("a group name read differently", jwc);
  }
  if (whole) {
    TMemorySink out1, out2;
    if (jwc.FileOut(out1)) {
      jwc.DataFree();
      TMemorySource saved(out1.bytes);
      if (!jwc.FileIn(saved)) Report("a saved drawing did not load", jwc);
      if (!jwc.FileOut(out2)) Report("a reloaded drawing did not save", jwc);
      FUZZ_CHECK(out1.bytes == out2.bytes);
    } else if (!BeyondTheFormat(jwc)) {
      Report("a drawing that loaded did not save", jwc);
    }
  }
  jwc.DataFree();
  return 0;
}
