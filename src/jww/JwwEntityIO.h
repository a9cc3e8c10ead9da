// Shared machinery of the entity list and the block definitions: the on-disk form of each
// entity record, a view over one list of entities (the drawing's or a definition's), and
// the reader and writer of a tagged entity list. Internal to src/jww.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "jww/JwwFormat.h"
#include "jww/JwwUnit.h"

namespace veltrano::jwwio {

using jwwformat::kFirstSxfVersion;
using jwwformat::kFirstWidthVersion;

// Archive strings (JwwArchive.cpp). A string in any of its forms, read whole or not at all:
// `complete` turns false where the data ended inside it, `clean` drops control characters,
// and `unicodeForm` is set (never cleared) when it is in the Unicode form.
Text ReadArchiveText(TBinaryReader& in, bool& complete, bool clean, bool& unicodeForm);
// Steps over a string in any of its forms without decoding it; false where the data ended
// inside it, as ReadArchiveText's `complete`; `unicodeForm` is set (never cleared) for the Unicode form.
bool SkipArchiveString(TBinaryReader& in, bool* unicodeForm = nullptr);

// Reads the first fixedSize bytes of a packed record that begins with its attribute, in the
// form of `version`; the old form leaves nPenWidth 0. True when all of it was obtained.
bool ReadEntityFixed(TBinaryReader& in, std::int32_t version, void* record, std::size_t fixedSize);
// The same in the old form only.
bool ReadEntityFixedOldForm(TBinaryReader& in, void* record, std::size_t fixedSize);
// The same for a size known when compiling: the common form is one copy of known length.
template <std::size_t FixedSize>
inline bool ReadEntityFixedOf(TBinaryReader& in, std::int32_t version, void* record) {
  if (version >= kFirstWidthVersion) return in.Read(record, FixedSize) == FixedSize;
  return ReadEntityFixedOldForm(in, record, FixedSize);
}

// ---- the attribute as written (JwwAttr.cpp holds WriteEntityAttr, which writes it)

// Extended line types 31..45 as the pre-extension line types that look alike.
inline std::uint8_t TranslatePenStyle(std::uint8_t style) {
  constexpr std::uint8_t kFrom31[] = {1, 4, 3, 6, 8, 8, 2, 5, 7, 6, 6, 8, 8, 17, 17};
  if (style >= 31 && style <= 45) return kFrom31[style - 31];
  if (style >= 46 && style <= 62) return 1;
  return style;
}

// Extended colours 101..116 as the nearest of the nine basic pen colours.
inline std::uint16_t TranslatePenColor(std::uint16_t color) {
  constexpr std::uint16_t kFrom101[] = {2, 8, 3, 6, 4, 5, 1, 2, 5, 8, 4, 3, 6, 5, 2, 2};
  if (color >= 101 && color <= 116) return kFrom101[color - 101];
  if (color >= 117 && color <= 356) return 1;
  return color;
}

inline bool PenStyleAllowed(std::int32_t kind, std::uint8_t style) {
  switch (kind) {
    case kJwwKindLine:
    case kJwwKindEnko:
      return (style >= 1 && style <= 9) || (style >= 11 && style <= 19) || (style >= 31 && style <= 62);
    case kJwwKindTen: return style == 1 || style == 100;
    case kJwwKindMoji: return style >= 1 && style <= 9;
    default: return true;
  }
}

inline bool PenColorAllowed(std::int32_t kind, std::uint16_t color) {
  const bool extended = color >= 101 && color <= 356;
  switch (kind) {
    case kJwwKindLine:
    case kJwwKindEnko:
    case kJwwKindTen:
    case kJwwKindMoji:
    case kJwwKindSunpo: return (color >= 1 && color <= 9) || extended;
    case kJwwKindSolid: return (color >= 1 && color <= 10) || extended;  // 10: the solid's own colour
    default: return true;
  }
}

// The attribute of an entity of `kind` (1..7, 8 block definition) as it is written for a
// target version: newer codes translated below 420, codes the kind does not allow replaced
// (by line type 1 and colour 1), layer, group and width out of range written as 0.
inline TEntJwwAttr AttrAsWritten(std::int32_t version, std::int32_t kind, TEntJwwAttr att) {
  if (version < kFirstSxfVersion) {
    if (kind == kJwwKindLine || kind == kJwwKindEnko) att.nPenStyle = TranslatePenStyle(att.nPenStyle);
    if (kind >= kJwwKindLine && kind <= kJwwKindSolid) att.nPenColor = TranslatePenColor(att.nPenColor);
  }
  if (!PenStyleAllowed(kind, att.nPenStyle)) att.nPenStyle = 1;
  if (!PenColorAllowed(kind, att.nPenColor)) att.nPenColor = 1;
  if (att.nLayer > 15) att.nLayer = 0;
  if (att.nGLayer > 15) att.nGLayer = 0;
  if (att.nPenWidth > 30000) att.nPenWidth = 0;
  return att;
}

// Old files have no nPenWidth: their attribute bytes 7.. are our bytes 9..
inline constexpr std::size_t kWidthOffset = 7;
inline constexpr std::size_t kWidthSize = 2;

// Puts the attribute in the form of `version` at `to`; returns the bytes put (15 or 13).
inline std::size_t PutAttr(std::uint8_t* to, std::int32_t version, const TEntJwwAttr& att) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&att);
  if (version >= kFirstWidthVersion) {
    std::memcpy(to, bytes, sizeof att);
    return sizeof att;
  }
  std::memcpy(to, bytes, kWidthOffset);
  std::memcpy(to + kWidthOffset, bytes + kWidthOffset + kWidthSize, sizeof att - kWidthOffset - kWidthSize);
  return sizeof att - kWidthSize;
}

