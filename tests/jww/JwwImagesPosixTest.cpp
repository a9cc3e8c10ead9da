// Bound images where the test needs the POSIX system itself: an image file nobody may read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "JwwEntityBytes.h"
#include "JwwHeaderLayout.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

// The image is copied out on load; when it cannot be read back at the save, the save fails
// and writes nothing: no drawing with a lying size, no temporary.
TEST(BoundImagesPosix, AnImageThatCannotBeReadFailsTheSave) {
  TTempDir work, files;
  TJwwData doc;
  doc.BindImageFolder = work.Path();
  doc.BindImageExp = true;
  doc.BindImageExr = true;

  TByteBuilder b;
  b.Bytes(BuildHeader(MakeHeaderSample(700)).bytes);
  TArchiveBytes arc(700);
  PutCount(b, 1);
  arc.Tag(b, "CDataMoji");
  TMojiVals m;
  m.att = {0, 1, 1, 0, 0, 0, 0};
  m.sizeX = m.sizeY = 3;
  m.font = "MS Gothic";
  m.text = "^@BM%temp%a.png,1";
  PutMoji(b, 700, m);
  PutCount(b, 0);
  b.I32(1);
  AnsiStr(b, "a.png");
  b.I32(100).Fill(0x33, 100);
  WriteFileBytes(files.NativeFile("in.jww"), b.Get());
  ASSERT_TRUE(doc.FileIn(files.File(u"in.jww"))) << doc.LastErrorDetail();

  ::chmod(work.Native().c_str(), 0777);
  ::chmod(files.Native().c_str(), 0777);
  ::chmod(work.NativeFile("a.png").c_str(), 0000);  // present, but nobody may read it
  const auto saved = AsUnprivilegedUser([&] { return doc.FileOut(files.File(u"out.jww"), 700); });
  if (!saved) GTEST_SKIP() << "could not run as an unprivileged user";
  EXPECT_FALSE(*saved);
  EXPECT_EQ(files.Entries(), std::vector<std::string>{"in.jww"});
}
