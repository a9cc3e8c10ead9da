// The entity records and the entity list: class tags, the record of each kind with its
// tail, the repairs made on reading and the clamps made on writing. The same code reads
// and writes the nested lists of block definitions (JwwBlocks.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>

#include "jww/JwwEntityIO.h"

namespace veltrano {
namespace jwwio {

namespace {

constexpr std::uint8_t kPenStyleTenTail = 100;    // a point with code, angle and scale
constexpr std::uint16_t kPenColorSolidTail = 10;  // a solid with its own colour value
constexpr std::size_t kTenTailOffset = 35;
constexpr std::size_t kTenTailSize = 20;
constexpr std::size_t kSolidTailOffset = 79;
constexpr std::size_t kSolidTailSize = 4;

template <class R>
std::uint8_t* BytesOf(R& record) {
  return reinterpret_cast<std::uint8_t*>(&record);
}
template <class R>
const std::uint8_t* BytesOf(const R& record) {
  return reinterpret_cast<const std::uint8_t*>(&record);
}

template <class R>
bool ReadFixedOf(TBinaryReader& in, std::int32_t version, R& record) {
  return ReadEntityFixedOf<TRecordForm<R>::FixedSize>(in, version, &record);
}
template <class R>
void WriteFixedOf(TBinaryWriter& out, std::int32_t version, const R& record) {
  WriteEntityFixedOf<TRecordForm<R>::Kind, TRecordForm<R>::FixedSize>(out, version, &record);
}

// ---- reading, by kind

bool ReadTen(TBinaryReader& in, std::int32_t version, TEntJwwTen& ten, double scaleWithoutTail) {
  if (!ReadFixedOf(in, version, ten)) return false;
  if (ten.att.nPenStyle == kPenStyleTenTail) {
    return in.Read(BytesOf(ten) + kTenTailOffset, kTenTailSize) == kTenTailSize;
  }
  ten.nCode = 0;
  ten.radKaitenKaku = 0.0;
  ten.dBairitsu = scaleWithoutTail;
  return true;
}

void RepairMoji(TEntJwwMoji& moji) {
  if (!IsFiniteNumber(moji.dSizeX)) moji.dSizeX = 3.0;
  if (!IsFiniteNumber(moji.dSizeY)) moji.dSizeY = 3.0;
  if (!IsFiniteNumber(moji.dKankaku)) moji.dKankaku = 0.0;
}

bool ReadMoji(TJwwData& doc, TBinaryReader& in, std::int32_t version, TEntJwwMoji& moji) {
  if (!ReadEntityFixedOf<TRecordForm<TEntJwwMoji>::FixedSize>(in, version, static_cast<TEntJwwMojiFixed*>(&moji))) {
    return false;
  }
  bool fontComplete = false, strComplete = false;
  // Kept as they stand, control characters and line marks too: they are written back so.
  moji.strFontName = doc.ReadArchiveString(in, fontComplete);
  moji.str = doc.ReadArchiveString(in, strComplete);
  RepairMoji(moji);
  return fontComplete && strComplete;
}

bool ReadRecord(TJwwData&, TBinaryReader& in, std::int32_t version, TEntJwwLine& r) { return ReadFixedOf(in, version, r); }
bool ReadRecord(TJwwData&, TBinaryReader& in, std::int32_t version, TEntJwwEnko& r) { return ReadFixedOf(in, version, r); }
bool ReadRecord(TJwwData&, TBinaryReader& in, std::int32_t version, TEntJwwBlock& r) { return ReadFixedOf(in, version, r); }
bool ReadRecord(TJwwData&, TBinaryReader& in, std::int32_t version, TEntJwwTen& r) { return ReadTen(in, version, r, 1.0); }
bool ReadRecord(TJwwData& doc, TBinaryReader& in, std::int32_t version, TEntJwwMoji& r) {
  return ReadMoji(doc, in, version, r);
}

bool ReadRecord(TJwwData&, TBinaryReader& in, std::int32_t version, TEntJwwSolid& r) {
  if (!ReadFixedOf(in, version, r)) return false;
  if (r.att.nPenColor == kPenColorSolidTail) {
    return in.Read(BytesOf(r) + kSolidTailOffset, kSolidTailSize) == kSolidTailSize;
  }
  r.Color = 0;
  return true;
}

bool ReadRecord(TJwwData& doc, TBinaryReader& in, std::int32_t version, TEntJwwSunpo& r) {
  if (!doc.ReadEntityAttr(in, r.att)) return false;
  if (!ReadFixedOf(in, version, r.Sen)) return false;
  if (!ReadMoji(doc, in, version, r.Moji)) return false;
  if (version >= kFirstSxfVersion) {
    if (!in.ReadValue(r.bSxfMode)) return false;
    if (!ReadFixedOf(in, version, r.Ho1) || !ReadFixedOf(in, version, r.Ho2)) return false;
    // Points of a dimension without their tail have scale 0, unlike standalone points.
    for (TEntJwwTen* ten : {&r.Te1, &r.Te2, &r.Kt1, &r.Kt2}) {
      if (!ReadTen(in, version, *ten, 0.0)) return false;
    }
    return true;
  }
  // Older files store no parts beyond the text: they take the dimension's attribute.
  r.bSxfMode = 0;
  for (TEntJwwLine* line : {&r.Ho1, &r.Ho2}) {
    *line = TEntJwwLine{};
    TJwwData::CopyEntityAttr(r.att, line->att);
  }
  for (TEntJwwTen* ten : {&r.Te1, &r.Te2, &r.Kt1, &r.Kt2}) {
    *ten = TEntJwwTen{};
    TJwwData::CopyEntityAttr(r.att, ten->att);
    ten->att.nPenStyle = 0;
  }
  return true;
}

// ---- writing, by kind

double ClampMojiSize(double size) {
  size = std::fabs(size);
  if (size < 1e-10) return 1e-10;
  if (size > 1e10) return 1e10;
  return size;
}

void WriteTen(TBinaryWriter& out, std::int32_t version, const TEntJwwTen& ten) {
  WriteFixedOf(out, version, ten);
  if (ten.att.nPenStyle == kPenStyleTenTail) out.Write(BytesOf(ten) + kTenTailOffset, kTenTailSize);
}

void WriteMoji(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, const TEntJwwMoji& moji) {
  TEntJwwMojiFixed fixed = moji;
  fixed.dSizeX = ClampMojiSize(fixed.dSizeX);
  fixed.dSizeY = ClampMojiSize(fixed.dSizeY);
  WriteEntityFixedOf<kJwwKindMoji, sizeof fixed>(out, version, &fixed);
  // The drawing's own font name and text, as they were read.
  doc.WriteArchiveString(out, moji.strFontName);
  doc.WriteArchiveString(out, moji.str);
}

void WriteRecord(const TJwwData&, TBinaryWriter& out, std::int32_t version, const TEntJwwLine& r, const TBlockNoMap&) {
  WriteFixedOf(out, version, r);
}
void WriteRecord(const TJwwData&, TBinaryWriter& out, std::int32_t version, const TEntJwwEnko& r, const TBlockNoMap&) {
  WriteFixedOf(out, version, r);
}
void WriteRecord(const TJwwData&, TBinaryWriter& out, std::int32_t version, const TEntJwwTen& r, const TBlockNoMap&) {
  WriteTen(out, version, r);
}
void WriteRecord(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, const TEntJwwMoji& r,
                 const TBlockNoMap&) {
  WriteMoji(doc, out, version, r);
}
void WriteRecord(const TJwwData&, TBinaryWriter& out, std::int32_t version, const TEntJwwSolid& r, const TBlockNoMap&) {
  WriteFixedOf(out, version, r);
  if (r.att.nPenColor == kPenColorSolidTail) out.Write(BytesOf(r) + kSolidTailOffset, kSolidTailSize);
}
void WriteRecord(const TJwwData&, TBinaryWriter& out, std::int32_t version, const TEntJwwBlock& r,
                 const TBlockNoMap& blockNo) {
  TEntJwwBlock written = r;
  written.nNumber = blockNo(r.nNumber);
  WriteFixedOf(out, version, written);
}
void WriteRecord(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, const TEntJwwSunpo& r,
                 const TBlockNoMap&) {
  TJwwData::WriteEntityAttr(out, version, kJwwKindSunpo, r.att);
  WriteFixedOf(out, version, r.Sen);
  WriteMoji(doc, out, version, r.Moji);
  // Older versions have no place for the auxiliary lines and points.
  if (version < kFirstSxfVersion) return;
  out.WriteValue(r.bSxfMode);
  WriteFixedOf(out, version, r.Ho1);
  WriteFixedOf(out, version, r.Ho2);
  for (const TEntJwwTen* ten : {&r.Te1, &r.Te2, &r.Kt1, &r.Kt2}) WriteTen(out, version, *ten);
}

std::int32_t KindOfClassName(const Text& name) {
  for (std::int32_t kind = kJwwKindLine; kind <= kJwwKindBlock; ++kind) {
    const char* className = VisitKind(kind, [](auto t) { return TRecordForm<typename decltype(t)::type>::ClassName; });
    if (name == Text(className, className + std::strlen(className))) return kind;
  }
  return 0;
}

template <class View, class Doc>
View ListsOfDoc(Doc& doc) {
  View v;
  v.order = &doc.EntNo;
  v.arrays = {{&doc.EntLine, &doc.EntLineN},   {&doc.EntEnko, &doc.EntEnkoN},   {&doc.EntTen, &doc.EntTenN},
              {&doc.EntMoji, &doc.EntMojiN},   {&doc.EntSunpo, &doc.EntSunpoN}, {&doc.EntSolid, &doc.EntSolidN},
              {&doc.EntBlock, &doc.EntBlockN}};
  return v;
}

template <class View, class Def>
View ListsOfDef(Def& def) {
  View v;
  v.order = &def.mNo;
  v.arrays = {{&def.mLine, &def.mLineN},   {&def.mEnko, &def.mEnkoN},   {&def.mTen, &def.mTenN},
              {&def.mMoji, &def.mMojiN},   {&def.mSunpo, &def.mSunpoN}, {&def.mSolid, &def.mSolidN},
              {&def.mBlock, &def.mBlockN}};
  return v;
}

}  // namespace

TEntityLists ListsOf(TJwwData& doc) { return ListsOfDoc<TEntityLists>(doc); }
TConstEntityLists ListsOf(const TJwwData& doc) { return ListsOfDoc<TConstEntityLists>(doc); }
TEntityLists ListsOf(TEntJwwBlockDef& def) { return ListsOfDef<TEntityLists>(def); }
TConstEntityLists ListsOf(const TEntJwwBlockDef& def) { return ListsOfDef<TConstEntityLists>(def); }

bool ReadClassTagAfter(TBinaryReader& in, std::uint16_t word, TClassTag& tag) {
  tag.isNew = word == kNewClassTag;
  tag.nameLength = 0;
  if (tag.isNew) {
    std::uint16_t schema = 0, length = 0;
    if (!in.ReadU16(schema) || !in.ReadU16(length)) return false;
    if (length > kMaxClassNameBytes) throw EInOutError(TFailureKind::FileIO);
    tag.nameLength = length;
    return in.Read(tag.name, length) == length;
  }
  if (word == kLongClassTag) {
    std::uint32_t index = 0;
    if (!in.ReadU32(index)) return false;
    tag.classIndex = index & 0x7FFFFFFFu;
    return true;
  }
  // Below 0x8000 the index would be negative: such a tag refers to no class (index 0).
  tag.classIndex = word >= kClassTagBase ? static_cast<std::uint32_t>(word - kClassTagBase) : 0;
  return true;
}

void WriteClassTagSlow(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TJwwArchiveState& state) {
  std::uint32_t& classIndex = state.ClassIndex[kind];
  if (classIndex != 0) {
    TJwwData::WriteClassIndexTag(out, classIndex);
    return;
  }
  const char* name = kind == kJwwKindBlockDef
                         ? TRecordForm<TEntJwwBlockDef>::ClassName
                         : VisitKind(kind, [](auto t) { return TRecordForm<typename decltype(t)::type>::ClassName; });
  const auto length = static_cast<std::uint16_t>(std::strlen(name));
  out.WriteU16(kNewClassTag);
  out.WriteU16(static_cast<std::uint16_t>(version & 0xFFFF));
  out.WriteU16(length);
  out.Write(name, length);
  classIndex = state.RunningIndex++;
}

namespace {

// Makes room for one more entity of a kind. Growing by doubling would copy every array a
// few times over and leave up to half of it unused; instead, once a sample of the list has
// been read, room is made for the share of the remaining entities that this kind has had
// so far, with a margin; where that guess fell short (the kinds come in runs), by half
// again. `remaining` (this entity included) is bounded by the bytes left.
template <class R>
void MakeMoreRoom(std::vector<R>& items, std::uint64_t read, std::uint64_t remaining) {
  constexpr std::uint64_t kSample = 1024;
  const std::uint64_t size = items.size();
  std::uint64_t want = 0;
  if (read < kSample) {
    want = std::max<std::uint64_t>(16, size * 2);
  } else {
    const double share = static_cast<double>(size + 1) / static_cast<double>(read + 1);
    want = size + static_cast<std::uint64_t>(static_cast<double>(remaining) * share * 1.05) + 64;
  }
  want = std::max(want, size + 1 + size / 2);
  want = std::min(want, size + remaining);
  items.reserve(static_cast<std::size_t>(want));
  AdviseLargeArray(items.data(), items.capacity() * sizeof(R));
}

template <class R>
void MakeRoom(std::vector<R>& items, std::uint64_t read, std::uint64_t count, const TBinaryReader& in) {
  if (items.size() < items.capacity()) return;
  MakeMoreRoom(items, read, std::min<std::uint64_t>(count - read, in.BytesLeft() / kMinEntityBytes + 1));
}

// The kind of the class a tag refers to: the last kind whose class has that index; 0 for
// none. The last answer is kept, as the kinds come in runs.
class TKindOfClass {
 public:
  explicit TKindOfClass(const TJwwArchiveState& state) : state_(state) {}
  std::int32_t operator()(std::uint32_t classIndex) {
    if (classIndex == lastIndex_ && known_) return lastKind_;
    std::int32_t kind = 0;
    for (std::int32_t k = kJwwKindLine; k <= kJwwKindBlock; ++k) {
      if (state_.ClassIndex[k] != 0 && state_.ClassIndex[k] == classIndex) kind = k;
    }
    lastIndex_ = classIndex;
    lastKind_ = kind;
    known_ = true;
    return kind;
  }
  // A class was defined: what was kept may be out of date.
  void Forget() { known_ = false; }

