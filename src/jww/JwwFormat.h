// The facts of the JWW format in one place: signature, the versions at which the layout
// changes, the sizes of the header's tables and the archive's class names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrano::jwwformat {

inline constexpr char kSignature[] = "JwwData.";
inline constexpr char16_t kSignatureText[] = u"JwwData.";
inline constexpr std::size_t kSignatureBytes = 8;

// Versions are integers: 230 for 2.30, 700 for 7.00.
inline constexpr std::int32_t kMinVersion = 220;
inline constexpr std::int32_t kMaxVersion = 700;
// The header's later fields appear from these versions on.
inline constexpr std::int32_t kFirstLayerProtectVersion = 230;
inline constexpr std::int32_t kFirstPrintSettingsVersion = 300;
// Attributes carry nPenWidth (15 bytes instead of 13).
inline constexpr std::int32_t kFirstWidthVersion = 351;
// Extended (SXF) colours and line types and the dimensions' extended parts; nMaxDrawWid is
// clamped up to this version.
inline constexpr std::int32_t kFirstSxfVersion = 420;
// The print settings take their word form.
inline constexpr std::int32_t kFirstPrintWordVersion = 600;
// The image section follows the block definitions.
inline constexpr std::int32_t kFirstImageVersion = 700;

inline constexpr bool IsReadableVersion(std::int32_t version) {
  return version >= kMinVersion && version <= kMaxVersion;
}

// Header tables.
inline constexpr std::size_t kGroupCount = 16;
inline constexpr std::size_t kLayersPerGroup = 16;
inline constexpr std::size_t kLayerCount = kGroupCount * kLayersPerGroup;
inline constexpr std::size_t kPenColorCount = 10;
inline constexpr std::size_t kLineTypeCount = 8;
inline constexpr std::size_t kRandomLineCount = 5;
inline constexpr std::size_t kLineType3Count = 4;
inline constexpr std::size_t kColorExCount = 257;
inline constexpr std::size_t kLineTypeExCount = 33;
inline constexpr std::size_t kMojiTypeCount = 10;
// The first SXF colour and line type a user may name.
inline constexpr std::size_t kFirstUserColor = 17;
inline constexpr std::size_t kFirstUserLineType = 17;

// Archive class names of the record kinds.
inline constexpr char kClassLine[] = "CDataSen";
inline constexpr char kClassArc[] = "CDataEnko";
inline constexpr char kClassPoint[] = "CDataTen";
inline constexpr char kClassText[] = "CDataMoji";
inline constexpr char kClassDimension[] = "CDataSunpou";
inline constexpr char kClassSolid[] = "CDataSolid";
inline constexpr char kClassBlock[] = "CDataBlock";
inline constexpr char kClassBlockDef[] = "CDataList";

}  // namespace veltrano::jwwformat
