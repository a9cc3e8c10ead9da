// Hostile names never lead to a file written or deleted outside the destination and work
// folders: file names given to the batch, image names stored in a drawing, and folder
// names with "..", separators, control characters, great length or bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "app/BatchConvert.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

class TQuietWindow : public IConvertWindow {
 public:
  void ShowMessage(const Text& m) override { messages.push_back(m); }
  void SetStatusText(const Text&) override {}
  void FocusDestinationButton() override {}
  std::vector<Text> messages;
};

// Every file under `folder` with its bytes, by path relative to it (in the system's byte
// form). Links are not followed.
void Snapshot(const std::string& folder, const std::string& prefix, std::map<std::string, TBytes>& files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(platform::FsPath(PathFromNative(folder)), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = NativePath(platform::FromFsPath(it->path().filename()));
    const std::string path = folder + "/" + name;
    std::error_code statusError;
    if (it->is_directory(statusError) && !it->is_symlink(statusError))
      Snapshot(path, prefix + name + "/", files);
    else
      files[prefix + name] = ReadFileBytes(path);
  }
}

// The folders nest two levels deep, so that a name climbing out of the destination or the
// work folder lands somewhere the test watches: outer/ holds ref/, dest/ and work/.
class PathSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"outer", "outer/ref", "outer/dest", "outer/work"}) ASSERT_TRUE(MakeFolderAt(root.NativeFile(f)));
  }
  std::string Outer(const std::string& rel) const { return root.NativeFile("outer/" + rel); }

  // Everything outside dest/ and work/, before the batch.
  void TakeSnapshot() {
    before.clear();
    Snapshot(root.Native(), "", before);
  }
  // Nothing outside dest/ changed, appeared or vanished, and work/ is empty again.
  void ExpectOnlyDestinationChanged() {
    std::map<std::string, TBytes> after;
    Snapshot(root.Native(), "", after);
    for (const auto& [path, bytes] : after) {
      if (path.rfind("outer/dest/", 0) == 0) continue;
      const auto it = before.find(path);
      EXPECT_TRUE(it != before.end()) << "written outside the destination: " << path;
      if (it != before.end()) {
        EXPECT_SAME_BYTES(bytes, it->second);
      }
    }
    for (const auto& [path, bytes] : before)
      if (path.rfind("outer/dest/", 0) != 0) {
        EXPECT_TRUE(after.count(path)) << "deleted: " << path;
      }
    EXPECT_TRUE(ListFolder(FromUtf8(Outer("work")), u"*").empty());
  }

  TBatchReport Convert(const std::vector<TBatchItem>& items) {
    TConvertSettings settings;
    ResetConversionSettings(settings);
    settings.GroupNames[0] = u"1F";
    return ConvertBatch(window, settings, FromUtf8(Outer("work")), {FromUtf8(Outer("ref"))}, FromUtf8(Outer("dest")),
                        items);
  }

  TTempDir root;
  TQuietWindow window;
  std::map<std::string, TBytes> before;
};

