#include <gtest/gtest.h>

#include "TestKit.h"

#include "util/BinaryStream.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using veltrano::testkit::TTempDir;

namespace {
TBytes Sequence(std::size_t n) {
  TBytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}
}  // namespace

TEST(BinaryReader, ShortReadsFillWhatWasObtainedAndKeepTheRest) {
  const TBytes bytes = {0x01, 0x02, 0x03};
  TBinaryReader in(bytes);
  std::uint16_t w = 0;
  ASSERT_TRUE(in.ReadU16(w));
  EXPECT_EQ(w, 0x0201);
  std::int32_t v = 0x7F7F7F7F;
  EXPECT_FALSE(in.ReadI32(v));
  EXPECT_EQ(static_cast<std::uint32_t>(v), 0x7F7F7F03u);  // low byte obtained, the rest untouched
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.ReadBytes(1000).size(), 0u);
}

TEST(BinaryReader, FileSourceMatchesMemoryAcrossBufferBoundaries) {
  TTempDir tmp;
  const TBytes data = Sequence(10000);
  testkit::WriteFileBytes(tmp.NativeFile("f.bin"), data);
  TFileSource source(tmp.File(u"f.bin"));
  TBinaryReader in(source, 64);  // tiny buffer: every read crosses a refill
  EXPECT_EQ(in.Size(), 10000u);
  TBytes got;
  std::size_t step = 1;
  while (in.BytesLeft() > 0) {
    const TBytes part = in.ReadBytes(step);
    got.insert(got.end(), part.begin(), part.end());
    step = step % 200 + 13;
    if (step % 3 == 0) {
      const auto before = in.Position();
      const auto skipped = in.Skip(step);
      got.insert(got.end(), data.begin() + before, data.begin() + before + skipped);
    }
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(in.Position(), 10000u);
}

TEST(BinaryReader, SkipsFarAndReportsWhatWasSkipped) {
  TTempDir tmp;
  const TBytes data = Sequence(1 << 20);
  testkit::WriteFileBytes(tmp.NativeFile("f.bin"), data);
  TFileSource source(tmp.File(u"f.bin"));
  TBinaryReader in(source, 4096);
  EXPECT_EQ(in.Skip(700001), 700001u);
  std::uint8_t b = 0;
  ASSERT_TRUE(in.ReadU8(b));
  EXPECT_EQ(b, data[700001]);
  EXPECT_EQ(in.Skip(1 << 21), (1u << 20) - 700002u);
  EXPECT_TRUE(in.AtEnd());
}

TEST(BinaryReader, MissingFileIsAnInOutError) {
  EXPECT_THROW(TFileSource(u"/nonexistent/file.jww"), EInOutError);
  TTempDir tmp;
  EXPECT_THROW(TFileSource(tmp.Path()), EInOutError);  // a folder is not a file
}

TEST(BinaryWriter, BuffersAndFlushesInOrder) {
  TMemorySink sink;
  {
    TBinaryWriter out(sink, 64);
    out.WriteU8(1);
    out.WriteU16(0x0302);
    out.WriteI32(-1);
    out.WriteDouble(1.0);
    out.WriteBytes(Sequence(200));  // larger than the buffer
    out.WriteFill(0x20, 100);
    EXPECT_EQ(out.Position(), 1u + 2 + 4 + 8 + 200 + 100);
    out.Flush();
  }
  ASSERT_EQ(sink.bytes.size(), 315u);
  EXPECT_EQ(sink.bytes[1], 2);
  EXPECT_EQ(sink.bytes[3], 0xFF);
  EXPECT_EQ(TBytes(sink.bytes.begin() + 15, sink.bytes.begin() + 215), Sequence(200));
  EXPECT_EQ(sink.bytes.back(), 0x20);
}

// Both ways of writing: an unnamed file given its name on commit, and a hidden temporary
// name from the start (file systems without unnamed files).
class AtomicFile : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { TAtomicFileSink::NamedTemporaryForTesting = GetParam(); }
  void TearDown() override { TAtomicFileSink::NamedTemporaryForTesting = false; }
};

INSTANTIATE_TEST_SUITE_P(Ways, AtomicFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedTemporary" : "UnnamedFile"; });

TEST_P(AtomicFile, AppearsOnlyOnCommit) {
  TTempDir tmp;
  testkit::WriteFileBytes(tmp.NativeFile("d.jww"), {9, 9});
  {
    TAtomicFileSink sink(tmp.File(u"d.jww"));
    const TBytes data = Sequence(5000);
    sink.WriteAll(data.data(), data.size());
    EXPECT_EQ(testkit::ReadFileBytes(tmp.NativeFile("d.jww")), (TBytes{9, 9}));
    if (!GetParam() && !platform::IsWindows()) {  // Windows has no unnamed files: always a hidden name
      EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"d.jww"});  // nothing to leave behind
    }
    sink.Commit();
  }
  EXPECT_EQ(testkit::ReadFileBytes(tmp.NativeFile("d.jww")), Sequence(5000));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"d.jww"});

  {  // abandoned: the old file stays, the temporary goes
    TAtomicFileSink sink(tmp.File(u"d.jww"));
    sink.WriteAll(Sequence(10).data(), 10);
  }
  EXPECT_EQ(testkit::ReadFileBytes(tmp.NativeFile("d.jww")), Sequence(5000));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"d.jww"});

  // A folder in the way of the name: the commit fails and leaves no temporary.
  ASSERT_TRUE(testkit::MakeFolderAt(tmp.NativeFile("dir.jww")));
  {
    TAtomicFileSink sink(tmp.File(u"dir.jww"));
    sink.WriteAll(Sequence(10).data(), 10);
    EXPECT_THROW(sink.Commit(), EInOutError);
  }
  EXPECT_EQ(tmp.Entries(), (std::vector<std::string>{"d.jww", "dir.jww"}));
}

