// Block definitions: their section, the block tree with its marks and new numbers, and the
// writer of the definitions in use.
#include <gtest/gtest.h>

#include "JwwEntityBytes.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

using namespace testkit;

// Line type 1 and colour 1 pass the writer unchanged, so the same values serve for input and
// expected output. Group 7 is what the damaged-data test looks for, and width 5 is read back only
// from version 351 on.
const TAttrVals kAtt{7, 1, 1, 5, 2, 3, 0};

// Entity list of a line and an insert of 5, then three definitions:
// 5 "A" holding a line and an insert of 9; 9 "B" (long time stamp) holding an insert of 77;
// 12 "C" holding nothing.
TBytes SampleSection(std::int32_t v, TArchiveBytes& arc) {
  TByteBuilder b;
  PutCount(b, 2);
  // The first use of a class is written with its full name and later uses refer back to its
  // running number. Tags must therefore be added in the order in which the records stand in the
  // data.
  arc.Tag(b, "CDataSen");
  PutLine(b, v, {kAtt, 1, 2, 3, 4});
  arc.Tag(b, "CDataBlock");
  PutBlock(b, v, {kAtt, 0, 0, 1, 1, 0, 5});
  PutCount(b, 3);
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, v, kAtt, 5, 1, 0x12345678, "A");
  PutCount(b, 2);
  arc.Tag(b, "CDataSen");
  PutLine(b, v, {kAtt, 5, 6, 7, 8});
  arc.Tag(b, "CDataBlock");
  PutBlock(b, v, {kAtt, 1, 1, 2, 2, 0, 9});
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, v, kAtt, 9, 0, 0xFFFFFFFF, "B");
  PutCount(b, 1);
  arc.Tag(b, "CDataBlock");
  PutBlock(b, v, {kAtt, 0, 0, 1, 1, 0, 77});
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, v, kAtt, 12, 0, 3, "C");
  PutCount(b, 0);
  return b.Get();
}

// Reads the entity list and then the definitions with one archive state, because the definitions
// refer back to classes first named in the list.
bool ReadSections(TJwwData& doc, std::int32_t v, const TBytes& bytes, TJwwArchiveState& state,
                  std::uint64_t* position = nullptr) {
  doc.DataInit();
  // Set after DataInit, which empties the document, and before reading, because the attribute
  // layout depends on it.
  doc.Enthd.jwVer = v;
  TBinaryReader in(bytes);
  // A failure in the list skips the definitions. The position is still reported.
  const bool ok = doc.ReadEntityList(in, state) && doc.ReadBlockDefs(in, state);
  if (position) *position = in.Position();
  return ok;
}

// Expects MakeBlockTree to have run, since the tree decides which definitions are written and
// under which numbers. One state, starting from scratch, covers both sections.
TBytes WriteSections(const TJwwData& doc, std::int32_t v) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  TJwwArchiveState state;
  doc.WriteEntityList(out, v, state);
  doc.WriteBlockDefs(out, v, state);
  out.Flush();
  return sink.bytes;
}

TEST(JwwBlocks, ReadsDefinitionsWithTheirNestedLists) {
  // One version on each side of 351, where the pen width enters the attribute.
  for (std::int32_t v : {300, 600}) {
    SCOPED_TRACE(v);
    TArchiveBytes arc(static_cast<std::uint16_t>(v));
    const TBytes bytes = SampleSection(v, arc);
    TJwwData doc;
    TJwwArchiveState state;
    std::uint64_t pos = 0;
    ASSERT_TRUE(ReadSections(doc, v, bytes, state, &pos)) << doc.LastErrorDetail();
    EXPECT_EQ(pos, bytes.size());
    // Classes met in the list are referred to inside definitions, and the other way round.
    EXPECT_EQ(state.RunningIndex, arc.Running());
    ASSERT_EQ(doc.EntBlockDefN, 3);
    EXPECT_EQ(doc.Enthd.n2, 3);
    ASSERT_EQ(doc.EntBlockDef.size(), 3u);
    const TEntJwwBlockDef& a = doc.EntBlockDef[0];
    EXPECT_EQ(a.att.lGroup, 7u);
    EXPECT_EQ(a.att.nPenWidth, v >= 351 ? 5 : 0);
    EXPECT_EQ(a.att.nGLayer, 3);
    EXPECT_EQ(a.nNumber, 5u);
    EXPECT_EQ(a.bRefferd, 1u);
    EXPECT_EQ(a.dtime, 0x12345678u);
    EXPECT_EQ(a.strName, u"A");
    EXPECT_EQ(a.N, 2);
    ASSERT_EQ(a.mLineN, 1);
    ASSERT_EQ(a.mBlockN, 1);
    EXPECT_EQ(a.mLine.size(), 1u);
    EXPECT_EQ(a.mLine[0].end_y, 8.0);
    EXPECT_EQ(a.mBlock[0].nNumber, 9u);
    // mNo keeps the order in which mixed entities were read. Each entry has a type, 1 for the line
    // and 7 for the insert, and goes with a separate list per type.
    ASSERT_EQ(a.mNo.size(), 2u);
    EXPECT_EQ(a.mNo[0].EntType, 1);
    EXPECT_EQ(a.mNo[1].EntType, 7);
    const TEntJwwBlockDef& b = doc.EntBlockDef[1];
    EXPECT_EQ(b.dtime, 2u);  // the long time stamp becomes the position in the section
    EXPECT_EQ(b.strName, u"B");
    EXPECT_EQ(b.mBlock[0].nNumber, 77u);
    EXPECT_EQ(doc.EntBlockDef[2].N, 0);
    EXPECT_TRUE(doc.EntBlockDef[2].mNo.empty());
  }
}

