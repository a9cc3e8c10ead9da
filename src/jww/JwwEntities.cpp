// The entity records and the entity list: class tags, the record of each kind with its
// tail, the repairs made on reading and the clamps made on writing. The same code reads
// and writes the nested lists of block definitions (JwwBlocks.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "jww/JwwEntityIO.h"

namespace veltrano {
namespace jwwio {

namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kLongClassTag = 0x7FFF;
constexpr std::uint16_t kClassTagBase = 0x8000;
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
  return ReadEntityFixed(in, version, &record, TRecordForm<R>::FixedSize);
}
template <class R>
void WriteFixedOf(TBinaryWriter& out, std::int32_t version, const R& record) {
  WriteEntityFixed(out, version, TRecordForm<R>::Kind, &record, TRecordForm<R>::FixedSize);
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
  if (!ReadEntityFixed(in, version, static_cast<TEntJwwMojiFixed*>(&moji), TRecordForm<TEntJwwMoji>::FixedSize)) {
    return false;
  }
  bool fontComplete = false, strComplete = false;
  moji.strFontName = doc.ReadArchiveStringClean(in, fontComplete);
  moji.str = doc.ReadArchiveStringClean(in, strComplete);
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

// StripLineMarks would change the text: it is empty, or holds a control character or a
// line mark. Most texts do not, and are written as they stand without a copy.
bool HasLineMarks(std::u16string_view text) {
  if (text.empty()) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x20) return true;
    if ((c == u'^' || c == u'\\') && i + 1 < text.size() && text[i + 1] == (c == u'^' ? u'm' : u'n')) return true;
  }
  return false;
}

void WriteTextWithoutLineMarks(const TJwwData& doc, TBinaryWriter& out, const Text& text) {
  if (HasLineMarks(text))
    doc.WriteArchiveString(out, StripLineMarks(text));
  else
    doc.WriteArchiveString(out, text);
}

void WriteMoji(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, const TEntJwwMoji& moji) {
  TEntJwwMojiFixed fixed = moji;
  fixed.dSizeX = ClampMojiSize(fixed.dSizeX);
  fixed.dSizeY = ClampMojiSize(fixed.dSizeY);
  WriteEntityFixed(out, version, kJwwKindMoji, &fixed, sizeof fixed);
  WriteTextWithoutLineMarks(doc, out, moji.strFontName);
  WriteTextWithoutLineMarks(doc, out, moji.str);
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

bool ReadClassTag(TBinaryReader& in, TClassTag& tag) {
  std::uint16_t word = 0;
  if (!in.ReadU16(word)) return false;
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

void WriteClassTag(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TJwwArchiveState& state) {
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
void MakeRoom(std::vector<R>& items, std::uint64_t read, std::uint64_t remaining) {
  constexpr std::uint64_t kSample = 1024;
  const std::uint64_t size = items.size();
  if (size < items.capacity()) return;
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
  std::uint32_t read = 0;
  while (read < count) {
    if (!ReadClassTag(in, tag)) break;
    std::int32_t kind = 0;
    if (tag.isNew) {
      kind = KindOfClassName(AnsiBytesToText(tag.name, tag.nameLength));
      if (kind == 0) throw EInOutError(TFailureKind::FileIO);
      state.ClassIndex[kind] = state.RunningIndex++;
    } else {
      // The last matching kind wins; index 0 belongs to no class.
      for (std::int32_t k = kJwwKindLine; k <= kJwwKindBlock; ++k) {
        if (state.ClassIndex[k] != 0 && state.ClassIndex[k] == tag.classIndex) kind = k;
      }
      if (kind == 0) continue;  // refers to nothing we know: no object follows it
    }
    const bool complete = VisitKind(kind, [&](auto t) {
      using R = typename decltype(t)::type;
      const auto& a = lists.Of<R>();
      MakeRoom(*a.items, read, std::min<std::uint64_t>(count - read, in.BytesLeft() / kMinEntityBytes + 1));
      R& record = a.items->emplace_back();
      if (!ReadRecord(doc, in, version, record)) {
        a.items->pop_back();  // the data ended inside it: drop it
        return false;
      }
      order.push_back({kind, (*a.count)++});
      return true;
    });
    ++read;
    ++state.RunningIndex;
    if (!complete) break;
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
  std::uint32_t n = 0;
  for (std::size_t e = 0; e < orderCount; ++e) n += lists.Names((*lists.order)[e]) ? 1 : 0;
  return n;
}

void WriteEntities(const TJwwData& doc, TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state,
                   const TConstEntityLists& lists, std::size_t orderCount, const TBlockNoMap& blockNo) {
  for (std::size_t e = 0; e < orderCount; ++e) {
    const TEntJwwNo& entry = (*lists.order)[e];
    if (!lists.Names(entry)) continue;
    WriteClassTag(out, version, entry.EntType, state);
    VisitKind(entry.EntType, [&](auto t) {
      using R = typename decltype(t)::type;
      WriteRecord(doc, out, version, (*lists.Of<R>().items)[entry.EntNo], blockNo);
    });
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
