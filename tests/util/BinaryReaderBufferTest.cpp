// A reader that works through its caller's buffer, as a folder listing uses one buffer for
// file after file.
#include <gtest/gtest.h>

#include "TestKit.h"
#include "util/BinaryStream.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;

TEST(BinaryReader, CallersBufferServesFileAfterFile) {
  TTempDir tmp;
  TBytes first(5000), second(70);
  // The pattern repeats only after 256 bytes, so a 64-byte refill that is lost or delivered twice
  // shifts the values and breaks the comparison.
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 13 + 1);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<std::uint8_t>(255 - i);
  testkit::WriteFileBytes(tmp.NativeFile("a.bin"), first);
  testkit::WriteFileBytes(tmp.NativeFile("b.bin"), second);
  TRawBuffer buffer(64);  // every read below crosses refills
  // In the second round the long file is opened while the buffer still holds bytes of the short
  // one.
  for (int round = 0; round < 2; ++round) {
    {
      TFileSource source(tmp.File(u"a.bin"));
      TBinaryReader in(source, buffer.data(), buffer.size());
      EXPECT_EQ(in.Size(), first.size());
      TBytes got = in.ReadBytes(100);
      EXPECT_EQ(in.Skip(1000), 1000u);
      // The skipped stretch is filled in from the original, so the final comparison shows that
      // reading resumed at offset 1100 and gave the remaining 3900 bytes.
      got.resize(got.size() + 1000);
      std::copy(first.begin() + 100, first.begin() + 1100, got.begin() + 100);
      const TBytes rest = in.ReadBytes(10000);
      got.insert(got.end(), rest.begin(), rest.end());
      EXPECT_EQ(got, first);
      EXPECT_TRUE(in.AtEnd());
    }
    TFileSource source(tmp.File(u"b.bin"));
    TBinaryReader in(source, buffer.data(), buffer.size());
    // Only 70 bytes exist, so bytes left over from a.bin would show here.
    EXPECT_EQ(in.ReadBytes(1000), second);
    EXPECT_EQ(in.Position(), second.size());
  }
  TFileSource source(tmp.File(u"b.bin"));
  std::uint8_t tiny[16];
  EXPECT_THROW(TBinaryReader(source, tiny, sizeof tiny), std::invalid_argument);
}