TEST(JwwBlocks, WritesTheUsedDefinitionsRenumbered) {
  const std::int32_t v = 600;
  TArchiveBytes in(600);
  TJwwData doc;
  TJwwArchiveState state;
  ASSERT_TRUE(ReadSections(doc, v, SampleSection(v, in), state));
  // The new numbers that ChangeBlockNo returns come from this call.
  doc.MakeBlockTree();
  EXPECT_EQ(doc.EntBlockNum, 2);
  EXPECT_EQ(doc.ChangeBlockNo(5), 0u);
  EXPECT_EQ(doc.ChangeBlockNo(9), 1u);
  EXPECT_EQ(doc.ChangeBlockNo(12), 12u);  // not used: unchanged
  EXPECT_EQ(doc.ChangeBlockNo(77), 0u);   // no such definition

  // A is written as 0, B as 1, C not at all; B's time stamp without its 8 bytes.
  TArchiveBytes arc(600);
  // Expected bytes are built by hand with a fresh tag counter, since numbering starts again in a
  // new save.
  TByteBuilder want;
  PutCount(want, 2);
  arc.Tag(want, "CDataSen");
  PutLine(want, v, {kAtt, 1, 2, 3, 4});
  arc.Tag(want, "CDataBlock");
  PutBlock(want, v, {kAtt, 0, 0, 1, 1, 0, 0});
  PutCount(want, 2);
  arc.Tag(want, "CDataList");
  PutBlockDefHead(want, v, kAtt, 0, 1, 0x12345678, "A");
  PutCount(want, 2);
  arc.Tag(want, "CDataSen");
  PutLine(want, v, {kAtt, 5, 6, 7, 8});
  arc.Tag(want, "CDataBlock");
  PutBlock(want, v, {kAtt, 1, 1, 2, 2, 0, 1});
  arc.Tag(want, "CDataList");
  // Time stamp 2 is the position B was given on reading.
  PutBlockDefHead(want, v, kAtt, 1, 0, 2, "B");
  PutCount(want, 1);
  arc.Tag(want, "CDataBlock");
  // The insert of 77, which has no definition, goes out with number 0.
  PutBlock(want, v, {kAtt, 0, 0, 1, 1, 0, 0});
  EXPECT_EQ(WriteSections(doc, v), want.Get());
}

// Definitions given by number and the numbers of the inserts they hold.
struct TDefSpec {
  std::uint32_t number;
  std::vector<std::uint32_t> inserts;
};

