// The facts of the JWC format (JW_CAD for DOS drawings) in one place: signature, block
// sizes, the item counts of the text header blocks and the fixed table sizes.
#pragma once

namespace veltrano {

// The first 20 bytes of every JWC file.
inline constexpr char16_t kJwcSignature[] = u"jw_cad(c)data.......";
inline constexpr int kJwcSignatureBytes = 20;
// The identification's character at this index is "f" when group scales are 4-byte floats.
inline constexpr int kJwcScaleFlagIndex = 22;

inline constexpr int kJwcHeaderBlockBytes = 200;
// Items of the comma-separated header blocks 2, 3 and 4.
inline constexpr int kJwcBlock2Items = 32;
inline constexpr int kJwcBlock3Items = 28;
inline constexpr int kJwcBlock4Items = 22;
// A drawWidth of 0 reads as this paper width.
inline constexpr int kJwcDefaultDrawWidth = 518;

// Fixed table sizes of every JWC file.
inline constexpr int kJwcVtenCount = 101;
inline constexpr int kJwcMojiTypeCount = 11;
inline constexpr int kJwcGroupCount = 16;
inline constexpr int kJwcLayerCount = 256;
inline constexpr int kJwcLayerNameBytes = 8;
inline constexpr int kJwcGroupNameBytes = 16;

// Where a new drawing's text string area lies (segment 6000, offset 0), and the first
// address that four hexadecimal digits of segment can no longer express.
inline constexpr int kJwcResetTextAreaAddress = 0x60000;
inline constexpr int kJwcTextAreaAddressLimit = 0x100000;

}  // namespace veltrano