// The rename is made to reach the disk after each commit, a new file or a replaced one; when
// that fails the file is in place all the same and the commit succeeds, while a failed flush
// of the file itself fails the commit and leaves the old file and no temporary.
TEST_P(AtomicFile, CommitSyncsTheRenameAndOnlyAFailedFileFlushFailsIt) {
  struct TFaults {
    bool &file, &folder;
    ~TFaults() { file = folder = false; }
  } faults{TAtomicFileSink::FailFileSyncForTesting, TAtomicFileSink::FailFolderSyncForTesting};
  TTempDir tmp;
  auto write = [&](const TBytes& data) {
    TAtomicFileSink sink(tmp.File(u"d.jww"));
    sink.WriteAll(data.data(), data.size());
    sink.Commit();
  };
  const unsigned before = TAtomicFileSink::FolderSyncsForTesting;
  write(Sequence(10));  // new
  write(Sequence(20));  // replacing
  EXPECT_EQ(TAtomicFileSink::FolderSyncsForTesting, before + 2);

  faults.folder = true;
  EXPECT_NO_THROW(write(Sequence(30)));
  EXPECT_EQ(TAtomicFileSink::FolderSyncsForTesting, before + 2);
  EXPECT_EQ(testkit::ReadFileBytes(tmp.NativeFile("d.jww")), Sequence(30));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"d.jww"});

  faults.folder = false;
  faults.file = true;
  EXPECT_THROW(write(Sequence(40)), EInOutError);
  EXPECT_EQ(testkit::ReadFileBytes(tmp.NativeFile("d.jww")), Sequence(30));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"d.jww"});
  EXPECT_EQ(TAtomicFileSink::FolderSyncsForTesting, before + 2);
}

TEST(FailingSink, TakesItsCapacityThenFailsEveryWrite) {
  testkit::TFailingSink sink(5);
  const TBytes data = Sequence(4);
  sink.WriteAll(data.data(), 4);
  EXPECT_THROW(sink.WriteAll(data.data(), 4), EInOutError);
  EXPECT_THROW(sink.WriteAll(data.data(), 1), EInOutError);
  EXPECT_EQ(sink.bytes, (TBytes{data[0], data[1], data[2], data[3], data[0]}));
  EXPECT_EQ(sink.failures, 2);
}

TEST(MemorySource, ReadsItsBytesInPiecesThroughTheReader) {
  const TBytes data = Sequence(1000);
  TMemorySource source(data);
  EXPECT_EQ(source.Size(), 1000u);
  TBinaryReader in(source, 64);
  EXPECT_EQ(in.Skip(10), 10u);
  EXPECT_SAME_BYTES(in.ReadBytes(2000), TBytes(data.begin() + 10, data.end()));
  EXPECT_TRUE(in.AtEnd());
}

// Unchecked reads fill what they obtain, keep the rest of their destination, and the
// first one that fell short is remembered while later ones change nothing.
TEST(UncheckedReads, RememberTheFirstShortRead) {
  const TBytes bytes{1, 2, 3, 4, 5, 6};
  TBinaryReader in(bytes);
  TUncheckedReads reads(in);
  std::uint16_t word = 0;
  reads.ReadValue(word);
  EXPECT_FALSE(reads.FellShort());
  EXPECT_EQ(word, 0x0201);
  std::uint8_t four[4] = {9, 9, 9, 9};
  reads.Read(four, sizeof four);
  EXPECT_EQ(four[3], 6);
  EXPECT_FALSE(reads.FellShort());
  std::uint32_t value = 0xAABBCCDD;
  reads.ReadValue(value);
  EXPECT_TRUE(reads.FellShort());
  EXPECT_EQ(reads.FirstShortAt(), 6u);
  EXPECT_EQ(value, 0xAABBCCDDu);  // nothing obtained, nothing changed
  reads.Skip(10);
  EXPECT_EQ(reads.FirstShortAt(), 6u);

  TBinaryReader cut(bytes);
  TUncheckedReads partial(cut);
  partial.Skip(4);
  std::uint32_t half = 0xAABBCCDD;
  partial.ReadValue(half);
  EXPECT_TRUE(partial.FellShort());
  EXPECT_EQ(half, 0xAABB0605u);  // the two bytes obtained, the rest as it was
}