// Builds the document by hand in the state a load would leave it in. The entity vectors, the order
// lists and the counts have to agree, because the tree and the writers work from them.
void Fill(TJwwData& doc, const std::vector<TDefSpec>& defs, const std::vector<std::uint32_t>& inserts) {
  doc.DataInit();
  doc.Enthd.jwVer = 600;
  for (const TDefSpec& d : defs) {
    TEntJwwBlockDef& def = doc.EntBlockDef.emplace_back();
    def.nNumber = d.number;
    // The new definition is already counted in size(), hence the minus 1: the first is named D0.
    def.strName = u"D" + Text(1, static_cast<char16_t>(u'0' + doc.EntBlockDef.size() - 1));
    // The position counted from 1 serves as the layer, so a tree node shows whose attribute it
    // carries.
    def.att.nLayer = static_cast<std::uint16_t>(doc.EntBlockDef.size());
    for (std::uint32_t n : d.inserts) {
      TEntJwwBlock& b = def.mBlock.emplace_back();
      b.nNumber = n;
      // The post-increment stores the insert's index and then raises the count.
      def.mNo.push_back({7, def.mBlockN++});
    }
    def.N = def.mBlockN;
  }
  doc.EntBlockDefN = doc.Enthd.n2 = static_cast<std::int32_t>(defs.size());
  for (std::uint32_t n : inserts) {
    TEntJwwBlock& b = doc.EntBlock.emplace_back();
    b.nNumber = n;
    // Ties the attribute to the number: the insert of 42 gets group 1042.
    b.att.lGroup = 1000 + n;
    doc.EntNo.push_back({7, doc.EntBlockN++});
  }
  doc.Enthd.n1 = doc.EntBlockN;
}

// Lists the new number of each definition in section order, with -1 for unused ones, and checks on
// the way that ref_flag agrees.
std::vector<std::int32_t> RefNos(const TJwwData& doc) {
  std::vector<std::int32_t> r;
  for (const auto& d : doc.EntBlockDef) {
    EXPECT_EQ(d.ref_flag, d.ref_no >= 0);
    r.push_back(d.ref_no);
  }
  return r;
}

TEST(JwwBlocks, TreeMarksAndNumbersTheDefinitionsInUse) {
  // New numbers follow the order of the section, not the order of discovery. With B first, the
  // drawing reaches 5 before 9, yet 9 gets 0 and 5 gets 1. Cycles end as well: entering 1, 2, 3
  // through 4 marks all four once.
  struct {
    const char* what;
    std::vector<TDefSpec> defs;
    std::vector<std::uint32_t> inserts;
    std::vector<std::int32_t> refNos;
  } cases[] = {
      {"nested use, A first", {{5, {9}}, {9, {}}, {3, {}}}, {5}, {0, 1, -1}},
      {"nested use, B first", {{9, {}}, {5, {9}}, {3, {}}}, {5}, {0, 1, -1}},  // B 0, A 1
      {"reached only through an unreached definition", {{1, {}}, {2, {3}}, {3, {}}}, {1}, {0, -1, -1}},
      {"duplicate numbers reach the first", {{4, {}}, {4, {}}}, {4, 4}, {0, -1}},
      {"unknown numbers reach nothing", {{4, {}}}, {8, 8}, {-1}},
      {"inserts itself", {{6, {6}}, {7, {}}}, {6}, {0, -1}},
      {"insert each other", {{1, {2}}, {2, {1}}, {3, {1}}}, {1}, {0, 1, -1}},
      {"long cycle entered from the side", {{1, {2}}, {2, {3}}, {3, {1}}, {4, {3}}}, {4}, {0, 1, 2, 3}},
      {"no insert in the drawing", {{1, {}}, {2, {1}}}, {}, {-1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TJwwData doc;
    Fill(doc, c.defs, c.inserts);
    doc.MakeBlockTree();
    EXPECT_EQ(RefNos(doc), c.refNos);
    int used = 0;
    for (std::int32_t r : c.refNos) used += r >= 0;
    EXPECT_EQ(doc.EntBlockNum, used);
    EXPECT_EQ(doc.EntBlockTreeN, static_cast<std::int32_t>(doc.EntBlockTree.size()));
    // Each insert of the drawing has a node, even if its number is unknown.
    EXPECT_GE(doc.EntBlockTreeN, doc.EntBlockN);
    // What is written: the used definitions and nothing else, their count first.
    const TBytes bytes = WriteSections(doc, 600);
    TJwwData back;
    TJwwArchiveState state;
    ASSERT_TRUE(ReadSections(back, 600, bytes, state)) << back.LastErrorDetail();
    ASSERT_EQ(back.EntBlockDefN, used);
    // The distance from the first element is the definition's position, which has to equal its
    // written number: 0, 1, 2 without gaps.
    for (const TEntJwwBlockDef& d : back.EntBlockDef) EXPECT_EQ(d.nNumber, static_cast<std::uint32_t>(&d - &back.EntBlockDef[0]));
    for (std::size_t i = 0; i < c.inserts.size(); ++i) EXPECT_EQ(back.EntBlock[i].nNumber, doc.ChangeBlockNo(c.inserts[i]));
    // "CDataList" occurs only when a definition is written.
    const std::string list = "CDataList";
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), list.begin(), list.end()) != bytes.end(), used > 0);
  }
}