// Names a caller might hand over with a good source: each must convert inside the
// destination, or fail; never land beside or above it.
TEST_F(PathSafety, FileNamesStayInTheDestination) {
  const TBytes drawing = SmallDrawing(600);
  WriteFileBytes(Outer("ref/a.jww"), drawing);
  // Files the names below would reach if they were followed out of the destination.
  WriteFileBytes(Outer("victim.jww"), drawing);
  WriteFileBytes(root.NativeFile("victim.jww"), drawing);
  const std::string longName(300, 'x');
  const std::vector<std::string> names = {
      "../victim.jww", "../../victim.jww", "..\\victim.jww", "sub/../../victim.jww", "/tmp/victim.jww",
      "..",            ".",                "",               "ref/a.jww",            "dest/../../victim.jww",
      "a\x01\x1f.jww", longName + ".jww",  "a\xff\xfe.jww",  "../victim.BAK",        "..\\..\\victim.jww"};
  std::vector<TBatchItem> items;
  for (const auto& n : names) items.push_back({FromUtf8(Outer("ref/a.jww")), FromUtf8(n)});
  TakeSnapshot();
  const TBatchReport report = Convert(items);
  ASSERT_FALSE(report.Refused);
  ASSERT_EQ(report.Files.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    const TFileReport& f = report.Files[k];
    SCOPED_TRACE(names[k]);
    // Names that climb out or name a folder are refused with a reason.
    const bool separated = std::any_of(names[k].begin(), names[k].end(),
                                       [](char c) { return platform::IsPathSeparator(static_cast<unsigned char>(c)); });
    if (separated || names[k] == ".." || names[k] == "." || names[k].empty()) {
      EXPECT_EQ(f.Outcome, TFileOutcome::Failed);
      EXPECT_FALSE(f.Reason.empty());
    }
    if (f.Outcome == TFileOutcome::Converted) {
      // Converted files are in the destination itself, not in a folder below it.
      EXPECT_EQ(FolderOf(f.Destination), IncludeTrailingSeparator(FromUtf8(Outer("dest"))));
      EXPECT_TRUE(IsFile(f.Destination));
    } else {
      EXPECT_TRUE(f.Outcome == TFileOutcome::Failed || f.Outcome == TFileOutcome::Unsupported);
    }
  }
  ExpectOnlyDestinationChanged();
}

// A destination given with ".." that comes back to the reference folder is the reference
// folder: refused, so no source is replaced.
TEST_F(PathSafety, DestinationReachedThroughDotsIsStillTheReferenceFolder) {
  const TBytes drawing = SmallDrawing(600);
  WriteFileBytes(Outer("ref/a.jww"), drawing);
  for (const std::string& dest : {Outer("dest/../ref"), Outer("ref/."), Outer("ref/"), Outer("dest/../ref/")}) {
    SCOPED_TRACE(dest);
    TakeSnapshot();
    TConvertSettings settings;
    const TBatchReport report = ConvertBatch(window, settings, FromUtf8(Outer("work")), {FromUtf8(Outer("ref"))},
                                             FromUtf8(dest), {{FromUtf8(Outer("ref/a.jww")), u"a.jww"}});
    EXPECT_TRUE(report.Refused);
    ExpectOnlyDestinationChanged();
    EXPECT_SAME_BYTES(ReadFileBytes(Outer("ref/a.jww")), drawing);
  }
}

// A drawing whose images carry hostile names: only plain names are copied out, into the
// work folder, and every copy is deleted after the conversion; nothing is written or
// deleted anywhere else.
TEST_F(PathSafety, ImageNamesNeverLeaveTheWorkFolder) {
  const std::vector<std::string> imageNames = {
      "../victim.bmp", "..\\victim.bmp", "/tmp/victim.bmp", "sub/victim.bmp", "..",           ".",
      "",              "ctl\x01.bmp",     "C:victim.bmp",    "plain.bmp",      "plain.bmp.gz", "\x82\xa0.bmp"};
  // Files a followed name would overwrite or delete.
  WriteFileBytes(Outer("victim.bmp"), TBytes{'k', 'e', 'e', 'p'});
  WriteFileBytes(Outer("plain.bmp"), TBytes{'k', 'e', 'e', 'p'});
  WriteFileBytes(Outer("plain.bmp.gz"), TBytes{'k', 'e', 'e', 'p'});

  TByteBuilder b;
  b.Bytes(BuildHeader(MakeHeaderSample(700)).bytes);
  TArchiveBytes arc(700);
  PutCount(b, static_cast<std::uint32_t>(imageNames.size()));
  for (const auto& name : imageNames) {
    arc.Tag(b, "CDataMoji");
    TMojiVals m;
    m.att = {0, 1, 1, 0, 0, 0, 0};
    m.sizeX = m.sizeY = 3;
    m.font = "MS Gothic";
    m.text = "^@BM%temp%" + name + ",10,10,0";
    PutMoji(b, 700, m);
  }
  PutCount(b, 0);
  b.I32(static_cast<std::int32_t>(imageNames.size()));
  for (std::size_t k = 0; k < imageNames.size(); ++k) {
    AnsiStr(b, imageNames[k]);
    b.I32(16);
    b.Fill(static_cast<std::uint8_t>('A' + k), 16);
  }
  WriteFileBytes(Outer("ref/img.jww"), b.Get());

  TakeSnapshot();
  const TBatchReport report = Convert({{FromUtf8(Outer("ref/img.jww")), u"img.jww"}});
  ASSERT_EQ(report.Files.size(), 1u);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Converted) << ToUtf8(ReasonText(report.Files[0].Reason));
  ExpectOnlyDestinationChanged();

  // The plain names went through and were written back with their bytes.
  TJwwData jww;
  jww.BindImageFolder = FromUtf8(Outer("work/"));
  jww.BindImageExp = true;
  ASSERT_TRUE(jww.FileIn(FromUtf8(Outer("dest/img.jww"))));
  std::vector<Text> kept;
  for (const auto& image : jww.BindImage) kept.push_back(image.Fname);
  TFileConverter::JwwDataFree(jww);
  for (const Text& name : kept) EXPECT_TRUE(TJwwData::IsPlainFileName(name)) << ToUtf8(name);
  EXPECT_NE(std::find(kept.begin(), kept.end(), u"plain.bmp"), kept.end());
  EXPECT_TRUE(ListFolder(FromUtf8(Outer("work")), u"*").empty());
}

