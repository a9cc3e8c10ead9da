// Header section of JWW drawings: reading each version's layout, decoding, the
// normalisations of writing, and what a cut-off or hostile section does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "JwwHeaderLayout.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

using testkit::BuildHeader;
using testkit::ExpectDocumentHolds;
using testkit::MakeHeaderSample;
using testkit::THeaderSample;

// Most values come in pairs on either side of a layout change that the tests below rely on:
// 230/231 for the zoom entries, 299/300 for dTenkuuZuLevel, 419/420 for the extended tables,
// 599/600 for the print word. 220 and 700 are the ends of the accepted range. The probe test also
// derives its expected count from the length of this list.
const std::int32_t kVersions[] = {220, 223, 225, 230, 231, 299, 300, 419, 420, 421, 599, 600, 700};

// Resets the document before reading, so a field the section lacks shows its default and not a
// value from an earlier read. The position is handed back on failure too, which lets the tests for
// cut sections check how far the reader went. The reason for a failure stays in doc.LastError().
bool ReadFrom(TJwwData& doc, const TBytes& bytes, std::uint64_t* consumed = nullptr) {
  doc.DataInit();
  TBinaryReader in(bytes);
  const bool ok = doc.ReadHeaderSection(in);
  if (consumed) *consumed = in.Position();
  return ok;
}

TBytes WriteHeader(TJwwData& doc, std::int32_t version) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  doc.WriteHeaderSection(out, version);
  // The writer buffers, so the sink is complete only after the flush; without it the returned
  // bytes could lack the end of the section. An exception from WriteHeaderSection passes through
  // to the test.
  out.Flush();
  return sink.bytes;
}

// A document that holds the sample, read through the reader.
void Load(TJwwData& doc, const THeaderSample& s) {
  // A fatal assertion needs a function returning void and leaves only that function. After a
  // failed load the calling test therefore carries on with whatever the document holds, and its
  // later failures follow from this one.
  ASSERT_TRUE(ReadFrom(doc, BuildHeader(s).bytes)) << doc.LastError();
}

// ------------------------------------------------------------ reading

TEST(JwwHeaderRead, ReadsEveryFieldOfEachVersionsLayoutAndStopsAtItsEnd) {
  for (std::int32_t v : kVersions) {
    THeaderSample s = MakeHeaderSample(v);
    s.reservedFill = 0xAB;  // reserved content is ignored
    auto built = BuildHeader(s);
    built.bytes.insert(built.bytes.end(), {0x01, 0x80, 0x99});  // the entity list would follow
    TJwwData doc;
    std::uint64_t consumed = 0;
    ASSERT_TRUE(ReadFrom(doc, built.bytes, &consumed)) << v << ": " << doc.LastError();
    // The input goes on for three bytes past the section. Equality with the end the builder
    // recorded shows that the reader neither stops short nor takes bytes belonging to the entity
    // list.
    EXPECT_EQ(consumed, built.end) << v;
    ExpectDocumentHolds(doc, s, "version " + std::to_string(v));
    EXPECT_EQ(doc.MojiEncode, v >= 420) << v;  // one extended colour name is in the Unicode form
    EXPECT_EQ(doc.LastError(), "") << v;
  }
}

TEST(JwwHeaderRead, Version230HasFourZoomEntriesButTheSolidColour) {
  THeaderSample s = MakeHeaderSample(230);
  TJwwData doc;
  Load(doc, s);
  // The layout of 230 stores zoom entries 1 to 4 only, so 5 to 8 must show the defaults: factor
  // 1.0 and origin 0.0. The layer of a zoom entry is missing for all eight and defaults to -1.
  for (int i = 5; i <= 8; ++i) {
    EXPECT_EQ(doc.Enthd.dZoomJumpBairitsu[i], 1.0) << i;
    EXPECT_EQ(doc.Enthd.DPZoomJumpGenten_x[i], 0.0) << i;
  }
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(doc.Enthd.nZoomJumpGLay[i], -1) << i;
  EXPECT_EQ(doc.Enthd.dDm11, 0.0);
  EXPECT_EQ(doc.Enthd.nMojiBG, 0);
  // Checked first so that the comparison on the next line means something: were the sample's
  // colour 0, a reader that skipped the field would pass as well.
  EXPECT_NE(doc.Enthd.SolidColor, 0);
  EXPECT_EQ(doc.Enthd.SolidColor, s.h.SolidColor);
}

TEST(JwwHeaderRead, DecodesTheMaximumDrawingWidth) {
  struct Case {
    std::int32_t stored;
    bool hundredths;
    std::int32_t decoded;
  };
  // Two bands carry hundredths. From -500 to -401 the result is stored + 400, so -450 gives -50;
  // from -300 to -201 it is -(stored + 200), so -250 gives 50. Other values below -100 give -100,
  // including -400 and -200, which would otherwise come out as 0. From -100 upwards the value is
  // taken as it is and the flag stays false.
  const Case cases[] = {
      {-450, true, -50}, {-401, true, -1},  {-500, true, -100}, {-501, true, -100}, {-250, true, 50},
      {-201, true, 1},   {-300, true, 100}, {-350, true, -100}, {-101, true, -100}, {-100, false, -100},
      {-400, true, -100}, {-200, true, -100},
      {0, false, 0},     {5, false, 5},     {std::numeric_limits<std::int32_t>::min(), true, -100},
  };
  for (const auto& c : cases) {
    THeaderSample s = MakeHeaderSample(700);
    s.h.nMaxDrawWid = c.stored;
    TJwwData doc;
    Load(doc, s);
    // The raw value is kept beside the decoded one, so that a save can write back what was read.
    EXPECT_EQ(doc.Enthd.nMaxDrawWid, c.stored);
    EXPECT_EQ(doc.Enthd.bSenHaba100, c.hundredths) << c.stored;
    EXPECT_EQ(doc.Enthd.nMaxDrawWidBak, c.decoded) << c.stored;
  }
}

