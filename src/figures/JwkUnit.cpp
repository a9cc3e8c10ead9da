// The JWK figure probe: identification, memo and the one block of number items.
#include "figures/JwkUnit.h"

#include <optional>

#include "jwc/JwcHeaderText.h"

namespace veltrano {

TJwkData::TJwkData() { DataInit(); }

TJwkData::~TJwkData() { DataFree(); }

// Assigning a fresh header resets every field at once, so scale and dispScale return to 1 while
// the counts and origin return to 0.
void TJwkData::DataInit() { Enthd = TEntJwkHeader{}; }

void TJwkData::DataFree() { DataInit(); }

bool TJwkData::FileCheck(std::u16string_view FName) const { return FileCheckFrom(nullptr, FName); }

bool TJwkData::FileCheck(TByteSource& source) const { return FileCheckFrom(&source, {}); }

bool TJwkData::FileCheckFrom(TByteSource* source, std::u16string_view FName) const {
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 64);
    std::uint8_t id[SignatureBytes + 1] = {};
    in.Read(id, SignatureBytes);
    if (AnsiBytesToText(id, sizeof id) != Signature) throw EInOutError(TFailureKind::NotJwk);
    return true;
  });
}

void TJwkData::SplitCommaList(std::u16string_view text, int count) { SplitCommaItems(text, count, Enthd.para); }

bool TJwkData::ReadHeaderBlocks(TBinaryReader& in) {
  const bool read = Guard([&] {
    DecodeIdBlock(ReadHeaderBlock(in), Enthd.jwID, Enthd.comment1, Enthd.comment2);

    // Items 0 to 3 are the counts, 4 and 5 the origin, and 6 to 8 the display scale, text spacing
    // and scale. The list is split in place into Enthd.para, which items merely refers to.
    SplitCommaList(DecodeItemBlockText(ReadHeaderBlock(in)), 9);
    const auto& items = Enthd.para;
    Enthd.lineCount = HeaderItemToInt(items[0]);
    Enthd.arcCount = HeaderItemToInt(items[1]);
    Enthd.tenCount = HeaderItemToInt(items[2]);
    Enthd.mojiCount = HeaderItemToInt(items[3]);
    Enthd.org_x = HeaderItemToFloat(items[4]);
    Enthd.org_y = HeaderItemToFloat(items[5]);
    Enthd.dispScale = HeaderItemToFloat(items[6]);
    Enthd.strSpace = HeaderItemToInt(items[7]);
    Enthd.scale = HeaderItemToFloat(items[8]);
    // A scale that is not positive is meaningless; NaN is caught by the same test.
    if (!(Enthd.scale > 1e-14)) Enthd.scale = 1.0f;
    return true;
  });
  // Placed after Guard so that the item texts are dropped on failure as well as on success.
  Enthd.para.clear();
  return read;
}

bool TJwkData::FileHeaderIn(std::u16string_view FName) { return FileHeaderInFrom(nullptr, FName); }

bool TJwkData::FileHeaderIn(TByteSource& source) { return FileHeaderInFrom(&source, {}); }

bool TJwkData::FileHeaderInFrom(TByteSource* source, std::u16string_view FName) {
  DataInit();
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), 512);
    return ReadHeaderBlocks(in);
  });
}

}  // namespace veltrano
