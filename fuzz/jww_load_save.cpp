// JWW drawings: any file must load or be refused without harm; a drawing that loads
// must save in its own version, and what was saved must load again and, once the
// first save has normalised it, save to the very same bytes, so that nothing is lost
// or changed on the way through. The
// drawing is also saved in another version, which must load too. The images copied
// out into the work folder must all be gone after the clean-up. The drawings themselves
// go through memory: no file to write, flush and rename for each save.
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
  {
    TJwwData jww;
    Prepare(jww);
    TMemorySource probed(data, size), in(data, size);
    (void)jww.FileCheck(probed);
    if (jww.FileIn(in)) {
      const std::int32_t version = jww.Enthd.jwVer;
      // The string form the batch conversion chooses when the settings ask for ANSI.
      jww.SetFileOutOption(jww.MojiEncode ? 32 : 0);
      TMemorySink out1, out2, out3;
      if (!jww.FileOut(out1, version)) Report("a drawing that loaded did not save", jww);
      // The same document object again, as the batch conversion reuses it. The first
      // save may normalise values (clamps, defaults for impossible codes); from then on
      // a load and a save must give back the very same bytes.
      const TMemorySink* from = &out1;
      for (TMemorySink* to : {&out2, &out3}) {
        CleanUp(jww);
        Prepare(jww);
        TMemorySource saved(from->bytes);
        if (!jww.FileIn(saved)) Report("a saved drawing did not load", jww);
        jww.SetFileOutOption(jww.MojiEncode ? 32 : 0);
        if (!jww.FileOut(*to, version)) Report("a reloaded drawing did not save", jww);
        from = to;
      }
      FUZZ_CHECK(out2.bytes == out3.bytes);
      out1.bytes = TBytes();  // give the memory back before the next save
      out2.bytes = TBytes();

      std::uint32_t h = 0;
      for (std::size_t i = 0; i < size; i += 97) h = h * 31 + data[i];
      const std::int32_t otherVersion = kVersions[h % std::size(kVersions)];
      TMemorySink other;
      if (!jww.FileOut(other, otherVersion)) Report("a drawing did not save in another version", jww);
      TJwwData again;
      Prepare(again);
      TMemorySource otherSaved(other.bytes);
      if (!again.FileIn(otherSaved)) Report("a drawing saved in another version did not load", again);
      FUZZ_CHECK(again.Enthd.jwVer == otherVersion);
      CleanUp(again);
    }
    CleanUp(jww);
  }
  // Everything copied out was deleted again.
  FUZZ_CHECK(::rmdir(fuzzkit::NativeFile("work").c_str()) == 0);
  fuzzkit::ClearPrivateFolder();
  return 0;
}