TEST(JwwHeaderRead, SplitsThePrintWordTowardZero) {
  struct Case {
    std::int32_t word, dpi, nonDraw;
  };
  // The word is ten times the resolution plus the display flag, split by C++ division, which
  // truncates toward zero: 31 gives 3 and 1, -31 gives -3 and -1, and -7 gives 0 and -7. Rounding
  // down instead would turn -7 into -1 and 3.
  for (const Case& c : {Case{31, 3, 1}, Case{-7, 0, -7}, Case{-31, -3, -1}, Case{10, 1, 0}, Case{0, 0, 0}}) {
    THeaderSample s = MakeHeaderSample(600);
    s.printWord = c.word;
    TJwwData doc;
    Load(doc, s);
    EXPECT_EQ(doc.Enthd.nPrtDpi, c.dpi) << c.word;
    EXPECT_EQ(doc.Enthd.nPrtDispOnlyNonDraw, c.nonDraw) << c.word;
  }
}

TEST(JwwHeaderRead, RepairsTextSizesThatAreNotNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  THeaderSample s = MakeHeaderSample(700);
  s.h.dMojiSizeX = inf;
  s.h.dMojiSizeY = nan;
  s.h.dMojiKankaku = -inf;
  // The repair works field by field: an infinite or NaN width or height becomes 3.0 and such a
  // spacing becomes 0.0, while good values in the same row, like the height 2.5 here, stay. Rows 0
  // and 9 are used to cover both ends of the table.
  s.mojiTypes[0] = {inf, 2.5, nan, 4};
  s.mojiTypes[9] = {1.5, -nan, 0.25, 5};
  TJwwData doc;
  Load(doc, s);
  EXPECT_EQ(doc.Enthd.dMojiSizeX, 3.0);
  EXPECT_EQ(doc.Enthd.dMojiSizeY, 3.0);
  EXPECT_EQ(doc.Enthd.dMojiKankaku, 0.0);
  EXPECT_EQ(doc.EntMoj[0].adMojiX, 3.0);
  EXPECT_EQ(doc.EntMoj[0].adMojiY, 2.5);
  EXPECT_EQ(doc.EntMoj[0].adMojiD, 0.0);
  EXPECT_EQ(doc.EntMoj[9].adMojiY, 3.0);
  EXPECT_EQ(doc.EntMoj[9].adMojiD, 0.25);
  EXPECT_EQ(doc.EntMoj[9].anMojiCol, 5);
}

TEST(JwwHeaderRead, MemoKeepsItsLineBreakNamesLoseControlCharacters) {
  THeaderSample s = MakeHeaderSample(700);
  s.h.strMemo = u"first\r\nsecond";
  s.layers[7].aStrLayName = u"A\tB";
  s.groups[2].aStrGLayName = u"\rG";
  TJwwData doc;
  ASSERT_TRUE(ReadFrom(doc, BuildHeader(s).bytes));
  EXPECT_EQ(doc.Enthd.strMemo, u"first\r\nsecond");
  EXPECT_EQ(doc.EntLay[7].aStrLayName, u"AB");
  EXPECT_EQ(doc.EntLgrp[2].aStrGLayName, u"G");
}

TEST(JwwHeaderRead, RejectsWrongSignatureAndVersionsOutside220To700) {
  struct Case {
    const char* what;
    TBytes bytes;
    const char* error;
  };
  auto withVersion = [](std::int32_t v) {
    auto b = BuildHeader(MakeHeaderSample(700)).bytes;
    // The version is a 32-bit number directly after the eight signature bytes, hence offset 8. The
    // rest of the section stays valid, so only the patched field can cause the refusal.
    std::memcpy(b.data() + 8, &v, 4);
    return b;
  };
  auto withSignature = [](const char* sig) {
    auto b = BuildHeader(MakeHeaderSample(700)).bytes;
    std::memcpy(b.data(), sig, 8);
    return b;
  };
  const Case cases[] = {
      {"219", withVersion(219), "JWW-Version Error"},
      {"701", withVersion(701), "JWW-Version Error"},
      {"negative", withVersion(-700), "JWW-Version Error"},
      {"lower case", withSignature("jwwData."), "JWW-Header Error"},
      {"figure file", withSignature("JwsData."), "JWW-Header Error"},
      {"empty", {}, "JWW-Header Error"},
      {"signature cut", {'J', 'w', 'w'}, "JWW-Header Error"},
  };
  // Input too short for a signature counts as a wrong signature and not as an I/O error. The empty
  // memo shows that a refused section leaves no text behind in the document.
  for (const auto& c : cases) {
    TJwwData doc;
    EXPECT_FALSE(ReadFrom(doc, c.bytes)) << c.what;
    EXPECT_EQ(doc.LastError(), c.error) << c.what;
    EXPECT_EQ(doc.Enthd.strMemo, u"") << c.what;
  }
}

