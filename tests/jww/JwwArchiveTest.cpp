// Archive strings, counts, class tags and the JWW file probe.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "JwwHeaderBytes.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

using testkit::AnsiStrBytes;
using testkit::TByteBuilder;
using testkit::UniStrBytes;

// Runs a write callback against an in-memory sink and returns the bytes it produced. Flush comes
// before sink.bytes is read, so anything the writer still holds is part of the result. The string,
// count and tag tests compare these bytes with literal ones.
TBytes Written(const std::function<void(TBinaryWriter&)>& write) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  write(out);
  out.Flush();
  return sink.bytes;
}

TBytes WrittenString(std::u16string_view text, bool unicode) {
  TJwwData doc;
  // Bit 0x20 of the output option selects the Unicode form and 0 the ANSI form. The document is
  // new on each call, so no option or flag carries over between cases.
  doc.SetFileOutOption(unicode ? 0x20 : 0);
  return Written([&](TBinaryWriter& out) { doc.WriteArchiveString(out, text); });
}

TBytes Concat(TBytes head, const TBytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// ------------------------------------------------------------ strings, writing

TEST(JwwArchiveString, WritesEachFormAtItsLengthBoundaries) {
  const Text a254(254, u'a'), a255(255, u'a'), a300(300, u'a');
  const TBytes abc{0x61, 0x62, 0x63};
  struct Case {
    const char* what;
    // Built with an explicit length where it holds U+0000, because a bare literal would end at
    // that character.
    Text text;
    bool unicode;
    TBytes expected;
  };
  // One byte holds a length up to 254. From 255 on, 0xFF announces a 16-bit length, low byte
  // first: 300 is 0x012C, hence FF 2C 01. The Unicode form puts FF FE FF in front, then counts
  // code units by the same rule, two bytes to a unit. ANSI counts encoded bytes, so one kana has
  // length 2.
  const Case cases[] = {
      {"ansi abc", u"abc", false, {0x03, 0x61, 0x62, 0x63}},
      {"ansi empty", u"", false, {0x00}},
      {"ansi 254", a254, false, Concat({0xFE}, TBytes(254, 0x61))},
      {"ansi 255", a255, false, Concat({0xFF, 0xFF, 0x00}, TBytes(255, 0x61))},
      {"ansi 300", a300, false, Concat({0xFF, 0x2C, 0x01}, TBytes(300, 0x61))},
      {"ansi kana counts bytes", u"\u3042", false, {0x02, 0x82, 0xA0}},
      {"ansi stops at U+0000", Text(u"ab\0cd", 5), false, {0x02, 0x61, 0x62}},
      {"unicode abc", u"abc", true, {0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
      {"unicode empty", u"", true, {0xFF, 0xFE, 0xFF, 0x00}},
      {"unicode 254", a254, true, Concat({0xFF, 0xFE, 0xFF, 0xFE}, TextToUtf16Bytes(a254))},
      {"unicode 255", a255, true, Concat({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, TextToUtf16Bytes(a255))},
      {"unicode keeps U+0000", Text(u"a\0b", 3), true, {0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrittenString(c.text, c.unicode), c.expected) << c.what;
  }
}

TEST(JwwArchiveString, LongestStorableStringsRoundTrip) {
  for (bool unicode : {false, true}) {
    // 0xFFFF is the largest value the 16-bit length can take.
    const Text longest(0xFFFF, u'x');
    const TBytes bytes = WrittenString(longest, unicode);
    // ANSI costs 0xFF plus two length bytes, 3 in all, and the Unicode marker adds 3 more. The
    // totals are 65538 bytes for ANSI and 6 + 131070 = 131076 for Unicode.
    EXPECT_EQ(bytes.size(), unicode ? 6u + 2 * 0xFFFF : 3u + 0xFFFF);
    TJwwData doc;
    TBinaryReader in(bytes);
    EXPECT_EQ(doc.ReadArchiveString(in), longest);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(doc.MojiEncode, unicode);
  }
}

// Length 0xFFFE would be stored as FF FE FF, the very bytes of the Unicode marker, so a reader
// could not tell the two apart. The limit applies to encoded bytes: 32767 kana of two bytes each
// also come to 65534. In the Unicode form 65536 units no longer fit the length field.
TEST(JwwArchiveString, RefusesTextsNoFormCanHoldAndWritesNothing) {
  struct Case {
    const char* what;
    Text text;
    bool unicode;
  };
  // 65534 ANSI bytes would put the Unicode marker into the length field.
  const Case cases[] = {
      {"ansi 65534 bytes", Text(0xFFFE, u'a'), false},
      {"ansi 65534 bytes of kana", Text(0xFFFE / 2, u'\u3042'), false},
      {"ansi 65536 bytes", Text(0x10000, u'a'), false},
      {"unicode 65536 units", Text(0x10000, u'a'), true},
  };
  for (const auto& c : cases) {
    TJwwData doc;
    doc.SetFileOutOption(c.unicode ? 0x20 : 0);
    TMemorySink sink;
    TBinaryWriter out(sink);
    // One byte goes out first, so a position still at 1 after the exception proves that the
    // refused text left no partial length or marker behind.
    out.WriteU8(0x11);
    try {
      doc.WriteArchiveString(out, c.text);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "JWW-String Length Error") << c.what;
    }
    EXPECT_EQ(out.Position(), 1u) << c.what;
  }
}

// ------------------------------------------------------------ strings, reading

TEST(JwwArchiveString, ReadsBothFormsAndMarksUnicode) {
  struct Case {
    const char* what;
    TBytes input;
    Text expected;
    bool unicode;
  };
  // The reader takes more than the writer produces, such as three characters in the long form. A
  // long length of 0xFFFF is not mistaken for the marker, whose second byte is 0xFE. Both forms
  // cut the text at a zero character.
  const Case cases[] = {
      {"short ansi", AnsiStrBytes("abc"), u"abc", false},
      {"empty ansi", {0x00}, u"", false},
      {"short string in the long ansi form", {0xFF, 0x03, 0x00, 0x61, 0x62, 0x63}, u"abc", false},
      {"long ansi 0xFFFF is a length", Concat({0xFF, 0xFF, 0xFF}, TBytes(0xFFFF, 0x62)), Text(0xFFFF, u'b'), false},
      {"shift_jis", {0x04, 0x88, 0x9F, 0xB1, 0x41}, u"\u4E9C\uFF71A", false},
      {"ansi ends at zero byte", {0x04, 0x61, 0x00, 0x62, 0x63}, u"a", false},
      {"empty unicode", {0xFF, 0xFE, 0xFF, 0x00}, u"", true},
      {"short unicode", UniStrBytes(u"a\u3042"), u"a\u3042", true},
      {"long unicode", UniStrBytes(Text(300, u'z')), Text(300, u'z'), true},
      {"unicode ends at U+0000", UniStrBytes(Text(u"a\0b", 3)), u"a", true},
  };
  for (const auto& c : cases) {
    TJwwData doc;
    TBinaryReader in(c.input);
    // Starts false, so the reader itself has to report success.
    bool complete = false;
    EXPECT_EQ(doc.ReadArchiveString(in, complete), c.expected) << c.what;
    EXPECT_TRUE(complete) << c.what;
    // The announced length is consumed in full even when the text ends early at a zero, otherwise
    // the next field would be read from the wrong place.
    EXPECT_EQ(in.BytesLeft(), 0u) << c.what;
    EXPECT_EQ(doc.MojiEncode, c.unicode) << c.what;
  }
}

TEST(JwwArchiveString, MojiEncodeStaysSetUntilTheDocumentIsEmptied) {
  TJwwData doc;
  // The ANSI string comes second, to show that reading it does not clear the flag set by the
  // Unicode one.
  const TBytes input = Concat(UniStrBytes(u"x"), AnsiStrBytes("y"));
  TBinaryReader in(input);
  doc.ReadArchiveString(in);
  doc.ReadArchiveString(in);
  EXPECT_TRUE(doc.MojiEncode);
  doc.DataInit();
  EXPECT_FALSE(doc.MojiEncode);
}

TEST(JwwArchiveString, CleanReaderDropsControlCharactersPlainReaderKeepsThem) {
  const TBytes tabbed = AnsiStrBytes("A\tB");
  const TBytes memo = AnsiStrBytes("one\r\ntwo");
  TJwwData doc;
  // Separate readers over the same memo bytes, since each reader keeps its own position.
  TBinaryReader a(tabbed), b(memo), c(memo);
  EXPECT_EQ(doc.ReadArchiveStringClean(a), u"AB");
  EXPECT_EQ(doc.ReadArchiveString(b), u"one\r\ntwo");
  EXPECT_EQ(doc.ReadArchiveStringClean(c), u"onetwo");
}

TEST(JwwArchiveString, TruncatedStringsStopAtTheEndOfTheData) {
  struct Case {
    const char* what;
    TBytes input;
    Text expected;
  };
  // Whatever could be read is returned along with the failure. A length of 0xFFFD with one byte
  // behind it yields that byte, and two announced units with three bytes present yield one unit.
  const Case cases[] = {
      {"nothing", {}, u""},
      {"short form, bytes missing", {0x0A, 0x61, 0x62, 0x63}, u"abc"},
      {"long form, length cut", {0xFF, 0x10}, u""},
      {"long form, hostile length", {0xFF, 0xFD, 0xFF, 0x61}, u"a"},
      {"marker cut", {0xFF, 0xFE}, u""},
      {"unicode length missing", {0xFF, 0xFE, 0xFF}, u""},
      {"unicode long length cut", {0xFF, 0xFE, 0xFF, 0xFF, 0x01}, u""},
      {"unicode half a code unit", {0xFF, 0xFE, 0xFF, 0x02, 0x61, 0x00, 0x62}, u"a"},
      {"unicode hostile length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x00}, u"A"},
  };
  for (const auto& c : cases) {
    TJwwData doc;
    TBinaryReader in(c.input);
    // Starts true, so the reader has to clear it.
    bool complete = true;
    EXPECT_EQ(doc.ReadArchiveString(in, complete), c.expected) << c.what;
    EXPECT_FALSE(complete) << c.what;
    // The leftovers are consumed as well, including the odd byte of half a code unit.
    EXPECT_EQ(in.Position(), c.input.size()) << c.what;
  }
}

// ------------------------------------------------------------ counts and tags

TEST(JwwArchiveCount, WritesAndReadsBothForms) {
  struct Case {
    std::uint32_t n;
    TBytes bytes;
  };
  // Counts below 0xFFFF take two bytes. 0xFFFF in that place announces a 32-bit count, so 65535
  // itself needs the long form. 70000 is 0x00011170 and is stored as 70 11 01 00 after the two FF
  // bytes.
  const Case cases[] = {
      {0, {0x00, 0x00}},
      {5, {0x05, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written([&](TBinaryWriter& out) { TJwwData::WriteArchiveCount(out, c.n); }), c.bytes) << c.n;
    TBinaryReader in(c.bytes);
    // A value that is in none of the cases, so even a count of 0 has to be assigned.
    std::uint32_t n = 12345;
    EXPECT_TRUE(TJwwData::ReadArchiveCount(in, n));
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
}

TEST(JwwArchiveCount, ReportsDataThatEnds) {
  for (const TBytes& input : {TBytes{}, TBytes{0x05}, TBytes{0xFF, 0xFF, 0x70, 0x11, 0x01}}) {
    TBinaryReader in(input);
    std::uint32_t n = 0;
    EXPECT_FALSE(TJwwData::ReadArchiveCount(in, n)) << input.size();
  }
}

TEST(JwwArchiveTag, WritesShortAndLongClassReferences) {
  struct Case {
    std::uint32_t index;
    TBytes bytes;
  };
  // The short form is the index with bit 15 set. Index 0x7FFF would become 0xFFFF, which
  // introduces a new class, so from there on 0x7FFF is written, followed by the index in 32 bits
  // with the top bit set: 40000 is 0x9C40 and gives 40 9C 00 80.
  const Case cases[] = {
      {1, {0x01, 0x80}},
      {0x7FFE, {0xFE, 0xFF}},
      {0x7FFF, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}},
      {40000, {0xFF, 0x7F, 0x40, 0x9C, 0x00, 0x80}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written([&](TBinaryWriter& out) { TJwwData::WriteClassIndexTag(out, c.index); }), c.bytes) << c.index;
  }
}

// ------------------------------------------------------------ probe

TBytes Probe(std::string_view signature, std::int32_t version) {
  return TByteBuilder().Ascii(std::string(signature)).I32(version).Fill(0, 16).Get();
}

TEST(JwwFileCheck, AcceptsTheSignatureWithVersions220To700) {
  struct Case {
    const char* what;
    TBytes content;
    bool ok;
  };
  // Twelve bytes, signature plus version, are enough. With a 16-bit version the content ends after
  // ten and is refused.
  const Case cases[] = {
      {"220", Probe("JwwData.", 220), true},
      {"700", Probe("JwwData.", 700), true},
      {"219", Probe("JwwData.", 219), false},
      {"701", Probe("JwwData.", 701), false},
      {"negative", Probe("JwwData.", -600), false},
      {"case differs", Probe("JWWData.", 600), false},
      {"other signature", Probe("JwsData.", 600), false},
      {"signature only", TByteBuilder().Ascii("JwwData.").Get(), false},
      {"version cut", TByteBuilder().Ascii("JwwData.").U16(600).Get(), false},
      {"exactly twelve bytes", TByteBuilder().Ascii("JwwData.").I32(600).Get(), true},
      {"empty", {}, false},
  };
  testkit::TTempDir dir;
  int k = 0;
  for (const auto& c : cases) {
    const std::string name = "probe" + std::to_string(k++) + ".jww";
    testkit::WriteFileBytes(dir.NativeFile(name), c.content);
    TJwwData doc;
    EXPECT_EQ(doc.FileCheck(dir.File(FromUtf8(name))), c.ok) << c.what;
    EXPECT_EQ(doc.Enthd.jwVer, 0) << c.what;  // the probe leaves the document alone
  }
}

TEST(JwwFileCheck, MissingFileOrFolderIsNotAccepted) {
  TJwwData doc;
  testkit::TTempDir dir;
  EXPECT_FALSE(doc.FileCheck(dir.File(u"none.jww")));
  // Passes the folder itself as if it were a file.
  EXPECT_FALSE(doc.FileCheck(dir.Path()));
}

}  // namespace
}  // namespace veltrano
