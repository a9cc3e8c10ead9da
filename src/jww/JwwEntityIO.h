// Shared machinery of the entity list and the block definitions: the on-disk form of each
// entity record, a view over one list of entities (the drawing's or a definition's), and
// the reader and writer of a tagged entity list. Internal to src/jww.
#pragma once

#include <cstdint>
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
// inside it, as ReadArchiveText's `complete`.
bool SkipArchiveString(TBinaryReader& in);
// Whether the printable ASCII characters are themselves in code page 932 (asked of the
// converter once), so that ASCII texts need no conversion.
bool AsciiMapsToItself();

inline std::size_t AttrSizeOnDisk(std::int32_t version) { return version >= kFirstWidthVersion ? 15 : 13; }
inline std::size_t FixedSizeOnDisk(std::int32_t version, std::size_t fixedSize) {
  return version >= kFirstWidthVersion ? fixedSize : fixedSize - 2;
}

// Reads the first fixedSize bytes of a packed record that begins with its attribute, in the
// form of `version`; the old form leaves nPenWidth 0. True when all of it was obtained.
bool ReadEntityFixed(TBinaryReader& in, std::int32_t version, void* record, std::size_t fixedSize);
// Writes the first fixedSize bytes of such a record: the attribute through WriteEntityAttr,
// the rest as in memory.
void WriteEntityFixed(TBinaryWriter& out, std::int32_t version, std::int32_t kind, const void* record,
                      std::size_t fixedSize);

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

  // An order entry names an entity when its kind is 1..7 and its index lies below the counter.
  bool Names(const TEntJwwNo& entry) const {
    if (!IsEntityKind(entry.EntType) || entry.EntNo < 0) return false;
    return VisitKind(entry.EntType, [&](auto t) {
      const auto& a = Of<typename decltype(t)::type>();
      return entry.EntNo < *a.count && static_cast<std::size_t>(entry.EntNo) < a.items->size();
    });
  }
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
// Reads a class tag; false when the data ended. Throws EInOutError(TFailureKind::FileIO) for a
// name longer than the work buffer.
bool ReadClassTag(TBinaryReader& in, TClassTag& tag);
// Writes the tag of an object of `kind`: the class the first time, a reference afterwards.
void WriteClassTag(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TJwwArchiveState& state);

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