TEST(JwwBlocks, TreeNodesFollowTheInsertsBreadthFirst) {
  TJwwData doc;
  // 5 holds inserts of 9 and 6; 9 holds 6; 6 inserts itself; the drawing inserts 5 and 42.
  Fill(doc, {{5, {9, 6}}, {9, {6}}, {6, {6}}}, {5, 42});
  doc.MakeBlockTree();
  struct {
    // parent is an index into the tree itself, -1 for inserts of the drawing, and defno an index
    // into the definitions, -1 when there is none.
    std::int32_t level, parent;
    std::uint32_t no;
    std::int32_t defno;
  } want[] = {
      {0, -1, 5, 0}, {0, -1, 42, -1},                  // the drawing's inserts
      {1, 0, 9, 1},  {1, 0, 6, 2},                     // inside 5
      {2, 2, 6, 2},                                    // inside 9
      {2, 3, 6, 2},                                    // 6 inside 6: not expanded again
      {3, 4, 6, 2},                                    // 6 inside 6 inside 9
  };
  ASSERT_EQ(doc.EntBlockTree.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const TEntJwwBlockTree& n = doc.EntBlockTree[i];
    EXPECT_EQ(n.level, want[i].level);
    EXPECT_EQ(n.parent, want[i].parent);
    EXPECT_EQ(n.no, want[i].no);
    EXPECT_EQ(n.defno, want[i].defno);
    EXPECT_EQ(n.name, want[i].defno >= 0 ? doc.EntBlockDef[want[i].defno].strName : Text());
  }
  // Top-level nodes carry the insert's attribute, nested ones their definition's.
  EXPECT_EQ(doc.EntBlockTree[1].att.lGroup, 1042u);
  // Nested nodes carry the attribute of the definition that holds the insert, not of the one
  // inserted. Node 2 is 9 inside 5, so it has the layer of 5. Node 4 is 6 inside 9 and has the
  // layer of 9.
  EXPECT_EQ(doc.EntBlockTree[2].att.nLayer, doc.EntBlockDef[0].att.nLayer);
  EXPECT_EQ(doc.EntBlockTree[4].att.nLayer, doc.EntBlockDef[1].att.nLayer);
}

TEST(JwwBlocks, ExponentialInsertChainsStayBounded) {
  // Each definition inserts the next one twice: 2^40 paths.
  std::vector<TDefSpec> defs;
  // Numbers run from 0 to 39 and the last definition is empty, which ends the chain.
  for (std::uint32_t i = 0; i < 40; ++i) defs.push_back({i, i + 1 < 40 ? std::vector<std::uint32_t>{i + 1, i + 1} : std::vector<std::uint32_t>{}});
  TJwwData doc;
  Fill(doc, defs, {0});
  doc.MakeBlockTree();
  EXPECT_EQ(doc.EntBlockNum, 40);
  EXPECT_EQ(doc.EntBlockDef[39].ref_no, 39);
  // The tree stays within 2097152 nodes although the paths are far more. All 40 definitions must
  // be marked all the same, or the writer would leave some out.
  EXPECT_LE(doc.EntBlockTree.size(), std::size_t{1} << 21);
}

TEST(JwwBlocks, DataInitEmptiesTheTreeAndTheCount) {
  TJwwData doc;
  Fill(doc, {{1, {}}}, {1});
  doc.MakeBlockTree();
  ASSERT_EQ(doc.EntBlockNum, 1);
  doc.DataInit();
  EXPECT_EQ(doc.EntBlockNum, 0);
  EXPECT_TRUE(doc.EntBlockTree.empty());
}