// Writes the first fixedSize bytes of a record that begins with its attribute: the
// attribute as written for the kind and version (AttrAsWritten), the rest as in memory.
void WriteEntityFixed(TBinaryWriter& out, std::int32_t version, std::int32_t kind, const void* record,
                      std::size_t fixedSize);
// True where AttrAsWritten leaves the attribute as it is, as it does for nearly every entity
// written in the current form: a shortcut that never answers true where it would not.
inline bool AttrWrittenAsItIs(std::int32_t version, std::int32_t kind, const TEntJwwAttr& att) {
  return version >= kFirstSxfVersion && PenStyleAllowed(kind, att.nPenStyle) && PenColorAllowed(kind, att.nPenColor) &&
         att.nLayer <= 15 && att.nGLayer <= 15 && att.nPenWidth <= 30000;
}

// The same, for a kind and size known when compiling, put in one piece.
template <std::int32_t Kind, std::size_t FixedSize>
inline void WriteEntityFixedOf(TBinaryWriter& out, std::int32_t version, const void* record) {
  static_assert(FixedSize >= sizeof(TEntJwwAttr) && FixedSize <= TBinaryWriter::kMaxRoom);
  TEntJwwAttr att;
  std::memcpy(&att, record, sizeof att);
  std::uint8_t* to = out.Room(FixedSize);
  if (AttrWrittenAsItIs(version, Kind, att)) {
    std::memcpy(to, record, FixedSize);
    out.Advance(FixedSize);
    return;
  }
  const std::size_t put = PutAttr(to, version, AttrAsWritten(version, Kind, att));
  std::memcpy(to + put, static_cast<const std::uint8_t*>(record) + sizeof att, FixedSize - sizeof att);
  out.Advance(put + FixedSize - sizeof att);
}

