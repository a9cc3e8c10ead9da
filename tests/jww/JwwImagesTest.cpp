#include <gtest/gtest.h>

#include "JwwEntityBytes.h"
#include "JwwHeaderLayout.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::testkit;

namespace {

const TAttrVals kAtt{0, 1, 1, 0, 0, 0, 0};

TBytes ImageData(std::size_t n, std::uint8_t seed) {
  TBytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return b;
}

struct TImage {
  std::string name;  // raw ANSI bytes as stored
  TBytes data;
};

// A whole drawing: header, texts in the entity list, optionally one block definition
// holding a text, and the image section (version 700 and later).
struct TDrawing {
  std::int32_t version = 700;
  std::vector<std::string> texts;     // texts of the entity list
  std::vector<std::string> defTexts;  // texts inside one block definition
  std::vector<TImage> images;
};

TBytes BuildDrawing(const TDrawing& d, std::size_t* imageSectionAt = nullptr) {
  TByteBuilder b;
  b.Bytes(BuildHeader(MakeHeaderSample(d.version)).bytes);
  TArchiveBytes arc(static_cast<std::uint16_t>(d.version));
  const bool insert = !d.defTexts.empty();  // the definition is used, so it is written back
  PutCount(b, static_cast<std::uint32_t>(d.texts.size() + (insert ? 1 : 0)));
  if (insert) {
    arc.Tag(b, "CDataBlock");
    PutBlock(b, d.version, {kAtt, 0, 0, 1, 1, 0, 0});
  }
  for (const auto& t : d.texts) {
    arc.Tag(b, "CDataMoji");
    TMojiVals m;
    m.att = kAtt;
    m.sizeX = m.sizeY = 3;
    m.font = "MS Gothic";
    m.text = t;
    PutMoji(b, d.version, m);
  }
  PutCount(b, d.defTexts.empty() ? 0 : 1);
  if (!d.defTexts.empty()) {
    arc.Tag(b, "CDataList");
    PutBlockDefHead(b, d.version, kAtt, 0, 0, 0, "DEF");
    PutCount(b, static_cast<std::uint32_t>(d.defTexts.size()));
    for (const auto& t : d.defTexts) {
      arc.Tag(b, "CDataMoji");
      TMojiVals m;
      m.att = kAtt;
      m.sizeX = m.sizeY = 2.5;
      m.text = t;
      PutMoji(b, d.version, m);
    }
  }
  if (imageSectionAt) *imageSectionAt = b.Size();
  if (d.version >= 700) {
    b.I32(static_cast<std::int32_t>(d.images.size()));
    for (const auto& im : d.images) {
      AnsiStr(b, im.name);
      b.I32(static_cast<std::int32_t>(im.data.size()));
      b.Bytes(im.data);
    }
  }
  return b.Get();
}

TBytes ImageSection(const std::vector<TImage>& images) {
  TByteBuilder b;
  b.I32(static_cast<std::int32_t>(images.size()));
  for (const auto& im : images) {
    AnsiStr(b, im.name);
    b.I32(static_cast<std::int32_t>(im.data.size()));
    b.Bytes(im.data);
  }
  return b.Get();
}

TBytes Tail(const TBytes& bytes, std::size_t from) {
  return from <= bytes.size() ? TBytes(bytes.begin() + static_cast<long>(from), bytes.end()) : TBytes();
}

// Everything after the header section. The header writer normalises some of the
// sample's values, which its own tests cover; here only what follows matters.
TBytes AfterHeader(const TBytes& bytes) {
  TJwwData reader;
  TBinaryReader in(bytes);
  EXPECT_TRUE(reader.ReadHeaderSection(in));
  return Tail(bytes, static_cast<std::size_t>(in.Position()));
}

class BoundImages : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(work.Path());
    doc.BindImageFolder = work.Path();
    doc.BindImageExp = true;
    doc.BindImageExr = true;
  }
  // Loads the drawing from a file and saves it again; returns the saved bytes.
  TBytes RoundTrip(const TBytes& drawing, std::int32_t version = 700) {
    WriteFileBytes(files.NativeFile("in.jww"), drawing);
    EXPECT_TRUE(doc.FileIn(files.File(u"in.jww"))) << doc.LastError() << " " << doc.LastErrorDetail();
    EXPECT_TRUE(doc.FileOut(files.File(u"out.jww"), version)) << doc.LastError() << " " << doc.LastErrorDetail();
    return ReadFileBytes(files.NativeFile("out.jww"));
  }
  TTempDir work, files;
  TJwwData doc;
};

}  // namespace

