// The entity list and block definitions of a real drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestKit.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

TEST(JwwEntitiesSample, ReadsTheWholeListAndAllDefinitions) {
  VELTRANO_REQUIRE_CORPUS();
  const TBytes file = testkit::ReadFileBytes(testkit::CorpusFile("sample.jww"));
  ASSERT_EQ(file.size(), 218906u);
  TJwwData doc;
  TBinaryReader in(file);
  ASSERT_TRUE(doc.ReadHeaderSection(in)) << doc.LastErrorDetail();
  ASSERT_EQ(in.Position(), 14470u);
  ASSERT_EQ(doc.Enthd.jwVer, 700);

  TJwwArchiveState state;
  ASSERT_TRUE(doc.ReadEntityList(in, state)) << doc.LastErrorDetail();
  EXPECT_EQ(in.Position(), 144617u);
  EXPECT_EQ(doc.Enthd.n1, 2539);
  EXPECT_EQ(doc.EntNo.size(), 2539u);
  EXPECT_EQ(doc.EntLineN, 2265);
  EXPECT_EQ(doc.EntEnkoN, 69);
  EXPECT_EQ(doc.EntTenN, 87);
  EXPECT_EQ(doc.EntMojiN, 64);
  EXPECT_EQ(doc.EntBlockN, 54);
  EXPECT_EQ(doc.EntSunpoN, 0);
  EXPECT_EQ(doc.EntSolidN, 0);
  EXPECT_TRUE(std::none_of(doc.EntNo.begin(), doc.EntNo.end(), [](const TEntJwwNo& e) { return e.EntType == 0; }));

  ASSERT_TRUE(doc.ReadBlockDefs(in, state)) << doc.LastErrorDetail();
  EXPECT_EQ(doc.EntBlockDefN, 20);
  EXPECT_EQ(doc.Enthd.n2, 20);
  // Only the image section's 32-bit count of 0 is left.
  EXPECT_EQ(in.Position(), file.size() - 4);
  EXPECT_EQ(TBytes(file.end() - 4, file.end()), TBytes(4, 0));
  EXPECT_TRUE(std::any_of(doc.EntBlockDef.begin(), doc.EntBlockDef.end(),
                          [](const TEntJwwBlockDef& d) { return d.strName == u"SHEET@@SfigorgFlag@@4"; }));
  EXPECT_FALSE(doc.MojiEncode);

  doc.MakeBlockTree();
  EXPECT_GE(doc.EntBlockTreeN, 54);
  EXPECT_EQ(doc.EntBlockNum, 20);  // every definition is in use

  // Written back in its own version, the two sections are the file's bytes again.
  TMemorySink sink;
  TBinaryWriter out(sink);
  TJwwArchiveState writeState;
  doc.WriteEntityList(out, 700, writeState);
  doc.WriteBlockDefs(out, 700, writeState);
  out.Flush();
  EXPECT_TRUE(sink.bytes == TBytes(file.begin() + 14470, file.end() - 4));
}

}  // namespace
}  // namespace veltrano