// A plain image name too long for the file system cannot be copied out: the drawing is
// not converted (its image would be lost) and nothing is written anywhere.
TEST_F(PathSafety, AnImageNameTooLongForTheFileSystemFailsTheFile) {
  TByteBuilder b;
  b.Bytes(BuildHeader(MakeHeaderSample(700)).bytes);
  PutCount(b, 0);
  PutCount(b, 0);
  b.I32(1);
  AnsiStr(b, std::string(300, 'i'));
  b.I32(16).Fill('A', 16);
  WriteFileBytes(Outer("ref/long.jww"), b.Get());
  TakeSnapshot();
  const TBatchReport report = Convert({{FromUtf8(Outer("ref/long.jww")), u"long.jww"}});
  ASSERT_EQ(report.Files.size(), 1u);
  EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::Failed);
  EXPECT_FALSE(NativeExists(Outer("dest/long.jww")));
  EXPECT_TRUE(ListFolder(FromUtf8(Outer("work")), u"*").empty());
}

// Source and destination folders whose own names are odd: converted where they say.
TEST_F(PathSafety, OddFolderNamesAreUsedAsTheyStand) {
  const TBytes drawing = SmallDrawing(420);
  std::vector<std::string> oddNames{std::string(200, 'f'), "\xe5\x9b\xb3 a;b&c %x%"};
  // Names only POSIX can give a folder: trailing dots, a backslash, a control character,
  // bytes that are not UTF-8.
  if (!platform::IsWindows())
    oddNames.insert(oddNames.end(), {"...", "a\\b", "ctl\x02", "bad\xff"});
  for (const std::string& odd : oddNames) {
    SCOPED_TRACE(odd);
    const std::string src = Outer("ref/" + odd), dst = Outer("dest/" + odd);
    ASSERT_TRUE(MakeFolderAt(src));
    ASSERT_TRUE(MakeFolderAt(dst));
    WriteFileBytes(src + "/a.jww", drawing);
    TakeSnapshot();
    const Text srcText = PathFromNative(src), dstText = PathFromNative(dst);
    TConvertSettings settings;
    const TBatchReport report = ConvertBatch(window, settings, FromUtf8(Outer("work")), {srcText}, dstText,
                                             {{JoinPath(srcText, u"a.jww"), u"a.jww"}});
    // A folder name that is not UTF-8 cannot be named in the program's texts: such a
    // destination is refused as missing; otherwise the drawing is converted inside it.
    ExpectOnlyDestinationChanged();
    if (report.Refused) {
      EXPECT_EQ(odd, "bad\xff");
      continue;
    }
    ASSERT_EQ(report.Files.size(), 1u);
    if (report.Files[0].Outcome == TFileOutcome::Converted) {
      EXPECT_TRUE(NativeExists(dst + "/a.jww"));
    }
    EXPECT_SAME_BYTES(ReadFileBytes(src + "/a.jww"), drawing);
  }
}

}  // namespace
