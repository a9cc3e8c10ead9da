// Block definitions: their section of the file, the block tree that tells which of them the
// drawing uses, and the numbers under which the used ones are written.
#include <algorithm>
#include <limits>
#include <string>

#include "jww/JwwEntityIO.h"

namespace veltrano {

namespace {

constexpr std::uint32_t kDtimeLongForm = 0x80000000u;  // 8 further bytes follow the fixed part
constexpr std::uint64_t kDtimeLongFormBytes = 8;

// The tree lists every path of inserts, which grows exponentially when definitions insert
// one another several times; beyond these limits it stops growing. The marks and numbers
// of the used definitions are worked out separately and do not depend on them.
constexpr std::size_t kMaxNestedTreeNodes = std::size_t{1} << 20;
constexpr std::int32_t kMaxTreeLevel = 256;
// Every node carries its definition's name; past this many characters in all, further
// nodes carry an empty name, so a few inserts of a long-named block cannot take gigabytes.
constexpr std::size_t kMaxTreeNameChars = std::size_t{1} << 24;

}  // namespace

bool TJwwData::ReadBlockDefs(TBinaryReader& in, TJwwArchiveState& state) {
  EntBlockDef.clear();
  EntBlockDefN = 0;
  Enthd.n2 = 0;
  const std::uint64_t start = in.Position();
  // What was read before a failure stays: the definitions complete up to their nested list.
  auto fail = [&](const std::string& what) {
    EntBlockDefN = Enthd.n2 = static_cast<std::int32_t>(EntBlockDef.size());
    SetLastError(TFailureKind::FileIO, "block definitions (from byte " + std::to_string(start) + ") at byte " +
                                       std::to_string(in.Position()) + ": " + what);
    return false;
  };
  try {
    std::uint32_t count = 0;
    if (!ReadArchiveCount(in, count)) return fail("no definition count");
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      return fail("definition count " + std::to_string(count) + " larger than the file can hold");
    }
    // Allocate only for what the remaining bytes can hold; a larger count runs into the end.
    EntBlockDef.reserve(std::min<std::uint64_t>(count, in.BytesLeft() / jwwio::kMinBlockDefBytes));
    jwwio::TClassTag tag;
    for (std::uint32_t d = 1; d <= count; ++d) {
      const std::string which = "definition " + std::to_string(d) + " of " + std::to_string(count);
      if (!jwwio::ReadClassTag(in, tag)) return fail("the data ends before " + which);
      // The class is not checked: every object of this section is a definition.
      if (tag.isNew) state.ClassIndex[kJwwKindBlockDef] = state.RunningIndex++;
      TEntJwwBlockDef& def = EntBlockDef.emplace_back();
      if (!jwwio::ReadEntityFixed(in, Enthd.jwVer, static_cast<TEntJwwBlockDefFixed*>(&def),
                                  jwwio::TRecordForm<TEntJwwBlockDef>::FixedSize)) {
        EntBlockDef.pop_back();
        return fail("the data ends inside " + which);
      }
      if (def.dtime >= kDtimeLongForm) {
        if (in.Skip(kDtimeLongFormBytes) != kDtimeLongFormBytes) {
          EntBlockDef.pop_back();
          return fail("the data ends inside " + which);
        }
        def.dtime = d;
      }
      bool nameComplete = false;
      def.strName = ReadArchiveString(in, nameComplete);  // the drawing's own, written back as read
      std::uint32_t nested = 0;
      if (!nameComplete || !ReadArchiveCount(in, nested)) {
        EntBlockDef.pop_back();
        return fail("the data ends inside " + which);
      }
      if (nested > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        EntBlockDef.pop_back();
        return fail("nested count of " + which + " larger than the file can hold");
      }
      def.N = static_cast<std::int32_t>(nested);
      ++state.RunningIndex;  // the definition object itself
      if (!jwwio::ReadEntities(*this, in, state, nested, jwwio::ListsOf(def))) {
        def.N = static_cast<std::int32_t>(def.mNo.size());
        return fail("the data ends inside the entities of " + which);
      }
    }
    EntBlockDefN = Enthd.n2 = static_cast<std::int32_t>(EntBlockDef.size());
    return true;
  } catch (const EInOutError& e) {
    fail("unknown or overlong class name");
    SetLastError(e.what(), LastErrorDetail());
    return false;
  }
}

