// Dumps this build's code page 932 conversion in both directions, one line per input, so
// that the tables of two systems can be compared with diff (tools/cp932/compare-builds.sh):
//   E XXXX: B1 B2     every UTF-16 code unit encoded
//   D XX: XXXX ...    every single byte decoded
//   D XXYY: XXXX ...  every two-byte sequence decoded
#include <cstdio>
#include <string>

#include "util/Cp932.h"

namespace {

void PrintUnits(std::FILE* out, const veltrano::Text& text) {
  for (char16_t c : text) std::fprintf(out, " %04X", static_cast<unsigned>(c));
  std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* out = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    const veltrano::TBytes bytes = veltrano::EncodeCp932(std::u16string_view(&c, 1));
    std::fprintf(out, "E %04X:", u);
    for (auto b : bytes) std::fprintf(out, " %02X", static_cast<unsigned>(b));
    std::fputc('\n', out);
  }
  for (unsigned b = 0; b <= 0xFF; ++b) {
    const std::uint8_t byte = static_cast<std::uint8_t>(b);
    std::fprintf(out, "D %02X:", b);
    PrintUnits(out, veltrano::DecodeCp932(&byte, 1));
  }
  for (unsigned pair = 0; pair <= 0xFFFF; ++pair) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(pair >> 8), static_cast<std::uint8_t>(pair & 0xFF)};
    std::fprintf(out, "D %04X:", pair);
    PrintUnits(out, veltrano::DecodeCp932(bytes, 2));
  }
  return out == stdout || std::fclose(out) == 0 ? 0 : 1;
}