 private:
  const TJwwArchiveState& state_;
  std::uint32_t lastIndex_ = 0;
  std::int32_t lastKind_ = 0;
  bool known_ = false;
};

template <class R>
bool ReadOneEntity(TJwwData& doc, TBinaryReader& in, std::int32_t version, const TEntityLists& lists,
                   std::uint64_t read, std::uint64_t count) {
  const auto& a = lists.Of<R>();
  MakeRoom(*a.items, read, count, in);
  R& record = a.items->emplace_back();
  if (!ReadRecord(doc, in, version, record)) {
    a.items->pop_back();  // the data ended inside it: drop it
    return false;
  }
  lists.order->push_back({TRecordForm<R>::Kind, (*a.count)++});
  return true;
}

// Most of a drawing is runs of lines (or of arcs, or of inserts), each record behind the
// same short reference to its class. After one such record, the rest of its run that lies
// in the reader's buffer is taken record by record without going through the general path;
// anything else (another tag, a record cut by the buffer's end, an array that must grow)
// is left to the general path. Records of the current form (version 351 on) only.
// The records of a run, each behind its two-byte tag, as a forward range of records.
template <class R>
struct TTaggedRecords {
  using iterator_category = std::forward_iterator_tag;
  using value_type = R;
  using difference_type = std::ptrdiff_t;
  using pointer = const R*;
  using reference = R;
  const std::uint8_t* at = nullptr;
  R operator*() const {
    R record;
    std::memcpy(&record, at + 2, sizeof record);
    return record;
  }
  TTaggedRecords& operator++() {
    at += 2 + sizeof(R);
    return *this;
  }
  TTaggedRecords operator++(int) {
    TTaggedRecords before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TTaggedRecords&) const = default;
};

// The order entries of a run: one kind, indexes counting up.
struct TOrderEntries {
  using iterator_category = std::forward_iterator_tag;
  using value_type = TEntJwwNo;
  using difference_type = std::ptrdiff_t;
  using pointer = const TEntJwwNo*;
  using reference = TEntJwwNo;
  std::int32_t kind = 0;
  std::int32_t no = 0;
  TEntJwwNo operator*() const { return {kind, no}; }
  TOrderEntries& operator++() {
    ++no;
    return *this;
  }
  TOrderEntries operator++(int) {
    TOrderEntries before = *this;
    ++no;
    return before;
  }
  bool operator==(const TOrderEntries&) const = default;
};

template <class R>
void ReadRun(TBinaryReader& in, const TEntityLists& lists, std::uint32_t classIndex, std::uint32_t& read,
             std::uint32_t count, TJwwArchiveState& state) {
  static_assert(TRecordForm<R>::FixedSize == sizeof(R));
  constexpr std::size_t kBytes = 2 + sizeof(R);
  const auto tagWord = static_cast<std::uint16_t>(kClassTagBase + classIndex);
  const auto& a = lists.Of<R>();
  std::vector<R>& items = *a.items;
  std::vector<TEntJwwNo>& order = *lists.order;
  const std::span<const std::uint8_t> bytes = in.BufferedBytes();
  // The records that can be taken: whole in the buffer, with room in both arrays.
  const std::size_t most = std::min({bytes.size() / kBytes, items.capacity() - items.size(),
                                     order.capacity() - order.size(), static_cast<std::size_t>(count - read)});
  std::size_t n = 0;
  for (std::uint16_t word = 0; n < most; ++n) {
    std::memcpy(&word, bytes.data() + n * kBytes, sizeof word);
    if (word != tagWord) break;
  }
  if (n == 0) return;
  // Appended from the buffer, not made empty first and then filled.
  items.insert(items.end(), TTaggedRecords<R>{bytes.data()}, TTaggedRecords<R>{bytes.data() + n * kBytes});
  order.insert(order.end(), TOrderEntries{TRecordForm<R>::Kind, *a.count},
               TOrderEntries{TRecordForm<R>::Kind, *a.count + static_cast<std::int32_t>(n)});
  *a.count += static_cast<std::int32_t>(n);
  read += static_cast<std::uint32_t>(n);
  state.RunningIndex += static_cast<std::uint32_t>(n);
  in.Skip(n * kBytes);
}

}  // namespace

bool ReadEntities(TJwwData& doc, TBinaryReader& in, TJwwArchiveState& state, std::uint32_t count,
                  TEntityLists lists) {
  const std::int32_t version = doc.Enthd.jwVer;
  std::vector<TEntJwwNo>& order = *lists.order;
  order.clear();
  std::apply([](auto&... a) { ((a.items->clear(), *a.count = 0), ...); }, lists.arrays);
  // A count the remaining bytes cannot hold comes from a cut or damaged file; allocate only
  // for what can be there and let the end of the data end the list.
  order.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in.BytesLeft() / kMinEntityBytes)));
  AdviseLargeArray(order.data(), order.capacity() * sizeof(TEntJwwNo));

  TClassTag tag;
  TKindOfClass kindOf(state);
  std::uint32_t read = 0;
  while (read < count) {
    if (!ReadClassTag(in, tag)) break;
    std::int32_t kind = 0;
    std::uint32_t classIndex = tag.classIndex;
    if (tag.isNew) {
      kind = KindOfClassName(AnsiBytesToText(tag.name, tag.nameLength));
      if (kind == 0) throw EInOutError(TFailureKind::FileIO);
      classIndex = state.ClassIndex[kind] = state.RunningIndex++;
      kindOf.Forget();
    } else {
      kind = kindOf(classIndex);
      if (kind == 0) continue;  // refers to nothing we know: no object follows it
    }
    bool complete = false;
    switch (kind) {
      case kJwwKindLine: complete = ReadOneEntity<TEntJwwLine>(doc, in, version, lists, read, count); break;
      case kJwwKindEnko: complete = ReadOneEntity<TEntJwwEnko>(doc, in, version, lists, read, count); break;
      case kJwwKindTen: complete = ReadOneEntity<TEntJwwTen>(doc, in, version, lists, read, count); break;
      case kJwwKindMoji: complete = ReadOneEntity<TEntJwwMoji>(doc, in, version, lists, read, count); break;
      case kJwwKindSunpo: complete = ReadOneEntity<TEntJwwSunpo>(doc, in, version, lists, read, count); break;
      case kJwwKindSolid: complete = ReadOneEntity<TEntJwwSolid>(doc, in, version, lists, read, count); break;
      default: complete = ReadOneEntity<TEntJwwBlock>(doc, in, version, lists, read, count); break;
    }
    ++read;
    ++state.RunningIndex;
    if (!complete) break;
    if (version >= kFirstWidthVersion && classIndex < kLongClassTag && kindOf(classIndex) == kind) {
      switch (kind) {
        case kJwwKindLine: ReadRun<TEntJwwLine>(in, lists, classIndex, read, count, state); break;
        case kJwwKindEnko: ReadRun<TEntJwwEnko>(in, lists, classIndex, read, count, state); break;
        case kJwwKindBlock: ReadRun<TEntJwwBlock>(in, lists, classIndex, read, count, state); break;
        default: break;
      }
    }
  }
  return read == count && order.size() == count;
}