void TJwwData::MakeBlockTree() {
  EntBlockTree.clear();
  EntBlockTreeN = 0;
  for (TEntJwwBlockDef& def : EntBlockDef) {
    def.ref_flag = false;
    def.ref_no = -1;
  }
  const std::size_t inserts = std::min<std::size_t>(std::max(EntBlockN, 0), EntBlock.size());
  if (inserts == 0) {
    EntBlockNum = 0;
    return;
  }
  const jwwio::TBlockNoMap blockNo(*this);
  auto nestedInserts = [](const TEntJwwBlockDef& def) {
    return std::min<std::size_t>(std::max(def.mBlockN, 0), def.mBlock.size());
  };

  // Mark every definition reachable from the drawing's inserts, each one visited once.
  std::vector<std::int32_t> reached;
  auto reach = [&](std::uint32_t number) {
    const std::int32_t d = blockNo.FindDef(number);
    if (d >= 0 && !EntBlockDef[d].ref_flag) {
      EntBlockDef[d].ref_flag = true;
      reached.push_back(d);
    }
  };
  for (std::size_t i = 0; i < inserts; ++i) reach(EntBlock[i].nNumber);
  for (std::size_t q = 0; q < reached.size(); ++q) {
    const TEntJwwBlockDef& def = EntBlockDef[reached[q]];
    for (std::size_t b = 0; b < nestedInserts(def); ++b) reach(def.mBlock[b].nNumber);
  }
  std::int32_t used = 0;
  for (TEntJwwBlockDef& def : EntBlockDef) {
    if (def.ref_flag) def.ref_no = used++;
  }
  EntBlockNum = used;

  // The tree: one node per insert of the drawing, then breadth-first the inserts inside the
  // definitions they reach. A node whose definition is already among its ancestors is not
  // expanded, so definitions that insert themselves end the expansion.
  std::size_t treeNameChars = 0;
  auto addNode = [&](const TEntJwwAttr& att, std::int32_t level, std::int32_t parent, std::uint32_t no) {
    TEntJwwBlockTree& node = EntBlockTree.emplace_back();
    node.att = att;
    node.level = level;
    node.parent = parent;
    node.no = no;
    node.defno = blockNo.FindDef(no);
    if (node.defno >= 0 && treeNameChars + EntBlockDef[node.defno].strName.size() <= kMaxTreeNameChars) {
      node.name = EntBlockDef[node.defno].strName;
      treeNameChars += node.name.size();
    }
  };
  // Room for the inserts and as many nested ones again, so that a typical tree is built
  // without moving; room that stays unused is never touched.
  EntBlockTree.reserve(inserts + std::min(inserts, kMaxNestedTreeNodes));
  AdviseLargeArray(EntBlockTree.data(), EntBlockTree.capacity() * sizeof(TEntJwwBlockTree));
  for (std::size_t i = 0; i < inserts; ++i) addNode(EntBlock[i].att, 0, -1, EntBlock[i].nNumber);
  std::size_t nestedNodes = 0;
  for (std::size_t k = 0; k < EntBlockTree.size(); ++k) {
    const std::int32_t defno = EntBlockTree[k].defno;
    const std::int32_t level = EntBlockTree[k].level;
    if (defno < 0 || level >= kMaxTreeLevel) continue;
    const TEntJwwBlockDef& def = EntBlockDef[defno];
    const std::size_t count = nestedInserts(def);
    if (count == 0) continue;
    bool repeated = false;
    for (std::int32_t p = EntBlockTree[k].parent; p >= 0 && !repeated; p = EntBlockTree[p].parent) {
      repeated = EntBlockTree[p].defno == defno;
    }
    if (repeated) continue;
    if (nestedNodes + count > kMaxNestedTreeNodes) break;
    nestedNodes += count;
    for (std::size_t b = 0; b < count; ++b) {
      addNode(def.att, level + 1, static_cast<std::int32_t>(k), def.mBlock[b].nNumber);
    }
  }
  EntBlockTreeN = static_cast<std::int32_t>(EntBlockTree.size());
}

std::uint32_t TJwwData::ChangeBlockNo(std::uint32_t blockNo) const {
  for (const TEntJwwBlockDef& def : EntBlockDef) {
    if (def.nNumber == blockNo) return jwwio::WrittenBlockNo(&def, blockNo);
  }
  return jwwio::WrittenBlockNo(nullptr, blockNo);
}

void TJwwData::WriteBlockDefs(TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state) const {
  const std::size_t defs = std::min<std::size_t>(std::max(Enthd.n2, 0), EntBlockDef.size());
  // The count is that of the definitions written, so the file stays whole even when the
  // marks were made on different data.
  std::uint32_t used = 0;
  for (std::size_t i = 0; i < defs; ++i) used += EntBlockDef[i].ref_flag ? 1 : 0;
  WriteArchiveCount(out, used);
  const jwwio::TBlockNoMap blockNo(*this);
  for (std::size_t i = 0; i < defs; ++i) {
    const TEntJwwBlockDef& def = EntBlockDef[i];
    if (!def.ref_flag) continue;
    jwwio::WriteClassTag(out, version, kJwwKindBlockDef, state);
    TEntJwwBlockDefFixed fixed = def;
    fixed.nNumber = blockNo(def.nNumber);
    jwwio::WriteEntityFixed(out, version, kJwwKindBlockDef, &fixed, sizeof fixed);
    WriteArchiveString(out, def.strName);
    const auto lists = jwwio::ListsOf(def);
    WriteArchiveCount(out, jwwio::CountWritable(lists, def.mNo.size()));
    ++state.RunningIndex;  // the definition object itself
    jwwio::WriteEntities(*this, out, version, state, lists, def.mNo.size(), blockNo);
  }
}

}  // namespace veltrano