TEST_F(BoundImages, CopiedOutWrittenBackAndCleanedUp) {
  TDrawing d;
  d.texts = {"^@BM%temp%plan.bmp,100,200,0", "an ordinary text"};
  const TImage plan{"plan.bmp.gz", ImageData(5000, 7)};  // two blocks of 2048 and one of 904
  d.images = {plan};
  std::size_t at = 0;
  const TBytes drawing = BuildDrawing(d, &at);
  const TBytes saved = RoundTrip(drawing);

  ASSERT_EQ(doc.BindImageN, 1);
  EXPECT_EQ(doc.BindImage[0].Fname, u"plan.bmp.gz");
  EXPECT_EQ(doc.BindImage[0].Fsize, 5000);
  EXPECT_TRUE(doc.BindImage[0].exf);
  EXPECT_EQ(ReadFileBytes(work.NativeFile("plan.bmp.gz")), plan.data);
  EXPECT_SAME_BYTES(AfterHeader(saved), AfterHeader(drawing));  // entities, definitions and image unchanged

  WriteFileBytes(work.NativeFile("plan.bmp"), {1, 2, 3});  // the unpacked image a viewer may leave
  doc.BindImageDeleteGzFile();
  EXPECT_EQ(work.Entries(), std::vector<std::string>{"plan.bmp"});
  doc.BindImageDeleteNonGzFile();
  EXPECT_TRUE(work.Entries().empty());
}

TEST_F(BoundImages, OnlyReferencedImagesPresentInTheWorkFolderAreWritten) {
  TDrawing d;
  d.texts = {"^@BM%temp%PLAN.BMP,1", "^@BM%temp%gone.png,1", "^@BM%temp%nocomma.png", "^@bm%temp%lower.png,1",
             "^@BMside.png,1", "^@BM%temp%,1"};
  d.defTexts = {"^@BM%temp%inner.jpg,5"};
  const TImage plan{"plan.bmp.gz", ImageData(10, 1)}, unused{"unused.png", ImageData(20, 2)},
      gone{"gone.png", ImageData(30, 3)}, inner{"inner.jpg", ImageData(40, 4)}, nocomma{"nocomma.png", ImageData(5, 5)},
      lower{"lower.png", ImageData(6, 6)}, side{"side.png", ImageData(7, 7)};
  d.images = {plan, unused, gone, inner, nocomma, lower, side};
  std::size_t at = 0;
  const TBytes drawing = BuildDrawing(d, &at);
  WriteFileBytes(files.NativeFile("in.jww"), drawing);
  ASSERT_TRUE(doc.FileIn(files.File(u"in.jww")));
  EXPECT_EQ(doc.BindImageN, 7);
  RemoveFile(work.File(u"gone.png"));  // referenced, but no longer in the work folder
  ASSERT_TRUE(doc.FileOut(files.File(u"out.jww"), 700));
  const TBytes saved = ReadFileBytes(files.NativeFile("out.jww"));
  // Case-insensitive name match, a reference from inside a block definition; the image no
  // text shows, the missing one and those of malformed references are left out.
  const TBytes expectedImages = ImageSection({plan, inner});
  const TBytes savedTail = AfterHeader(saved);
  const TBytes sourceTail = AfterHeader(TBytes(drawing.begin(), drawing.begin() + static_cast<long>(at)));
  ASSERT_EQ(savedTail.size(), sourceTail.size() + expectedImages.size());
  EXPECT_SAME_BYTES(TBytes(savedTail.begin(), savedTail.begin() + static_cast<long>(sourceTail.size())), sourceTail);
  EXPECT_EQ(Tail(savedTail, sourceTail.size()), expectedImages);
}