TBlockNoMap::TBlockNoMap(const TJwwData& doc) : doc_(doc) {
  const std::size_t n = doc.EntBlockDef.size();
  first_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Copied out first: a reference into the packed record would be misaligned.
    const std::uint32_t number = doc.EntBlockDef[i].nNumber;
    first_.emplace(number, static_cast<std::int32_t>(i));
  }
}

std::uint32_t TBlockNoMap::operator()(std::uint32_t number) const {
  const std::int32_t i = FindDef(number);
  return WrittenBlockNo(i < 0 ? nullptr : &doc_.EntBlockDef[i], number);
}

std::uint32_t WrittenBlockNo(const TEntJwwBlockDef* first, std::uint32_t number) {
  if (first == nullptr) return 0;  // names no definition
  return first->ref_flag ? static_cast<std::uint32_t>(first->ref_no) : number;
}

std::uint32_t CountWritable(const TConstEntityLists& lists, std::size_t orderCount) {
  const auto bounds = lists.Bounds();
  const TEntJwwNo* order = lists.order->data();
  std::uint32_t n = 0;
  for (std::size_t e = 0; e < orderCount; ++e) n += TConstEntityLists::Names(bounds, order[e]) ? 1 : 0;
  return n;
}

namespace {

template <class R>
void WriteOneEntity(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state,
                    const TConstEntityLists& lists, std::int32_t index, const TBlockNoMap& blockNo) {
  WriteClassTag(out, version, TRecordForm<R>::Kind, state);
  WriteRecord(doc, out, version, (*lists.Of<R>().items)[static_cast<std::size_t>(index)], blockNo);
}

// The writing side of ReadRun: order entries e.. that name records of one kind one after
// the other, behind a short reference to their class already written, whose attributes are
// written as they are, go out as tag and record bytes. Returns how many it wrote (0 where
// entry e is not such a record: the general path writes it).
template <class R>
std::size_t WriteRun(TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state, const TConstEntityLists& lists,
                     const TEntJwwNo* order, std::size_t e, std::size_t orderCount, std::int64_t bound) {
  static_assert(TRecordForm<R>::FixedSize == sizeof(R));
  constexpr std::int32_t kKind = TRecordForm<R>::Kind;
  const std::uint32_t classIndex = state.ClassIndex[kKind];
  if (version < kFirstSxfVersion || classIndex == 0 || classIndex >= kLongClassTag) return 0;
  const auto tagWord = static_cast<std::uint16_t>(kClassTagBase + classIndex);
  const R* items = lists.Of<R>().items->data();
  const std::int32_t first = order[e].EntNo;
  std::size_t n = 0;
  for (; e + n < orderCount; ++n) {
    const TEntJwwNo entry = order[e + n];
    const std::int64_t no = static_cast<std::int64_t>(first) + static_cast<std::int64_t>(n);
    if (entry.EntType != kKind || entry.EntNo != no || no >= bound) break;
    const R& record = items[no];
    if (!AttrWrittenAsItIs(version, kKind, record.att)) break;
    std::uint8_t* to = out.Room(2 + sizeof(R));
    std::memcpy(to, &tagWord, 2);
    std::memcpy(to + 2, &record, sizeof(R));
    out.Advance(2 + sizeof(R));
  }
  state.RunningIndex += static_cast<std::uint32_t>(n);
  return n;
}

}  // namespace

