// JWW drawings: any file must load or be refused without harm; a drawing that loads
// must save in its own version, and what was saved must load again and save to the
// very same bytes, so that nothing read is lost or changed on the way through. The
// drawing is also saved in another version, which must load too. The images copied
// out into the work folder must all be gone after the clean-up.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "FuzzKit.h"
#include "jww/JwwUnit.h"

using namespace veltrano;

namespace {

constexpr std::int32_t kVersions[] = {220, 230, 250, 300, 351, 400, 420, 500, 600, 699, 700};

void Prepare(TJwwData& jww) {
  jww.BindImageFolder = fuzzkit::FileText("work/");
  jww.BindImageExp = true;
  jww.BindImageExr = true;
}

// The batch conversion's clean-up after each file.
void CleanUp(TJwwData& jww) {
  jww.BindImageDeleteGzFile();
  jww.BindImageDeleteNonGzFile();
  jww.DataFree();
  jww.BindImageInit();
}

[[noreturn]] void Report(const char* what, const TJwwData& jww) {
  std::fprintf(stderr, "%s: %s (%s)\n", what, jww.LastError().c_str(), jww.LastErrorDetail().c_str());
  fuzzkit::Fail(what, __FILE__, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::TMemoryBound bound(size, 64, 8u << 20);
  ::mkdir(fuzzkit::NativeFile("work").c_str(), 0700);
  const Text in = fuzzkit::WriteInputFile("in.jww", data, size);
  const Text out1 = fuzzkit::FileText("out1.jww");
  const Text out2 = fuzzkit::FileText("out2.jww");
  const Text out3 = fuzzkit::FileText("out3.jww");

  {
    TJwwData jww;
    Prepare(jww);
    (void)jww.FileCheck(in);
    if (jww.FileIn(in)) {
      const std::int32_t version = jww.Enthd.jwVer;
      if (!jww.FileOut(out1, version)) Report("a drawing that loaded did not save", jww);
      // The same document object again, as the batch conversion reuses it.
      CleanUp(jww);
      Prepare(jww);
      if (!jww.FileIn(out1)) Report("a saved drawing did not load", jww);
      if (!jww.FileOut(out2, version)) Report("a reloaded drawing did not save", jww);
      FUZZ_CHECK(fuzzkit::ReadWholeFile("out1.jww") == fuzzkit::ReadWholeFile("out2.jww"));

      std::uint32_t h = 0;
      for (std::size_t i = 0; i < size; i += 97) h = h * 31 + data[i];
      const std::int32_t other = kVersions[h % std::size(kVersions)];
      if (!jww.FileOut(out3, other)) Report("a drawing did not save in another version", jww);
      TJwwData again;
      Prepare(again);
      if (!again.FileIn(out3)) Report("a drawing saved in another version did not load", again);
      FUZZ_CHECK(again.Enthd.jwVer == other);
      CleanUp(again);
    }
    CleanUp(jww);
  }
  // Everything copied out was deleted again.
  FUZZ_CHECK(::rmdir(fuzzkit::NativeFile("work").c_str()) == 0);
  fuzzkit::ClearPrivateFolder();
  return 0;
}