TEST_F(BoundImages, NamesThatAreNotPlainNeverBecomePaths) {
  TTempDir outside;
  const std::string escape = "../" + outside.Native().substr(outside.Native().rfind('/') + 1) + "/evil.gz";
  const std::vector<std::string> names = {
      escape, "..", ".", "a\\b.gz", "/etc/evil.gz", "c:evil.gz", "tab\tname.gz", "", "q?.gz", std::string(300, 'x')};
  TDrawing d;
  for (const auto& n : names) {
    d.texts.push_back("^@BM%temp%" + n + ",1");
    d.images.push_back({n, ImageData(50, 9)});
  }
  d.images.push_back({"", {}});  // an empty entry is listed and passed over
  const TBytes drawing = BuildDrawing(d);
  WriteFileBytes(files.NativeFile("in.jww"), drawing);
  ASSERT_TRUE(doc.FileIn(files.File(u"in.jww"))) << doc.LastError() << " " << doc.LastErrorDetail();
  EXPECT_EQ(doc.BindImageN, static_cast<int>(names.size()) + 1);
  // Names are kept as stored, the tab too. Nothing is copied out (the long name is plain, but
  // no system takes it), and nothing lands outside.
  EXPECT_EQ(doc.BindImage[6].Fname, u"tab\tname.gz");
  EXPECT_EQ(work.Entries(), std::vector<std::string>{});
  EXPECT_EQ(outside.Entries(), std::vector<std::string>{});
  // The shown images that are not plain are the ones the save cannot write back. A text
  // shows the first image whose name begins with its reference, so ".." and "." show the
  // first entry, and the empty reference shows none.
  EXPECT_EQ(doc.ImagesNotWrittenBack(), (std::vector<int>{0, 3, 4, 5, 6, 8}));
  ASSERT_TRUE(doc.FileOut(files.File(u"out.jww"), 700));
  const TBytes saved = ReadFileBytes(files.NativeFile("out.jww"));
  EXPECT_EQ(TBytes(saved.end() - 4, saved.end()), (TBytes{0, 0, 0, 0}));
  doc.BindImageDeleteGzFile();
  doc.BindImageDeleteNonGzFile();
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"in.jww", "out.jww"}));
}

// Two images of one name, in the same or another case, would share one work file on some
// system: the copy-out keeps the first one's bytes on every system, and says which image
// repeats a name so that the drawing is not saved as if both were whole.
TEST_F(BoundImages, ASecondImageOfOneNameNeverReplacesTheFirstOnesBytes) {
  const TImage other{"other.png", ImageData(20, 4)}, first{"pic.png", ImageData(30, 1)};
  const struct {
    TImage second;
    int repeated;
    std::vector<std::string> copied;
  } cases[] = {
      {{"pic.png", ImageData(40, 2)}, 2, {"other.png", "pic.png"}},
      {{"PIC.PNG", ImageData(50, 3)}, 2, {"other.png", "pic.png"}},
      {{"pic2.png", ImageData(60, 5)}, -1, {"other.png", "pic.png", "pic2.png"}},
  };
  for (const auto& [second, repeated, copied] : cases) {
    SCOPED_TRACE(second.name);
    TTempDir folder;
    doc.BindImageFolder = folder.Path();
    TDrawing d;
    d.texts = {"^@BM%temp%pic.png,1", "^@BM%temp%other.png,1"};
    d.images = {other, first, second};
    WriteFileBytes(files.NativeFile("in.jww"), BuildDrawing(d));
    ASSERT_TRUE(doc.FileIn(files.File(u"in.jww")));
    EXPECT_EQ(doc.ImageOfRepeatedName(), repeated);
    EXPECT_EQ(ReadFileBytes(folder.NativeFile("pic.png")), first.data);
    EXPECT_EQ(folder.Entries(), copied);
    doc.BindImageDeleteGzFile();
    doc.BindImageDeleteNonGzFile();
  }
}

