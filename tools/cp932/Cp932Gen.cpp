// Writes src/util/Cp932Table.cpp, the program's one code page 932 table, from ICU's
// "windows-31j" converter, which decodes and encodes as Windows' code page 932 does:
//   veltrano-cp932-gen src/util/Cp932Table.cpp
// Decoding takes every byte pair ICU decodes (its round trips and the NEC and IBM
// duplicates, which it decodes to one code point each, as Windows does). Encoding is the
// decoding read backwards with the duplicates' preferred pair; the generator checks that
// this gives ICU's own encoding of every code point and fails otherwise. The look-alikes
// are the characters other systems type for ones the code page holds: the signs below and
// the kanji ICU's fallbacks map to their older forms.
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned kTrailFirst = 0x40, kTrailLast = 0xFC, kTrailCount = kTrailLast - kTrailFirst + 1;
constexpr char16_t kNone = 0xFFFF;
constexpr unsigned kLeadWithoutRow = 255;

// What Windows' code page 932 decodes the single bytes to where ICU's table says otherwise:
// the three control codes ICU takes from IBM's tables, and the bytes no character starts with.
const std::map<unsigned, char16_t> kWindowsSingleBytes = {
    {0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F}, {0x80, 0x0080},
    {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

// Characters the code page holds only as a look-alike, and that look-alike: JIS X 0208's
// code points as other Japanese systems decode them, the Latin-1 signs Windows decodes to
// their full-width forms, and the yen sign, which Japanese fonts draw for 0x5C.
const std::pair<char16_t, char16_t> kLookAlikes[] = {
    {0x00A2, 0xFFE0},  // CENT SIGN -> FULLWIDTH CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN -> FULLWIDTH POUND SIGN
    {0x00A5, 0x005C},  // YEN SIGN -> 0x5C
    {0x00A6, 0xFFE4},  // BROKEN BAR -> FULLWIDTH BROKEN BAR
    {0x00AC, 0xFFE2},  // NOT SIGN -> FULLWIDTH NOT SIGN
    {0x2014, 0x2015},  // EM DASH -> HORIZONTAL BAR
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE -> PARALLEL TO
    {0x203E, 0x007E},  // OVERLINE -> 0x7E, which JIS X 0201 fonts draw as an overline
    {0x2212, 0xFF0D},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {0x301C, 0xFF5E},  // WAVE DASH -> FULLWIDTH TILDE
};

[[noreturn]] void Fail(const char* what, unsigned code) {
  std::fprintf(stderr, "veltrano-cp932-gen: %s %04X\n", what, code);
  std::exit(1);
}

UConverter* Open() {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open("windows-31j", &status);
  if (U_FAILURE(status)) Fail("no windows-31j converter", 0);
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return c;
}

// The one code unit ICU decodes the bytes to, or kNone.
char16_t IcuDecode(UConverter* c, const char* bytes, int size) {
  UChar out[4];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(c);
  const int n = ucnv_toUChars(c, out, 4, bytes, size, &status);
  return U_SUCCESS(status) && n == 1 ? out[0] : kNone;
}

// ICU's bytes for one code unit (no fallbacks), empty when it has none.
std::string IcuEncode(UConverter* c, char16_t u) {
  char out[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(c);
  const UChar in = u;
  const int n = ucnv_fromUChars(c, out, sizeof out, &in, 1, &status);
  return U_SUCCESS(status) ? std::string(out, static_cast<std::size_t>(n)) : std::string();
}

bool IsNecSelectedIbm(unsigned lead) { return lead == 0xED || lead == 0xEE; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: veltrano-cp932-gen OUTPUT.cpp\n");
    return 2;
  }
  UConverter* icu = Open();

  std::array<char16_t, 256> single{};
  std::array<bool, 256> lead{};
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    single[b] = IcuDecode(icu, &byte, 1);
    lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);  // Windows' lead bytes
    if (lead[b]) continue;
    if (auto it = kWindowsSingleBytes.find(b); it != kWindowsSingleBytes.end()) single[b] = it->second;
    if (single[b] == kNone) Fail("single byte without a character", b);
  }

  std::vector<unsigned> leads;
  std::vector<std::array<char16_t, kTrailCount>> rows;
  for (unsigned b = 0; b < 256; ++b) {
    if (!lead[b]) continue;
    std::array<char16_t, kTrailCount> row;
    row.fill(kNone);
    bool any = false;
    for (unsigned t = kTrailFirst; t <= kTrailLast; ++t) {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
      row[t - kTrailFirst] = IcuDecode(icu, pair, 2);
      any = any || row[t - kTrailFirst] != kNone;
    }
    if (!any) continue;
    leads.push_back(b);
    rows.push_back(row);
  }

  // The decoding read backwards: single bytes first, then the pairs by lead byte with the
  // NEC-selected IBM rows last, the first pair of a character winning. This is the rule
  // the program's encoder applies; it must give ICU's (Windows') preferred pairs.
  std::vector<std::string> encode(0x10000);
  for (unsigned b = 0; b < 256; ++b)
    if (!lead[b] && encode[single[b]].empty()) encode[single[b]] = std::string(1, static_cast<char>(b));
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t r = 0; r < leads.size(); ++r) {
      if (IsNecSelectedIbm(leads[r]) != (pass == 1)) continue;
      for (unsigned t = 0; t < kTrailCount; ++t) {
        const char16_t u = rows[r][t];
        if (u != kNone && encode[u].empty())
          encode[u] = std::string{static_cast<char>(leads[r]), static_cast<char>(t + kTrailFirst)};
      }
    }
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const bool windowsOwn = std::any_of(kWindowsSingleBytes.begin(), kWindowsSingleBytes.end(),
                                        [u](const auto& single) { return single.second == u; });
    // ICU applies the fallbacks of private-use characters even when told not to: those
    // that do not decode back are no mapping.
    std::string icuBytes = IcuEncode(icu, static_cast<char16_t>(u));
    if (!icuBytes.empty() && IcuDecode(icu, icuBytes.data(), static_cast<int>(icuBytes.size())) != u) icuBytes.clear();
    if (!windowsOwn && icuBytes != encode[u]) Fail("encoding differs from ICU's at", u);
  }
  std::vector<std::pair<char16_t, char16_t>> lookAlikes(std::begin(kLookAlikes), std::end(kLookAlikes));
  // The kanji whose newer form (JIS X 0213:2004, 剝 U+525D) the code page holds in its older
  // form (剥 U+5265), as ICU's fallbacks give them.
  UConverter* fallbacks = Open();
  ucnv_setFallback(fallbacks, true);
  const auto isKanji = [](unsigned u) { return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF); };
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (!isKanji(u) || !encode[u].empty()) continue;
    const std::string bytes = IcuEncode(fallbacks, static_cast<char16_t>(u));
    if (bytes.empty()) continue;
    const char16_t held = IcuDecode(icu, bytes.data(), static_cast<int>(bytes.size()));
    if (held != kNone && isKanji(held) && encode[held] == bytes) lookAlikes.emplace_back(static_cast<char16_t>(u), held);
  }
  ucnv_close(fallbacks);
  std::sort(lookAlikes.begin(), lookAlikes.end());
  for (const auto& [from, to] : lookAlikes)
    if (!encode[from].empty() || encode[to].empty()) Fail("look-alike pair does not fit", from);
  ucnv_close(icu);

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) Fail("cannot write the output", 0);
  std::fprintf(out,
               "// Code page 932 as Windows converts it. Generated by tools/cp932/Cp932Gen.cpp from ICU's\n"
               "// \"windows-31j\" converter: do not edit, run `veltrano-cp932-gen` instead.\n"
               "#include \"util/Cp932Table.h\"\n\n#include <iterator>\n\nnamespace veltrano::cp932 {\n\n");
  std::fprintf(out, "const char16_t kSingleBytes[256] = {");
  for (unsigned b = 0; b < 256; ++b)
    std::fprintf(out, "%s0x%04X,", b % 8 == 0 ? "\n    " : " ", static_cast<unsigned>(lead[b] ? kNone : single[b]));
  std::fprintf(out, "\n};\n\nconst std::uint8_t kLeadRows[256] = {");
  for (unsigned b = 0, r = 0; b < 256; ++b) {
    const bool row = r < leads.size() && leads[r] == b;
    std::fprintf(out, "%s%u,", b % 16 == 0 ? "\n    " : " ", row ? ++r : lead[b] ? kLeadWithoutRow : 0u);
  }
  std::fprintf(out, "\n};\n\nconst char16_t kPairs[][kTrailCount] = {\n");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::fprintf(out, "    {  // 0x%02X\n", leads[r]);
    for (unsigned t = 0; t < kTrailCount; ++t)
      std::fprintf(out, "%s0x%04X,%s", t % 8 == 0 ? "        " : " ", static_cast<unsigned>(rows[r][t]),
                   t % 8 == 7 || t + 1 == kTrailCount ? "\n" : "");
    std::fprintf(out, "    },\n");
  }
  std::fprintf(out, "};\n\nconst TLookAlike kLookAlikes[] = {\n");
  for (const auto& [from, to] : lookAlikes)
    std::fprintf(out, "    {0x%04X, 0x%04X},\n", static_cast<unsigned>(from), static_cast<unsigned>(to));
  std::fprintf(out, "};\nconst std::size_t kLookAlikeCount = std::size(kLookAlikes);\n\n}  // namespace veltrano::cp932\n");
  std::fprintf(stderr, "%zu rows of lead bytes, %zu look-alikes\n", rows.size(), lookAlikes.size());
  return std::fclose(out) == 0 ? 0 : 1;
}