TEST(JwwHeaderRead, SectionCutAnywhereFailsAndKeepsWhatWasRead) {
  const THeaderSample s = MakeHeaderSample(700);
  const auto built = BuildHeader(s);
  // The cuts begin at 8, where the signature is complete. A shorter piece would report the header
  // error of the test above instead of the I/O error expected here.
  for (std::size_t cut = 8; cut < built.end; cut += (cut < 40 || cut + 40 > built.end) ? 1 : 97) {
    const TBytes part(built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    TJwwData doc;
    std::uint64_t consumed = 0;
    EXPECT_FALSE(ReadFrom(doc, part, &consumed)) << cut;
    EXPECT_EQ(doc.LastError(), "File I/O Error") << cut;
    EXPECT_LE(consumed, cut);
    // The tables keep their full size after a failed read, so code that indexes 256 layers or 257
    // colours stays within bounds whatever the cut.
    EXPECT_EQ(doc.EntLay.size(), 256u);
    EXPECT_EQ(doc.EntColS.size(), 257u);
  }
  // Cut in the middle of the layer names: the names before the cut stay.
  const std::size_t cut = built.layerNamesAt + 100;
  TJwwData doc;
  EXPECT_FALSE(ReadFrom(doc, TBytes(built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(cut))));
  EXPECT_EQ(doc.Enthd.jwVer, 700);
  EXPECT_EQ(doc.Enthd.strMemo, s.h.strMemo);
  EXPECT_EQ(doc.Enthd.DpMemoriKjTen_y, s.h.DpMemoriKjTen_y);
  EXPECT_EQ(doc.EntLay[0].aStrLayName, s.layers[0].aStrLayName);
  EXPECT_EQ(doc.EntLay[10].aStrLayName, s.layers[10].aStrLayName);
  // What lies behind the cut is at its default: the last layer name, the group names and
  // dKageLevel, which the layout puts after the names.
  EXPECT_EQ(doc.EntLay[255].aStrLayName, u"");
  EXPECT_EQ(doc.EntLgrp[0].aStrGLayName, u"");
  EXPECT_EQ(doc.Enthd.dKageLevel, 0.0);
}

TEST(JwwHeaderRead, HostileStringLengthsAreNotFollowedBeyondTheData) {
  struct Case {
    const char* what;
    TBytes tail;
  };
  // Each tail takes the place of the first group name and promises more than it delivers. In the
  // first, the two bytes after 0xFF give a length of 65533 with two characters present; in the
  // last, 0x40 promises 64 bytes and none follow.
  const Case cases[] = {
      {"long ansi length", {0xFF, 0xFD, 0xFF, 'a', 'b'}},
      {"long unicode length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}},
      {"nothing after the length byte", {0x40}},
  };
  const auto built = BuildHeader(MakeHeaderSample(700));
  for (const auto& c : cases) {
    TBytes bytes(built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(built.groupNamesAt));
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    TJwwData doc;
    std::uint64_t consumed = 0;
    EXPECT_FALSE(ReadFrom(doc, bytes, &consumed)) << c.what;
    EXPECT_EQ(doc.LastError(), "File I/O Error") << c.what;
    // The reader uses up the bytes that exist and stops at their end. The cut-off name stays empty
    // instead of holding a fragment, and the layer names read before it survive.
    EXPECT_EQ(consumed, bytes.size()) << c.what;
    EXPECT_EQ(doc.EntLgrp[0].aStrGLayName, u"") << c.what;
    EXPECT_EQ(doc.EntLay[255].aStrLayName, u"L15-15") << c.what;
  }
}

// ------------------------------------------------------------ the probe of a file list

// What a file list shows must be what the header load would give: the probe answers exactly
// where FileCheck and FileHeaderIn both succeed, with their version and memo (and the names
// check's probe with their layer and group names), however the
// section is cut, whichever form its strings take, and wherever they cross the pieces in
// which the probe reads (its first read is 18 KB, then 8 KB at a time).
TEST(JwwHeaderProbe, AgreesWithCheckAndHeaderLoadWhereverTheSectionEnds) {
  std::vector<TBytes> sections;
  for (std::int32_t v : kVersions) sections.push_back(BuildHeader(MakeHeaderSample(v)).bytes);
  // Drawings leave most names empty, and the pass steps over runs of empty names together.
  for (const int every : {7, 0}) {
    THeaderSample sparse = MakeHeaderSample(700);
    for (int i = 0; i < 256; ++i)
      if (every == 0 || i % every != 3) sparse.layers[i].aStrLayName.clear();
    for (int g = 0; g < 16; ++g)
      if (every == 0 || g != 5) sparse.groups[g].aStrGLayName.clear();
    for (std::size_t c = 0; c < sparse.colorsEx.size(); ++c)
      if (every == 0 || c % 9 != 0) sparse.colorsEx[c].astrUDColorName.clear();
    sparse.unicodeColorName = -1;
    sections.push_back(BuildHeader(sparse).bytes);
  }
  // Numbered names come in runs of one length, which the pass takes eight at a time: runs
  // broken by a name of another length, by one in the long form and by one in the Unicode form.
  THeaderSample numbered = MakeHeaderSample(700);
  // L0 to L9, L10 to L99 and L100 to L255 form three runs of equal length. Layer 77 breaks the
  // second with another length, and layer 130 breaks the third with 300 characters, more than a
  // single length byte can express.
  for (int i = 0; i < 256; ++i) numbered.layers[i].aStrLayName = u"L" + IntToText(i);
  numbered.layers[77].aStrLayName = u"odd one";
  numbered.layers[130].aStrLayName = Text(300, u'B');
  for (std::size_t c = 0; c < numbered.colorsEx.size(); ++c)
    numbered.colorsEx[c].astrUDColorName = u"Color_" + IntToText(static_cast<std::int32_t>(c));
  numbered.colorsEx[40].astrUDColorName = u"x";
  numbered.unicodeColorName = 150;
  sections.push_back(BuildHeader(numbered).bytes);
  THeaderSample wide = MakeHeaderSample(700);
  // In code page 932 this character takes two bytes, so a name has 120 to 132 bytes and the 256
  // layers need over 30 KB. That carries the section past both read boundaries, at 18432 and 26624
  // bytes, and the changing lengths keep the names from lining up with them.
  for (int i = 0; i < 256; ++i) wide.layers[i].aStrLayName = Text(60 + i % 7, u'\u4E9C');  // 120+ bytes each
  for (auto& g : wide.groups) g.aStrGLayName = Text(300, u'A');  // the long length form
  sections.push_back(BuildHeader(wide).bytes);
  wide.allUnicode = true;
  sections.push_back(BuildHeader(wide).bytes);
  // Takes the newest section and overwrites both signature and version. As both are replaced on
  // each call, it does not matter that the second and third calls start from an already patched
  // copy. These sections must be refused at every cut.
  auto signed_ = [&](const char* signature, std::int32_t version) {
    TBytes b = sections.back();
    std::memcpy(b.data(), signature, 8);
    std::memcpy(b.data() + 8, &version, 4);
    return b;
  };
  sections.push_back(signed_("JwsData.", 700));
  sections.push_back(signed_("JwwData.", 219));
  sections.push_back(signed_("JwwData.", 701));

  std::size_t accepted = 0;
  for (const TBytes& section : sections) {
    ASSERT_GT(section.size(), 4000u);
    for (std::size_t cut = 0; cut <= section.size() + 1;) {
      // The loop runs one step beyond the size and the length is limited here, so the last two
      // steps both hand over the whole section.
      const std::size_t n = std::min(cut, section.size());
      const TBytes part(section.begin(), section.begin() + static_cast<std::ptrdiff_t>(n));
      TJwwData doc;
      // Each pass reads from the start of the data, so each gets its own source; a shared one
      // would already have moved on.
      TMemorySource forCheck(part), forHeader(part), forProbe(part), forNames(part);
      const bool loads = doc.FileCheck(forCheck) && doc.FileHeaderIn(forHeader);
      std::int32_t version = -1;
      Text memo = u"unset";
      // The load is the reference and the probe has to match it in both directions: refusing what
      // loads is as wrong as accepting what does not. The starting values -1 and "unset" make an
      // output left unfilled visible in the comparisons below.
      ASSERT_EQ(TJwwData::ProbeHeader(forProbe, version, memo), loads) << section.size() << " cut at " << cut;
      std::vector<Text> layers(256), groups(16);
      std::int32_t namesVersion = -1;
      ASSERT_EQ(TJwwData::ProbeNames(forNames, namesVersion, layers.data(), groups.data()), loads)
          << section.size() << " cut at " << cut;
      if (loads) {
        ++accepted;
        EXPECT_EQ(version, doc.Enthd.jwVer);
        EXPECT_EQ(memo, doc.Enthd.strMemo);
        EXPECT_EQ(namesVersion, doc.Enthd.jwVer);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(layers[i], doc.EntLay[i].aStrLayName) << "layer " << i;
        for (int g = 0; g < 16; ++g) ASSERT_EQ(groups[g], doc.EntLgrp[g].aStrGLayName) << "group " << g;
      }
      // Every byte near the start, the end and the probe's read boundaries; a stride elsewhere.
      constexpr std::size_t kFirstRead = 18 << 10, kStep = 8 << 10;
      // True within 299 bytes on either side of a boundary. The coarse step of 61 cannot jump over
      // a window that wide, so the loop always enters it and then goes byte by byte.
      auto near = [&](std::size_t at) { return cut + 300 > at && cut < at + 300; };
      const bool dense = cut < 64 || cut + 300 > section.size() || near(kFirstRead) || near(kFirstRead + kStep);
      cut += dense ? 1 : 61;
    }
  }
  // The five are two sparse sections, the numbered one and two wide ones. With 13 versions that
  // makes 18 loadable sections, each accepted at two steps: 36. A larger count would mean that a
  // shortened section had been accepted.
  EXPECT_EQ(accepted, 2 * (std::size(kVersions) + 5));  // each whole section, and with one byte more
}

// ------------------------------------------------------------ writing

TEST(JwwHeaderWrite, WritesTheLayoutOfEachVersion) {
  for (std::int32_t v : kVersions) {
    THeaderSample s = MakeHeaderSample(v);
    // The writer uses the plain string form unless told otherwise, so the sample must not hold its
    // one colour name in the Unicode form, or the bytes would differ although the fields agree.
    s.unicodeColorName = -1;
    if (v < 600) {  // below 600 the print resolution is not stored
      s.printWord = 1;
      s.h.nPrtDpi = 0;
    }
    TJwwData doc;
    Load(doc, s);
    EXPECT_EQ(WriteHeader(doc, v), BuildHeader(s).bytes) << v;
  }
}

TEST(JwwHeaderWrite, WritesAllStringsInTheUnicodeFormWhenAsked) {
  THeaderSample s = MakeHeaderSample(700);
  s.allUnicode = true;
  s.h.strMemo = u"\u3042\r\n\u00E9";  // the Unicode form carries what code page 932 cannot
  TJwwData doc;
  Load(doc, s);
  EXPECT_TRUE(doc.MojiEncode);
  doc.SetFileOutOption(0x20);
  EXPECT_EQ(WriteHeader(doc, 700), BuildHeader(s).bytes);
}

TEST(JwwHeaderWrite, ReadsBackTheSameFieldsAcrossVersions) {
  // A document read at one version and saved at another keeps every field the target
  // layout holds; the ones it lacks come back at their defaults.
  const std::pair<std::int32_t, std::int32_t> pairs[] = {{700, 230}, {700, 231}, {700, 299}, {700, 300},
                                                         {700, 419}, {700, 420}, {230, 700}, {419, 420}};
  for (const auto& [from, to] : pairs) {
    TJwwData doc;
    Load(doc, MakeHeaderSample(from));
    const TBytes written = WriteHeader(doc, to);
    TJwwData back;
    ASSERT_TRUE(ReadFrom(back, written)) << from << "->" << to;
    EXPECT_EQ(back.Enthd.jwVer, to);
    EXPECT_EQ(back.EntLay[200].aStrLayName, doc.EntLay[200].aStrLayName);
    EXPECT_EQ(back.Enthd.dMojiSizeY, doc.Enthd.dMojiSizeY);
    EXPECT_EQ(back.Enthd.adMojiKijunZureY2, doc.Enthd.adMojiKijunZureY2);
    EXPECT_EQ(back.Enthd.dTenkuuZuLevel, to >= 300 ? doc.Enthd.dTenkuuZuLevel : 0.0) << from << "->" << to;
    // When the source is version 230, the document already holds the default -1 here, so the same
    // expression covers the step up to 700.
    EXPECT_EQ(back.Enthd.nZoomJumpGLay[8], to >= 231 ? doc.Enthd.nZoomJumpGLay[8] : -1) << from << "->" << to;
    EXPECT_EQ(back.Enthd.dZoomJumpBairitsu[4], doc.Enthd.dZoomJumpBairitsu[4]);
    EXPECT_EQ(back.Enthd.dZoomJumpBairitsu[6], to >= 231 ? doc.Enthd.dZoomJumpBairitsu[6] : 1.0);
    // A source below 420 has no extended names, and the writer replaces an empty name by a
    // numbered one such as Color_100. Document and copy would then rightly differ, so these two
    // lines are compared only when both versions have the tables.
    if (to >= 420 && from >= 420) {
      EXPECT_EQ(back.EntColS[100].astrUDColorName, doc.EntColS[100].astrUDColorName);
      EXPECT_EQ(back.EntLtpS[32].aadUDLTypePitch, doc.EntLtpS[32].aadUDLTypePitch);
    }
    if (to < 420) {
      EXPECT_EQ(back.EntColS[20].astrUDColorName, u"");
    }
  }
}

TEST(JwwHeaderWrite, MaximumDrawingWidthIsLimitedUpTo420) {
  struct Case {
    std::int32_t version, held, written;
  };
  // Up to version 420 a value below -101 is written as -101, so -450 and -102 both end there,
  // while -101 and -100 pass unchanged. From 421 the value is written as held. Only the output is
  // limited, as the last check in the loop shows.
  const Case cases[] = {{420, -450, -101}, {421, -450, -450}, {300, -102, -101},
                        {420, -101, -101}, {420, -100, -100}, {700, -250, -250}};
  for (const auto& c : cases) {
    TJwwData doc;
    THeaderSample s = MakeHeaderSample(c.version);
    s.h.nMaxDrawWid = c.held;
    Load(doc, s);
    TJwwData back;
    ASSERT_TRUE(ReadFrom(back, WriteHeader(doc, c.version)));
    EXPECT_EQ(back.Enthd.nMaxDrawWid, c.written) << c.version << " " << c.held;
    EXPECT_EQ(doc.Enthd.nMaxDrawWid, c.held);
  }
}

TEST(JwwHeaderWrite, PrintWordCarriesTheResolutionFrom600) {
  struct Case {
    std::int32_t version, word, written;
  };
  // From 600 the word is 10 * resolution + flag, with a resolution of 0 raised to 1. So 7 is held
  // as 0 and 7 and becomes 17, and -7 becomes 10 - 7 = 3. Below 600 only the flag is written,
  // which leaves 1 of 31.
  const Case cases[] = {{600, 31, 31}, {700, 31, 31}, {599, 31, 1}, {500, 31, 1}, {600, 1, 11}, {600, 7, 17}, {600, -7, 3}};
  for (const auto& c : cases) {
    TJwwData doc;
    THeaderSample s = MakeHeaderSample(700);
    s.printWord = c.word;
    Load(doc, s);
    TJwwData back;
    ASSERT_TRUE(ReadFrom(back, WriteHeader(doc, c.version)));
    EXPECT_EQ(back.Enthd.nPrtDispOnlyNonDraw + 10 * back.Enthd.nPrtDpi, c.written) << c.version << " " << c.word;
  }
}

TEST(JwwHeaderWrite, NamesLoseLineMarksButAnEmptyNameStaysEmpty) {
  TJwwData doc;
  THeaderSample s = MakeHeaderSample(700);
  s.h.strMemo = u"";
  Load(doc, s);
  doc.EntLay[0].aStrLayName = u"";
  // The marks ^m and backslash-n are two ordinary characters each, not control codes, and are
  // removed on writing. A name made up of nothing else becomes one blank, which keeps it distinct
  // from a name that was empty from the start.
  doc.EntLay[1].aStrLayName = u"A^mB";
  doc.EntLay[2].aStrLayName = u"^m";
  doc.EntLay[3].aStrLayName = u"x\\ny";
  doc.EntLgrp[4].aStrGLayName = Text(u"\u0001\u0002", 2);
  doc.Enthd.strMemo = u"two\r\nlines";
  const TBytes written = WriteHeader(doc, 700);
  // Layer names start after the fixed rows that follow the memo.
  const std::size_t memo = 1 + 10;
  // The memo takes one length byte and ten characters, which puts the first layer name at byte
  // 2555. Another memo length or an added header field shifts this sum.
  const std::size_t names = 8 + 4 + memo + 8 + 16 * 148 + 56 + 20 + 4 + 4 + 24 + 8 + 40;
  // Each name is a length byte followed by its characters: an empty name, AB, one blank, xy.
  const TBytes expected{0x00, 0x02, 'A', 'B', 0x01, ' ', 0x02, 'x', 'y'};
  EXPECT_EQ(TBytes(written.begin() + names, written.begin() + names + expected.size()), expected);
  TJwwData back;
  ASSERT_TRUE(ReadFrom(back, written));
  EXPECT_EQ(back.Enthd.strMemo, u"two\r\nlines");
  EXPECT_EQ(back.EntLgrp[4].aStrGLayName, u" ");
  EXPECT_EQ(doc.EntLay[1].aStrLayName, u"A^mB");  // memory keeps the marks
}

TEST(JwwHeaderWrite, PenColoursAreWrittenWithinTheirRanges) {
  TJwwData doc;
  Load(doc, MakeHeaderSample(700));
  doc.EntCol[0].aPrtPenColor = 0x123456;
  doc.EntCol[1] = {-1, 0, 0x00FF00, 0, 0.05};
  doc.EntCol[2] = {0x1000000, 20, -5, 600, 12.5};
  doc.EntCol[3] = {0xFFFFFF, 16, 0xFFFFFF, 500, 0.5};
  const auto before = doc.EntCol;
  TJwwData back;
  ASSERT_TRUE(ReadFrom(back, WriteHeader(doc, 700)));
  EXPECT_EQ(back.EntCol[0].aPrtPenColor, 0xFFFFFF);
  struct Row {
    std::int32_t color, width, prtColor, prtWidth;
    double radius;
  };
  // Row 0 only makes the index match the pen number. A colour outside 0 to 0xFFFFFF becomes 0
  // rather than the nearest limit, whereas the others are clamped: width to 1..16, print width to
  // 1..500, radius to 0.1..10. Pen 3 sits on the upper limits of colour and widths and must not
  // change.
  const Row expected[] = {{-1, -1, -1, -1, 0}, {0, 1, 0x00FF00, 1, 0.1}, {0, 16, 0, 500, 10.0}, {0xFFFFFF, 16, 0xFFFFFF, 500, 0.5}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(back.EntCol[i].aPenColor, expected[i].color) << i;
    EXPECT_EQ(back.EntCol[i].anPenWidth, expected[i].width) << i;
    EXPECT_EQ(back.EntCol[i].aPrtPenColor, expected[i].prtColor) << i;
    EXPECT_EQ(back.EntCol[i].anPrtPenWidth, expected[i].prtWidth) << i;
    EXPECT_EQ(back.EntCol[i].adPrtTenHankei, expected[i].radius) << i;
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(doc.EntCol[i].anPenWidth, before[i].anPenWidth);  // memory unchanged
  EXPECT_EQ(doc.EntCol[0].aPrtPenColor, 0x123456);
}

TEST(JwwHeaderWrite, ExtendedColourNamesAndPrintColours) {
  TJwwData doc;
  Load(doc, MakeHeaderSample(700));
  doc.EntColS[0].astrUDColorName = u"";
  doc.EntColS[5].astrUDColorName = u" red^m ";
  // Entries 16 and 17 differ only in name and show where the rule changes: 16 keeps its own print
  // colour, while from 17 on the entry's first colour is written in its place, so 0x00FF00 comes
  // back as 0x0000FF.
  doc.EntColS[16] = {0x0000FF, 1, u"sixteen", 0x00FF00, 1, 0.5};
  doc.EntColS[17] = {0x0000FF, 1, u"seventeen", 0x00FF00, 1, 0.5};
  doc.EntColS[20] = {0x0000FF, 1, u"", 0x00FF00, 1, 0.5};
  // A name counts as empty when nothing visible is left: blanks, the full-width blank, a lone line
  // mark or a tab. Each is then replaced by its number, while a name with visible text keeps its
  // outer blanks, as entry 5 shows.
  doc.EntColS[21].astrUDColorName = u"   ";
  doc.EntColS[22].astrUDColorName = u"\u3000";
  doc.EntColS[23].astrUDColorName = u"^m";
  doc.EntColS[256].astrUDColorName = u"\t";
  TJwwData back;
  ASSERT_TRUE(ReadFrom(back, WriteHeader(doc, 700)));
  EXPECT_EQ(back.EntColS[0].astrUDColorName, u"Color_0");
  EXPECT_EQ(back.EntColS[5].astrUDColorName, u" red ");
  EXPECT_EQ(back.EntColS[16].astrUDColorName, u"sixteen");
  EXPECT_EQ(back.EntColS[16].aPrtPenColor, 0x00FF00);
  EXPECT_EQ(back.EntColS[17].aPrtPenColor, 0x0000FF);
  EXPECT_EQ(back.EntColS[20].astrUDColorName, u"Color_20");
  EXPECT_EQ(back.EntColS[20].aPrtPenColor, 0x0000FF);
  EXPECT_EQ(back.EntColS[21].astrUDColorName, u"Color_21");
  EXPECT_EQ(back.EntColS[22].astrUDColorName, u"Color_22");
  EXPECT_EQ(back.EntColS[23].astrUDColorName, u"Color_23");
  EXPECT_EQ(back.EntColS[256].astrUDColorName, u"Color_256");
  EXPECT_EQ(doc.EntColS[20].astrUDColorName, u"");
  EXPECT_EQ(doc.EntColS[20].aPrtPenColor, 0x00FF00);
}

TEST(JwwHeaderWrite, IrregularUserLineTypesBecomePlainDashes) {
  TJwwData doc;
  Load(doc, MakeHeaderSample(700));
  doc.EntLtpS[20].anUDLTypeSegment = 3;
  doc.EntLtpS[20].astrUDLTypeName = u"mine";
  doc.EntLtpS[5].anUDLTypeSegment = 3;
  doc.EntLtpS[5].astrUDLTypeName = u"";
  doc.EntLtpS[6].alLType = 0;
  // Entry 16 is the last one written as it stands. Above it, segment counts of 3, 5 and 0 lead to
  // replacement of the whole entry, name included, while entry 19 with 8 segments keeps its count.
  doc.EntLtpS[16].anUDLTypeSegment = 3;
  doc.EntLtpS[17].anUDLTypeSegment = 5;
  doc.EntLtpS[18].anUDLTypeSegment = 0;
  doc.EntLtpS[19].anUDLTypeSegment = 8;
  doc.EntLtpS[19].astrUDLTypeName = u" ";
  doc.EntLtpS[19].alLType = 0;
  // Copied after the edits, so it holds what the file should carry for entry 5: of that entry,
  // only the empty name may change.
  const auto five = doc.EntLtpS[5];
  TJwwData back;
  ASSERT_TRUE(ReadFrom(back, WriteHeader(doc, 700)));
  for (int i : {17, 18, 20}) {
    const auto& t = back.EntLtpS[i];
    // The pattern has its top bit set and is negative in the signed field, so it is compared as
    // unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(t.alLType), 0xC3C3C3C3u) << i;
    EXPECT_EQ(t.anTokushuSenUintDot, 8) << i;
    EXPECT_EQ(t.anTokushuSenPich, 1) << i;
    EXPECT_EQ(t.anPrtTokushuSenPich, 8) << i;
    EXPECT_EQ(t.astrUDLTypeName, u"LType_" + IntToText(i)) << i;
    EXPECT_EQ(t.anUDLTypeSegment, 2) << i;
    EXPECT_EQ(t.aadUDLTypePitch, (std::array<double, 11>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0})) << i;
  }
  EXPECT_EQ(back.EntLtpS[5].alLType, five.alLType);
  EXPECT_EQ(back.EntLtpS[5].anTokushuSenPich, five.anTokushuSenPich);
  EXPECT_EQ(back.EntLtpS[5].anUDLTypeSegment, 3);
  EXPECT_EQ(back.EntLtpS[5].aadUDLTypePitch, five.aadUDLTypePitch);
  EXPECT_EQ(back.EntLtpS[5].astrUDLTypeName, u"LType_5");
  EXPECT_EQ(back.EntLtpS[16].anUDLTypeSegment, 3);
  EXPECT_EQ(back.EntLtpS[16].astrUDLTypeName, u"T16");
  // A line pattern of 0 is written as -1, that is with all bits set, in the lower entries and the
  // upper ones alike.
  EXPECT_EQ(back.EntLtpS[6].alLType, -1);
  EXPECT_EQ(back.EntLtpS[19].alLType, -1);
  EXPECT_EQ(back.EntLtpS[19].anUDLTypeSegment, 8);
  EXPECT_EQ(back.EntLtpS[19].astrUDLTypeName, u"LType_19");
  EXPECT_EQ(doc.EntLtpS[20].astrUDLTypeName, u"mine");
  EXPECT_EQ(doc.EntLtpS[20].anUDLTypeSegment, 3);
}

TEST(JwwHeaderWrite, TextSizesAreWrittenPositiveAndBounded) {
  TJwwData doc;
  Load(doc, MakeHeaderSample(700));
  doc.Enthd.dMojiSizeX = -4.0;
  doc.Enthd.dMojiSizeY = 0.0;
  doc.Enthd.dMojiKankaku = -1.5;
  doc.EntMoj[0] = {1e11, -2.0, -0.5, 3};
  // Sizes lose their sign first and are then limited to 1e-10..1e10: -1e-12 becomes 1e-12 and is
  // raised to 1e-10, and 1e11 in the row above drops to 1e10. Spacing keeps its sign, so -0.5
  // stays.
  doc.EntMoj[1] = {-1e-12, 1e10, 0.0, 3};
  TJwwData back;
  ASSERT_TRUE(ReadFrom(back, WriteHeader(doc, 700)));
  EXPECT_EQ(back.Enthd.dMojiSizeX, 4.0);
  EXPECT_EQ(back.Enthd.dMojiSizeY, 1e-10);
  EXPECT_EQ(back.Enthd.dMojiKankaku, -1.5);
  EXPECT_EQ(back.EntMoj[0].adMojiX, 1e10);
  EXPECT_EQ(back.EntMoj[0].adMojiY, 2.0);
  EXPECT_EQ(back.EntMoj[0].adMojiD, -0.5);
  EXPECT_EQ(back.EntMoj[1].adMojiX, 1e-10);
  EXPECT_EQ(back.EntMoj[1].adMojiY, 1e10);
  EXPECT_EQ(doc.Enthd.dMojiSizeX, -4.0);
  EXPECT_EQ(doc.EntMoj[0].adMojiY, -2.0);
}

TEST(JwwHeaderWrite, BelowVersion420NoExtendedTablesAreWritten) {
  TJwwData doc;
  Load(doc, MakeHeaderSample(700));
  const TBytes at419 = WriteHeader(doc, 419);
  const TBytes at420 = WriteHeader(doc, 420);
  TJwwData back;
  std::uint64_t consumed = 0;
  ASSERT_TRUE(ReadFrom(back, at419, &consumed));
  EXPECT_EQ(consumed, at419.size());
  EXPECT_EQ(back.EntColS[17].astrUDColorName, u"");
  EXPECT_EQ(back.EntLtpS[17].anUDLTypeSegment, 0);
  // The extended tables are the only difference: 257 colours and 33 line types.
  std::size_t colourNames = 0, typeNames = 0;
  for (const auto& c : doc.EntColS) colourNames += 1 + c.astrUDColorName.size();
  for (const auto& t : doc.EntLtpS) typeNames += 1 + t.astrUDLTypeName.size();
  // The fixed parts come to 2056 + 4112 for the colours and 528 + 2772 for the line types, 9468
  // bytes in all. A name adds one length byte and one byte per character, which holds only while
  // the sample's names are short and single-byte.
  EXPECT_EQ(at420.size() - at419.size(), 2056 + 257 * 16 + colourNames + 528 + 33 * 84 + typeNames);
}

TEST(JwwHeaderWrite, ADocumentNeverReadSavesItsDefaults) {
  TJwwData doc;
  const TBytes written = WriteHeader(doc, 700);
  TJwwData back;
  ASSERT_TRUE(ReadFrom(back, written)) << back.LastError();
  EXPECT_EQ(back.EntLay.size(), 256u);
  EXPECT_EQ(back.Enthd.dBairitsu, 1.0);
  EXPECT_EQ(back.EntColS[3].astrUDColorName, u"Color_3");
  EXPECT_EQ(back.EntCol[0].anPenWidth, 1);
  // The document was never initialised, so its tables are empty. The writer has to supply full
  // default tables without indexing the empty ones and without filling them in memory.
  EXPECT_EQ(doc.EntLay.size(), 0u);  // the tables in memory stay as they were
  EXPECT_EQ(doc.Enthd.jwID, u"JwwData.");
}

TEST(JwwHeaderWrite, RefusesTextsTooLongForTheFileAndVersionsOutsideTheRange) {
  {
    TJwwData doc;
    Load(doc, MakeHeaderSample(700));
    // 70000 is more than 65535, the largest length two bytes can express. Cutting the name would
    // lose text silently, so the write has to fail.
    doc.EntLay[3].aStrLayName = Text(70000, u'a');
    TMemorySink sink;
    TBinaryWriter out(sink);
    try {
      doc.WriteHeaderSection(out, 700);
      ADD_FAILURE() << "no error for a name of 70000 bytes";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "JWW-String Length Error");
    }
  }
  for (std::int32_t v : {219, 701, 0}) {
    TJwwData doc;
    TMemorySink sink;
    TBinaryWriter out(sink);
    EXPECT_THROW(doc.WriteHeaderSection(out, v), EInOutError) << v;
    // The version is checked before the first byte goes out, so a refused call leaves the stream
    // untouched.
    EXPECT_EQ(out.Position(), 0u) << v;
  }
}

TEST(JwwHeaderWrite, StreamFailurePassesToTheCaller) {
  TJwwData doc;
  Load(doc, MakeHeaderSample(700));
  testkit::TFailingSink full(1000);
  // The small buffer passes data on while the section is still being written, so the full sink is
  // met inside WriteHeaderSection and not at a later flush.
  TBinaryWriter out(full, 256);
  EXPECT_THROW(doc.WriteHeaderSection(out, 700), EInOutError);
  EXPECT_EQ(full.failures, 1);  // the first failure ends the writing
  EXPECT_EQ(full.bytes.size(), 1000u);
}

}  // namespace
}  // namespace veltrano