TEST(JwwBlocks, DamagedSectionsFailAndKeepWhatWasRead) {
  const std::int32_t v = 600;
  TArchiveBytes arc(600);
  const TBytes whole = SampleSection(v, arc);
  // Where the definitions begin: after the entity list of a line and an insert.
  const std::size_t defsStart = 2 + (6 + 8 + 47) + (6 + 10 + 59);
  // Tries each length from there to one byte short of the whole, so the data ends once inside each
  // field.
  for (std::size_t cut = defsStart; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    TJwwData doc;
    TJwwArchiveState state;
    ASSERT_FALSE(ReadSections(doc, v, TBytes(whole.begin(), whole.begin() + cut), state));
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    EXPECT_NE(doc.LastErrorDetail().find("block definitions"), std::string::npos);
    EXPECT_EQ(doc.EntLineN, 1);
    // Counts must match the vectors even after a failure, because MakeBlockTree below still runs
    // on what was kept.
    EXPECT_EQ(doc.EntBlockDefN, static_cast<std::int32_t>(doc.EntBlockDef.size()));
    EXPECT_EQ(doc.Enthd.n2, doc.EntBlockDefN);
    for (const TEntJwwBlockDef& d : doc.EntBlockDef) {
      EXPECT_EQ(d.N, static_cast<std::int32_t>(d.mNo.size()));
      EXPECT_EQ(d.att.lGroup, 7u);
    }
    doc.MakeBlockTree();  // what a failed load still does
  }

  // Counts the remaining bytes cannot hold, and an overlong class name.
  auto head = [&](TByteBuilder& b) { b.U16(0); };  // empty entity list
  std::vector<TBytes> bad;
  {
    TByteBuilder b;
    head(b);
    // A definition count with nothing behind it.
    PutCount(b, 0xFFFFFFFF);
    bad.push_back(b.Get());
  }
  {
    TByteBuilder b;
    head(b);
    PutCount(b, 1);
    TArchiveBytes a(600);
    a.Tag(b, "CDataList");
    PutBlockDefHead(b, v, kAtt, 1, 0, 0, "X");
    // The nested list announces 0x7FFFFFFF entities, but the data holds a single line record.
    PutCount(b, 0x7FFFFFFF);
    PutLine(b, v, {});
    bad.push_back(b.Get());
  }
  {
    TByteBuilder b;
    head(b);
    PutCount(b, 1);
    // A new-class tag by hand: the 0xFFFF marker, the version, a name length of 3000 and the name.
    b.U16(0xFFFF).U16(600).U16(3000).Fill('L', 3000);
    bad.push_back(b.Get());
  }
  for (const TBytes& bytes : bad) {
    TJwwData doc;
    TJwwArchiveState state;
    EXPECT_FALSE(ReadSections(doc, v, bytes, state));
    EXPECT_EQ(doc.LastError(), "File I/O Error");
    // Checks capacity and not size, since the point is that no memory is reserved on the strength
    // of an announced count.
    EXPECT_LE(doc.EntBlockDef.capacity(), 1u);
    for (const TEntJwwBlockDef& d : doc.EntBlockDef) EXPECT_LE(d.mNo.capacity(), 1u);
  }
}

TEST(JwwBlocks, LongClassReferencesInDefinitions) {
  // A save whose running index has passed 0x7FFF refers to "CDataList" in the long form.
  TJwwData doc;
  Fill(doc, {{1, {}}, {2, {}}}, {1, 2});
  doc.MakeBlockTree();
  TMemorySink sink;
  TBinaryWriter out(sink);
  TJwwArchiveState state;
  // Beyond 0x7FFE, the last index that the short form of a class reference can hold.
  state.RunningIndex = 0x9000;
  doc.WriteBlockDefs(out, 600, state);
  out.Flush();
  TArchiveBytes arc(600, 0x9000);
  TByteBuilder want;
  PutCount(want, 2);
  for (std::uint32_t n : {0u, 1u}) {
    // The first tag names the class in full. The second refers back to it with an index above
    // 0x7FFF and so takes the long form.
    arc.Tag(want, "CDataList");
    // The layer n + 1 comes from Fill and the number n from the tree. Line type 0 and colour 0
    // stay as they are, because definitions keep their codes.
    PutBlockDefHead(want, 600, {0, 0, 0, 0, static_cast<std::uint16_t>(n + 1)}, n, 0, 0, n == 0 ? "D0" : "D1");
    PutCount(want, 0);
  }
  EXPECT_EQ(sink.bytes, want.Get());
  // And reads it back with the same numbering.
  TJwwData back;
  back.Enthd.jwVer = 600;
  TBinaryReader in(sink.bytes);
  TJwwArchiveState readState;
  // Reading has to start from the same index as writing, or the second tag would not lead back to
  // the class named by the first.
  readState.RunningIndex = 0x9000;
  ASSERT_TRUE(back.ReadBlockDefs(in, readState));
  EXPECT_EQ(back.EntBlockDefN, 2);
  EXPECT_EQ(readState.RunningIndex, state.RunningIndex);
}

}  // namespace
}  // namespace veltrano
