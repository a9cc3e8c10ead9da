// The list opens each Jw_cad file once: names that are no regular file (a pipe, links)
// must show what probing them by name shows, and a pipe must never be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestKit.h"
#include "app/FileListing.h"
#include "jww/JwwUnit.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;

namespace {

const TFileRow* Find(const std::vector<TFileRow>& rows, const Text& name) {
  for (const auto& r : rows)
    if (r.Name == name) return &r;
  return nullptr;
}

}  // namespace

TEST(FileListing, PipesAndLinksAgreeWithProbingByName) {
  TTempDir dir;
  TJwwData drawing;
  drawing.Enthd.strMemo = u"平面図";
  ASSERT_TRUE(drawing.FileOut(dir.File(u"plan.jww"), 600));
  ASSERT_EQ(::mkfifo(dir.NativeFile("pipe.jww").c_str(), 0600), 0);  // listed, never read
  ASSERT_EQ(::symlink("plan.jww", dir.NativeFile("link.jww").c_str()), 0);
  ASSERT_EQ(::symlink("nothing.jww", dir.NativeFile("gone.jww").c_str()), 0);  // not listed

  const auto rows = ListFileRows(dir.Path(), 0);
  ASSERT_TRUE(rows.has_value());
  TFileProbe probe;
  std::size_t probed = 0;
  for (const TFileField& field : ListFolder(dir.Path(), u"*")) {
    const TFileRow expected = FileRowOf(dir.Path(), field, probe);
    const TFileRow* row = Find(*rows, expected.Name);
    ASSERT_NE(row, nullptr) << ToUtf8(expected.Name);
    ++probed;
    for (int column = 0; column < kFileColumnCount; ++column)
      EXPECT_EQ(row->Column(column), expected.Column(column)) << ToUtf8(expected.Name) << " column " << column;
  }
  EXPECT_EQ(rows->size(), probed);
  ASSERT_NE(Find(*rows, u"pipe.jww"), nullptr);
  EXPECT_EQ(Find(*rows, u"pipe.jww")->Version, u"");
  ASSERT_NE(Find(*rows, u"link.jww"), nullptr);
  EXPECT_EQ(Find(*rows, u"link.jww")->Version, u"600");
  EXPECT_EQ(Find(*rows, u"link.jww")->Size, Find(*rows, u"plan.jww")->Size);
  EXPECT_EQ(Find(*rows, u"gone.jww"), nullptr);
}