void WriteEntities(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state,
                   const TConstEntityLists& lists, std::size_t orderCount, const TBlockNoMap& blockNo) {
  const auto bounds = lists.Bounds();
  const TEntJwwNo* order = lists.order->data();
  for (std::size_t e = 0; e < orderCount; ++e) {
    const TEntJwwNo entry = order[e];
    if (!TConstEntityLists::Names(bounds, entry)) continue;
    std::size_t run = 0;
    if (entry.EntType == kJwwKindLine)
      run = WriteRun<TEntJwwLine>(out, version, state, lists, order, e, orderCount, bounds[kJwwKindLine]);
    else if (entry.EntType == kJwwKindEnko)
      run = WriteRun<TEntJwwEnko>(out, version, state, lists, order, e, orderCount, bounds[kJwwKindEnko]);
    if (run > 0) {
      e += run - 1;
      continue;
    }
    switch (entry.EntType) {
      case kJwwKindLine: WriteOneEntity<TEntJwwLine>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
      case kJwwKindEnko: WriteOneEntity<TEntJwwEnko>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
      case kJwwKindTen: WriteOneEntity<TEntJwwTen>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
      case kJwwKindMoji: WriteOneEntity<TEntJwwMoji>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
      case kJwwKindSunpo: WriteOneEntity<TEntJwwSunpo>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
      case kJwwKindSolid: WriteOneEntity<TEntJwwSolid>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
      default: WriteOneEntity<TEntJwwBlock>(doc, out, version, state, lists, entry.EntNo, blockNo); break;
    }
    ++state.RunningIndex;
  }
}

}  // namespace jwwio