// What the file says about each record kind: the order-list kind, the archive class name
// and the length of the part stored byte for byte (from version 351).
template <class R> struct TRecordForm;
template <> struct TRecordForm<TEntJwwLine> {
  static constexpr std::int32_t Kind = kJwwKindLine;
  static constexpr const char* ClassName = jwwformat::kClassLine;
  static constexpr std::size_t FixedSize = sizeof(TEntJwwLine);
};
template <> struct TRecordForm<TEntJwwEnko> {
  static constexpr std::int32_t Kind = kJwwKindEnko;
  static constexpr const char* ClassName = jwwformat::kClassArc;
  static constexpr std::size_t FixedSize = sizeof(TEntJwwEnko);
};
template <> struct TRecordForm<TEntJwwTen> {
  static constexpr std::int32_t Kind = kJwwKindTen;
  static constexpr const char* ClassName = jwwformat::kClassPoint;
  static constexpr std::size_t FixedSize = 35;
};
template <> struct TRecordForm<TEntJwwMoji> {
  static constexpr std::int32_t Kind = kJwwKindMoji;
  static constexpr const char* ClassName = jwwformat::kClassText;
  static constexpr std::size_t FixedSize = sizeof(TEntJwwMojiFixed);
};
template <> struct TRecordForm<TEntJwwSunpo> {
  static constexpr std::int32_t Kind = kJwwKindSunpo;
  static constexpr const char* ClassName = jwwformat::kClassDimension;
  static constexpr std::size_t FixedSize = 0;  // composite, see ReadRecord/WriteRecord
};
template <> struct TRecordForm<TEntJwwSolid> {
  static constexpr std::int32_t Kind = kJwwKindSolid;
  static constexpr const char* ClassName = jwwformat::kClassSolid;
  static constexpr std::size_t FixedSize = 79;
};
template <> struct TRecordForm<TEntJwwBlock> {
  static constexpr std::int32_t Kind = kJwwKindBlock;
  static constexpr const char* ClassName = jwwformat::kClassBlock;
  static constexpr std::size_t FixedSize = sizeof(TEntJwwBlock);
};
template <> struct TRecordForm<TEntJwwBlockDef> {
  static constexpr std::int32_t Kind = kJwwKindBlockDef;
  static constexpr const char* ClassName = jwwformat::kClassBlockDef;
  static constexpr std::size_t FixedSize = sizeof(TEntJwwBlockDefFixed);
};

// Calls f(std::type_identity<R>{}) for the record type of entity kind 1..7.
template <class F>
decltype(auto) VisitKind(std::int32_t kind, F&& f) {
  switch (kind) {
    case kJwwKindLine: return f(std::type_identity<TEntJwwLine>{});
    case kJwwKindEnko: return f(std::type_identity<TEntJwwEnko>{});
    case kJwwKindTen: return f(std::type_identity<TEntJwwTen>{});
    case kJwwKindMoji: return f(std::type_identity<TEntJwwMoji>{});
    case kJwwKindSunpo: return f(std::type_identity<TEntJwwSunpo>{});
    case kJwwKindSolid: return f(std::type_identity<TEntJwwSolid>{});
    default: return f(std::type_identity<TEntJwwBlock>{});
  }
}
inline bool IsEntityKind(std::int32_t kind) { return kind >= kJwwKindLine && kind <= kJwwKindBlock; }

// One list of entities: its order list and the seven arrays with their counters.
template <bool IsConst>
struct TEntityListView {
  template <class T> using Ptr = std::conditional_t<IsConst, const T*, T*>;
  template <class R> struct TArray {
    Ptr<std::vector<R>> items;
    Ptr<std::int32_t> count;
  };
  Ptr<std::vector<TEntJwwNo>> order;
  std::tuple<TArray<TEntJwwLine>, TArray<TEntJwwEnko>, TArray<TEntJwwTen>, TArray<TEntJwwMoji>,
             TArray<TEntJwwSunpo>, TArray<TEntJwwSolid>, TArray<TEntJwwBlock>>
      arrays;

  template <class R> const TArray<R>& Of() const { return std::get<TArray<R>>(arrays); }

  // An order entry names an entity when its kind is 1..7 and its index lies below the counter
  // and within the array: below the bound of its kind (index 0 of the bounds is unused).
  using TBounds = std::array<std::int64_t, kJwwKindBlock + 1>;
  TBounds Bounds() const {
    TBounds bounds{};
    for (std::int32_t kind = kJwwKindLine; kind <= kJwwKindBlock; ++kind) {
      bounds[kind] = VisitKind(kind, [&](auto t) {
        const auto& a = Of<typename decltype(t)::type>();
        return std::min<std::int64_t>(*a.count, static_cast<std::int64_t>(a.items->size()));
      });
    }
    return bounds;
  }
  static bool Names(const TBounds& bounds, const TEntJwwNo& entry) {
    return IsEntityKind(entry.EntType) && entry.EntNo >= 0 && entry.EntNo < bounds[entry.EntType];
  }
  bool Names(const TEntJwwNo& entry) const { return Names(Bounds(), entry); }
};
using TEntityLists = TEntityListView<false>;
using TConstEntityLists = TEntityListView<true>;