TEST_F(BoundImages, SectionExistsFromVersion700Only) {
  TDrawing d;
  d.texts = {"^@BM%temp%a.png,1"};
  d.version = 699;
  std::size_t end699 = 0;
  const TBytes v699 = BuildDrawing(d, &end699);
  EXPECT_EQ(v699.size(), end699);
  EXPECT_SAME_BYTES(AfterHeader(RoundTrip(v699, 699)), AfterHeader(v699));
  EXPECT_EQ(doc.BindImageN, 0);

  d.version = 700;  // no image: the count 0 ends the file
  const TBytes v700 = BuildDrawing(d);
  EXPECT_EQ(TBytes(v700.end() - 4, v700.end()), (TBytes{0, 0, 0, 0}));
  EXPECT_SAME_BYTES(AfterHeader(RoundTrip(v700, 700)), AfterHeader(v700));
}

TEST_F(BoundImages, WithoutExtractionNothingIsCopiedAndTheSectionIsKeptEmpty) {
  TDrawing d;
  d.texts = {"^@BM%temp%a.png,1"};
  d.images = {{"a.png", ImageData(100, 3)}};
  doc.BindImageExp = false;
  const TBytes saved = RoundTrip(BuildDrawing(d));
  EXPECT_EQ(doc.BindImageN, 1);  // listed
  EXPECT_TRUE(work.Entries().empty());
  EXPECT_EQ(TBytes(saved.end() - 4, saved.end()), (TBytes{0, 0, 0, 0}));
}

// A section cut short is a damaged drawing, whatever the image's name: written back,
// it would say less than its source. Nothing is allocated for what the file cannot hold,
// and no partial image is left in the work folder.
TEST_F(BoundImages, ShortOrHostileSectionsFailTheLoadWithoutHarm) {
  TDrawing d;
  d.texts = {"^@BM%temp%a.png,1"};
  TBytes drawing = BuildDrawing(d);
  drawing.resize(drawing.size() - 4);  // the image count
  struct Case {
    const char* what;
    TBytes section;
  };
  const auto section = [](std::int32_t count, const std::string& name, std::int32_t size, std::size_t data) {
    TByteBuilder b;
    b.I32(count);
    AnsiStr(b, name);
    b.I32(size).Bytes(ImageData(data, 1));
    return b.Get();
  };
  const Case cases[] = {
      {"two billion images, one there", section(0x7FFFFFF0, "a.png", 100, 100)},
      {"plain name, size past the end", section(1, "a.png", 0x7FFFFFFF, 100)},
      {"name that is not plain, size past the end", section(1, "dir\\a.png", 101, 100)},
      {"empty name, size past the end", section(1, "", 5000, 100)},
      {"entry cut inside its size", TBytes{1, 0, 0, 0, 5, 'a', '.', 'p', 'n', 'g', 100, 0}},
      {"entry cut inside its name", TBytes{1, 0, 0, 0, 5, 'a', '.'}},
      {"count cut short", TBytes{0, 0}},
      {"no count", TBytes{}},
  };
  for (const Case& c : cases) {
    TBytes bytes = drawing;
    bytes.insert(bytes.end(), c.section.begin(), c.section.end());
    WriteFileBytes(files.NativeFile("in.jww"), bytes);
    EXPECT_FALSE(doc.FileIn(files.File(u"in.jww"))) << c.what;
    EXPECT_EQ(doc.LastError(), "File I/O Error") << c.what;
    EXPECT_NE(doc.LastErrorDetail().find("image section"), std::string::npos) << c.what << ": " << doc.LastErrorDetail();
    doc.BindImageDeleteGzFile();
    doc.BindImageDeleteNonGzFile();
    EXPECT_TRUE(work.Entries().empty()) << c.what;
  }
  // The same entry whole loads.
  TBytes bytes = drawing;
  const TBytes whole = section(1, "a.png", 100, 100);
  bytes.insert(bytes.end(), whole.begin(), whole.end());
  WriteFileBytes(files.NativeFile("in.jww"), bytes);
  ASSERT_TRUE(doc.FileIn(files.File(u"in.jww"))) << doc.LastErrorDetail();
  EXPECT_EQ(ReadFileBytes(work.NativeFile("a.png")), ImageData(100, 1));
}