namespace {
std::size_t OrderCount(std::int32_t announced, std::size_t entries) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(announced, 0)), entries);
}
}  // namespace

bool TJwwData::ReadEntityList(TBinaryReader& in, TJwwArchiveState& state) {
  Enthd.n2 = 0;
  EntBlockDefN = 0;
  state = TJwwArchiveState{};
  const std::uint64_t start = in.Position();
  try {
    std::uint32_t count = 0;
    if (!ReadArchiveCount(in, count)) {
      SetLastError(TFailureKind::FileIO, "entity list at byte " + std::to_string(start) + ": no entity count");
      return false;
    }
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      SetLastError(TFailureKind::FileIO, "entity list at byte " + std::to_string(start) + ": entity count " +
                                         std::to_string(count) + " larger than the file can hold");
      return false;
    }
    Enthd.n1 = static_cast<std::int32_t>(count);
    if (!jwwio::ReadEntities(*this, in, state, count, jwwio::ListsOf(*this))) {
      Enthd.n1 = static_cast<std::int32_t>(EntNo.size());
      SetLastError(TFailureKind::FileIO, "entity list (from byte " + std::to_string(start) + "): the data ends at byte " +
                                         std::to_string(in.Position()) + " before its " + std::to_string(count) +
                                         " entities are complete");
      return false;
    }
    return true;
  } catch (const EInOutError& e) {
    SetLastError(e.what(), "entity list at byte " + std::to_string(in.Position()) + ": unknown or overlong class name");
    return false;
  }
}

void TJwwData::WriteEntityList(TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state) const {
  state = TJwwArchiveState{};
  const auto lists = jwwio::ListsOf(*this);
  const std::size_t orderCount = OrderCount(Enthd.n1, EntNo.size());
  WriteArchiveCount(out, jwwio::CountWritable(lists, orderCount));
  jwwio::WriteEntities(*this, out, version, state, lists, orderCount, jwwio::TBlockNoMap(*this));
}

}  // namespace veltrano