TEntityLists ListsOf(TJwwData& doc);
TConstEntityLists ListsOf(const TJwwData& doc);
TEntityLists ListsOf(TEntJwwBlockDef& def);
TConstEntityLists ListsOf(const TEntJwwBlockDef& def);

// Bytes an entity takes at least in the file (a class reference and the shortest fixed part),
// used to tell whether an announced count can be true before anything is allocated for it.
constexpr std::uint64_t kMinEntityBytes = 2 + 33;
// The same for a block definition: tag, fixed part, empty name, nested count.
constexpr std::uint64_t kMinBlockDefBytes = 2 + 25 + 1 + 2;
// Class names are read into a 2048-byte work buffer with room for a terminating zero.
constexpr std::size_t kMaxClassNameBytes = 2047;

// A class tag as read: a new class with its name bytes, or the index of a class referred to.
struct TClassTag {
  bool isNew = false;
  std::uint32_t classIndex = 0;
  std::size_t nameLength = 0;
  std::uint8_t name[kMaxClassNameBytes + 1];
};
inline constexpr std::uint16_t kNewClassTag = 0xFFFF;
inline constexpr std::uint16_t kLongClassTag = 0x7FFF;
inline constexpr std::uint16_t kClassTagBase = 0x8000;

// The rest of a class tag whose first word is read.
bool ReadClassTagAfter(TBinaryReader& in, std::uint16_t word, TClassTag& tag);
// Reads a class tag; false when the data ended. Throws EInOutError(TFailureKind::FileIO) for a
// name longer than the work buffer.
inline bool ReadClassTag(TBinaryReader& in, TClassTag& tag) {
  std::uint16_t word = 0;
  if (!in.ReadU16(word)) return false;
  if (word >= kClassTagBase && word != kNewClassTag) {  // most tags: a short reference
    tag.isNew = false;
    tag.nameLength = 0;
    tag.classIndex = static_cast<std::uint32_t>(word - kClassTagBase);
    return true;
  }
  return ReadClassTagAfter(in, word, tag);
}
// Writes the tag of an object of `kind`: the class the first time, a reference afterwards.
void WriteClassTagSlow(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TJwwArchiveState& state);
inline void WriteClassTag(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TJwwArchiveState& state) {
  const std::uint32_t classIndex = state.ClassIndex[kind];
  if (classIndex != 0 && classIndex < kLongClassTag) {  // most tags: a short reference
    out.WriteU16(static_cast<std::uint16_t>(kClassTagBase + classIndex));
    return;
  }
  WriteClassTagSlow(out, version, kind, state);
}

// Reads `count` tagged entities into `lists` (order list and counters start empty).
// Returns false when the data ended before all were read: the entities complete before
// the end stay, and the order list holds just their entries. Nothing is allocated for
// more entities than the remaining bytes can hold. Throws EInOutError for an unknown
// class name.
bool ReadEntities(TJwwData& doc, TBinaryReader& in, TJwwArchiveState& state, std::uint32_t count,
                  TEntityLists lists);

// Maps definition numbers to the numbers they are written under, as ChangeBlockNo does,
// without searching the definitions for every insert.
class TBlockNoMap {
 public:
  explicit TBlockNoMap(const TJwwData& doc);
  std::uint32_t operator()(std::uint32_t number) const;
  // Index of the first definition with that number, or -1.
  std::int32_t FindDef(std::uint32_t number) const {
    const auto it = first_.find(number);
    return it == first_.end() ? -1 : it->second;
  }

 private:
  const TJwwData& doc_;
  std::unordered_map<std::uint32_t, std::int32_t> first_;
};
// The number written for an insert of `number`, given the first definition with that number.
std::uint32_t WrittenBlockNo(const TEntJwwBlockDef* first, std::uint32_t number);

// The number of entries of an order list that name an entity (the ones written).
std::uint32_t CountWritable(const TConstEntityLists& lists, std::size_t orderCount);
void WriteEntities(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state,
                   const TConstEntityLists& lists, std::size_t orderCount, const TBlockNoMap& blockNo);

}  // namespace veltrano::jwwio
