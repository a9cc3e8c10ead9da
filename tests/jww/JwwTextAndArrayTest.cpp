// Archive strings through every path the reader and writer take (plain ASCII, code page 932
// with repeated texts, control characters, long texts), the texts of written entities, and
// entity arrays grown while a long list is read.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "JwwDrawingBytes.h"
#include "JwwEntityBytes.h"
#include "jww/JwwEntityIO.h"
#include "jww/JwwUnit.h"

namespace veltrano {
namespace {

using namespace testkit;

// An entity list laid out as the file holds it.
struct TListBytes {
  std::int32_t version;
  TByteBuilder b;
  TArchiveBytes arc;
  TListBytes(std::int32_t v, std::uint32_t count) : version(v), arc(static_cast<std::uint16_t>(v)) { PutCount(b, count); }
  void Line(const TLineVals& e) { arc.Tag(b, "CDataSen"); PutLine(b, version, e); }
  void Enko(const TEnkoVals& e) { arc.Tag(b, "CDataEnko"); PutEnko(b, version, e); }
  void Ten(const TTenVals& e) { arc.Tag(b, "CDataTen"); PutTen(b, version, e); }
  void Moji(const TMojiVals& e) { arc.Tag(b, "CDataMoji"); PutMoji(b, version, e); }
};

TAttrVals Att() { return {7, 1, 1, 1, 2, 3, 0}; }

TBytes WriteList(const TJwwData& doc, std::int32_t version) {
  TMemorySink sink;
  TBinaryWriter out(sink);
  TJwwArchiveState state;
  doc.WriteEntityList(out, version, state);
  out.Flush();
  return sink.bytes;
}

std::string Sjis(std::u16string_view text) {
  const TBytes b = TextToAnsiBytes(text);
  return std::string(b.begin(), b.end());
}

// Raw ANSI strings as the file holds them; the expected texts come from the code page
// converter itself, so any shortcut the reader takes must agree with it.
TEST(JwwArchiveTexts, ReadingAgreesWithTheConverterOnEveryPath) {
  std::string printable;
  for (int c = 0x20; c < 0x7F; ++c) printable.push_back(static_cast<char>(c));
  const std::string japanese = Sjis(u"ＭＳ ゴシック");
  const std::string raws[] = {
      "",
      printable,
      "C:\\plan~1",
      "tab\there",
      std::string("nul\0cut", 7),
      "\x7F" "del",
      japanese,
      japanese,  // the same bytes again
      Sjis(u"居室 101"),
      Sjis(u"居室 102"),  // differs in one byte from the previous
      Sjis(u"階段\x01室"),
      "\xB1\xB2\xB3",  // half-width katakana
      Sjis(std::u16string(40, u'図')),  // longer than the texts kept for reuse
      std::string(600, 'x'),             // longer than the stack buffer
      Sjis(std::u16string(300, u'図')),
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& raw : raws) {
      SCOPED_TRACE(raw.size());
      TByteBuilder b;
      AnsiStr(b, raw);
      AnsiStr(b, raw);
      const TBytes bytes = b.Get();
      const Text expected = AnsiBytesToText(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
      TJwwData doc;
      TBinaryReader in(bytes);
      bool complete = false;
      EXPECT_EQ(doc.ReadArchiveString(in, complete), expected);
      EXPECT_TRUE(complete);
      EXPECT_EQ(doc.ReadArchiveStringClean(in, complete), StripControlChars(expected));
      EXPECT_TRUE(complete);
      EXPECT_TRUE(in.AtEnd());
      EXPECT_FALSE(doc.MojiEncode);
    }
  }
}

// The length prefix in each of its forms, whole and cut after each of its bytes: reading and
// skipping agree on whether the string was whole and on where it ends.
TEST(JwwArchiveTexts, ReadingAndSkippingAgreeOnEveryLengthPrefix) {
  struct Case {
    TBytes bytes;
    Text text;
    bool unicode;
  };
  const Case cases[] = {
      {{0x00}, u"", false},
      {{0x02, 'a', 'b'}, u"ab", false},
      {{0xFF, 0x03, 0x00, 'x', 'y', 'z'}, u"xyz", false},
      {{0xFF, 0x00, 0x00}, u"", false},
      {{0xFF, 0xFE, 0xFF, 0x01, 0x42, 0x30}, u"\u3042", true},
      {{0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 0x42, 0x30, 'A', 0x00}, u"\u3042A", true},
      {{0xFF, 0xFE, 0xFF, 0x00}, u"", true},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      const bool whole = cut == c.bytes.size();
      TBytes bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      if (whole) bytes.push_back('z');  // the next field, never taken
      const std::string at = std::to_string(&c - cases) + " cut " + std::to_string(cut);
      TMemorySource forRead(bytes);
      TBinaryReader read(forRead, 16);
      bool complete = !whole, unicode = false;
      const Text text = jwwio::ReadArchiveText(read, complete, false, unicode);
      EXPECT_EQ(complete, whole) << at;
      EXPECT_EQ(unicode, c.unicode && cut >= 3) << at;  // set once the marker is read
      TMemorySource forSkip(bytes);
      TBinaryReader skip(forSkip, 16);
      EXPECT_EQ(jwwio::SkipArchiveString(skip), whole) << at;
      if (whole) {
        EXPECT_EQ(text, c.text) << at;
        EXPECT_EQ(read.Position(), c.bytes.size()) << at;
        EXPECT_EQ(skip.Position(), c.bytes.size()) << at;
      }
    }
  }
}

TEST(JwwArchiveTexts, UnicodeTextsAreCleanedOnlyWhenAsked) {
  const Text text = u"部屋\x07" u"A\x1F";
  TByteBuilder b;
  UniStr(b, text);
  UniStr(b, text);
  TJwwData doc;
  TBinaryReader in(b.Get());
  EXPECT_EQ(doc.ReadArchiveString(in), text);
  EXPECT_EQ(doc.ReadArchiveStringClean(in), u"部屋A");
  EXPECT_TRUE(doc.MojiEncode);
}

// The ANSI form of every kind of text is its code page 932 bytes up to the first zero,
// behind the length field.
TEST(JwwArchiveTexts, WritingAgreesWithTheConverterOnEveryPath) {
  const Text texts[] = {u"",
                        u"Room 12",
                        u"C:\\plan~1 ^m",
                        Text(u"nul\0cut", 7),
                        u"ＭＳ ゴシック",
                        u"ＭＳ ゴシック",
                        u"居室 101",
                        u"居室 102",
                        u"€ and ☃ are not in the code page",
                        u"tab\there",
                        Text(300, u'a'),
                        Text(200, u'図')};
  for (int pass = 0; pass < 2; ++pass) {
    for (const Text& text : texts) {
      SCOPED_TRACE(ToUtf8(text));
      TJwwData doc;
      TMemorySink sink;
      TBinaryWriter out(sink);
      doc.WriteArchiveString(out, text);
      out.Flush();
      TBytes encoded = TextToAnsiBytes(text);
      for (std::size_t i = 0; i < encoded.size(); ++i)
        if (encoded[i] == 0) encoded.resize(i);
      EXPECT_SAME_BYTES(sink.bytes, AnsiStrBytes(std::string(encoded.begin(), encoded.end())));
    }
  }
}

// The font name and text of a text entity are the drawing's own: read and written again,
// their bytes are those of the source, line feeds, control characters and the two-character
// marks "^m" and "\\n" included.
TEST(JwwArchiveTexts, EntityTextsAndFontNamesAreWrittenAsRead) {
  const std::string raws[] = {"plain text", "", "a\nb", "C:\\new", "x^my", "one\\ntwo", "^m", "tab\tbed\x01",
                              "\r\n", Sjis(u"部屋^m1"), Sjis(u"ＭＳ ゴシック")};
  for (const std::string& raw : raws) {
    SCOPED_TRACE(raw);
    TByteBuilder b;
    PutCount(b, 1);
    TArchiveBytes arc(600);
    arc.Tag(b, "CDataMoji");
    TMojiVals moji;
    moji.att = {0, 1, 1, 0, 0, 0, 0};
    moji.sizeX = moji.sizeY = 3;
    moji.font = raw + "\x02";
    moji.text = raw;
    PutMoji(b, 600, moji);
    TJwwData doc;
    doc.Enthd.jwVer = 600;
    TBinaryReader in(b.Get());
    TJwwArchiveState readState;
    ASSERT_TRUE(doc.ReadEntityList(in, readState)) << doc.LastErrorDetail();
    ASSERT_EQ(doc.EntMoji.size(), 1u);
    EXPECT_EQ(doc.EntMoji[0].str, AnsiBytesToText(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    TMemorySink sink;
    TBinaryWriter out(sink);
    TJwwArchiveState writeState;
    doc.WriteEntityList(out, 600, writeState);
    out.Flush();
    EXPECT_SAME_BYTES(sink.bytes, b.Get());
  }
}

// Long lists whose mix of kinds changes on the way: every entity lands in its array in
// order, and a steady mix leaves the arrays barely larger than what they hold.
// The listing and the batch read and write drawings on threads of their own, which end when
// the window closes; the texts converted on them are kept per thread. Threads that used them
// must end cleanly (one runtime freed a thread's storage before it destroyed what was in it).
TEST(JwwArchiveTexts, ThreadsThatConvertedTextsEndCleanly) {
  const TBytes drawing = SmallDrawing(700);
  for (int round = 0; round < 32; ++round) {
    std::vector<std::thread> threads;
    std::vector<int> loaded(4, 0);
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        TJwwData doc;
        TMemorySource source(drawing);
        if (!doc.FileIn(source) || doc.EntMoji.empty()) return;
        doc.EntMoji[0].str = u"平面図" + Text(static_cast<std::size_t>(t + 1), u'壁');
        TMemorySink sink;
        if (!doc.FileOut(sink, 700)) return;
        TMemorySource header(sink.bytes);
        if (doc.FileHeaderIn(header)) loaded[static_cast<std::size_t>(t)] = 1;
      });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(loaded, std::vector<int>(4, 1)) << "round " << round;
  }
}

TEST(JwwEntityArrays, LongListsWithChangingMixesReadCompletely) {
  struct TRun {
    int count;
    int pattern;  // 0 lines only, 1 lines, arcs and points in turn, 2 texts and lines
  };
  const std::vector<std::vector<TRun>> lists = {
      {{30000, 1}},
      {{1500, 0}, {6000, 1}, {3000, 2}, {4000, 0}},
      {{10, 2}, {20000, 0}, {20000, 1}},
  };
  for (const auto& runs : lists) {
    std::uint32_t total = 0;
    for (const TRun& r : runs) total += static_cast<std::uint32_t>(r.count);
    TListBytes l(600, total);
    std::vector<std::int32_t> kinds;
    int n = 0;
    for (const TRun& r : runs) {
      for (int i = 0; i < r.count; ++i, ++n) {
        const double x = n;
        const int turn = r.pattern == 0 ? 0 : (r.pattern == 1 ? i % 3 : (i % 2 ? 3 : 0));
        switch (turn) {
          case 0: l.Line({Att(), x}); kinds.push_back(kJwwKindLine); break;
          case 1: l.Enko({Att(), x}); kinds.push_back(kJwwKindEnko); break;
          case 2: l.Ten({Att(), x}); kinds.push_back(kJwwKindTen); break;
          default: {
            TMojiVals m;
            m.att = Att();
            m.x1 = x;
            m.sizeX = m.sizeY = 3;
            m.text = "t" + std::to_string(n);
            l.Moji(m);
            kinds.push_back(kJwwKindMoji);
          }
        }
      }
    }
    TJwwData doc;
    doc.DataInit();
    doc.Enthd.jwVer = 600;
    TBinaryReader in(l.b.Get());
    TJwwArchiveState state;
    ASSERT_TRUE(doc.ReadEntityList(in, state)) << doc.LastErrorDetail();
    ASSERT_EQ(doc.EntNo.size(), kinds.size());
    for (std::size_t e = 0; e < kinds.size(); ++e) {
      const TEntJwwNo& no = doc.EntNo[e];
      ASSERT_EQ(no.EntType, kinds[e]) << e;
      double x = -1;
      switch (no.EntType) {
        case kJwwKindLine: x = doc.EntLine[no.EntNo].start_x; break;
        case kJwwKindEnko: x = doc.EntEnko[no.EntNo].start_x; break;
        case kJwwKindTen: x = doc.EntTen[no.EntNo].start_x; break;
        case kJwwKindMoji: x = doc.EntMoji[no.EntNo].start_x; break;
      }
      ASSERT_EQ(x, static_cast<double>(e)) << e;
    }
    EXPECT_EQ(doc.EntLineN + doc.EntEnkoN + doc.EntTenN + doc.EntMojiN, static_cast<std::int32_t>(total));
    if (runs.size() == 1) {
      for (std::size_t size : {doc.EntLine.size(), doc.EntEnko.size(), doc.EntTen.size()}) EXPECT_EQ(size, 10000u);
      for (std::size_t capacity : {doc.EntLine.capacity(), doc.EntEnko.capacity(), doc.EntTen.capacity()})
        EXPECT_LE(capacity, 10000u * 11 / 10);
    }
    EXPECT_EQ(WriteList(doc, 600), l.b.Get());
  }
}

// Runs of lines and arcs, broken by points and texts, with attributes in the middle of the
// runs that the writer must change: whatever the size of the reader's buffer (so that runs
// break at every offset), the list reads the same, and it writes back as the rules say.
TEST(JwwEntityArrays, RunsReadAlikeThroughAnyBufferAndWriteAsTheRulesSay) {
  struct TAttrCase {
    TAttrVals read, written351, written420;  // as read, and as written below 420 and from 420
  };
  const TAttrCase cases[] = {
      {Att(), Att(), Att()},
      {{7, 0, 1, 1, 2, 3, 0}, {7, 1, 1, 1, 2, 3, 0}, {7, 1, 1, 1, 2, 3, 0}},            // line type 0
      {{7, 1, 0, 1, 2, 3, 0}, {7, 1, 1, 1, 2, 3, 0}, {7, 1, 1, 1, 2, 3, 0}},            // colour 0
      {{7, 1, 1, 40000, 2, 3, 0}, {7, 1, 1, 0, 2, 3, 0}, {7, 1, 1, 0, 2, 3, 0}},        // width out of range
      {{7, 1, 1, 1, 16, 3, 0}, {7, 1, 1, 1, 0, 3, 0}, {7, 1, 1, 1, 0, 3, 0}},           // layer out of range
      {{7, 1, 1, 1, 2, 16, 0}, {7, 1, 1, 1, 2, 0, 0}, {7, 1, 1, 1, 2, 0, 0}},           // group out of range
      {{7, 33, 116, 1, 2, 3, 9}, {7, 3, 2, 1, 2, 3, 9}, {7, 33, 116, 1, 2, 3, 9}},      // extended codes
  };
  for (const std::int32_t version : {300, 351, 420, 700}) {
    const auto written = [&](const TAttrCase& c) { return version < 420 ? c.written351 : c.written420; };
    // The list as read and as it must be written: the same records with their attributes.
    TListBytes read(version, 0), expected(version, 0);
    std::uint32_t count = 0;
    for (int run = 0; run < 12; ++run) {
      for (int i = 0; i < 40 + run * 7; ++i, ++count) {
        const TAttrCase& c = cases[(i % 11 == 5) ? 1 + (i + run) % (std::size(cases) - 1) : 0];
        const double x = count;
        if (run % 3 == 2) {
          read.Enko({c.read, x, 2, 3});
          expected.Enko({written(c), x, 2, 3});
        } else {
          read.Line({c.read, x, 1, 2, 3});
          expected.Line({written(c), x, 1, 2, 3});
        }
      }
      read.Ten({Att(), double(count)});
      expected.Ten({Att(), double(count)});
      ++count;
      if (run % 4 == 1) {
        TMojiVals m;
        m.att = Att();
        m.sizeX = m.sizeY = 3;
        m.text = "run " + std::to_string(run);
        read.Moji(m);
        expected.Moji(m);
        ++count;
      }
    }
    // The lists were begun with a count of 0: the real count replaces it.
    const auto withCount = [count](const TBytes& list) {
      TByteBuilder b;
      PutCount(b, count);
      return b.Raw(list.data() + 2, list.size() - 2).Get();
    };
    const TBytes input = withCount(read.b.Get()), output = withCount(expected.b.Get());

    for (std::size_t bufferSize = 64; bufferSize <= 64 + 2 * 77; bufferSize += 3) {
      TJwwData doc;
      doc.Enthd.jwVer = version;
      TMemorySource source(input);
      TBinaryReader in(source, bufferSize);
      TJwwArchiveState state;
      ASSERT_TRUE(doc.ReadEntityList(in, state)) << version << " " << bufferSize << ": " << doc.LastErrorDetail();
      ASSERT_EQ(doc.EntNo.size(), count);
      ASSERT_EQ(WriteList(doc, version), output) << version << " " << bufferSize;
    }
  }
}

// The writer takes the order list as it stands: entries in another order than the arrays,
// and entries past the counters, which name nothing.
TEST(JwwEntityArrays, OrderListsOutOfTheArraysOrderWriteInTheirOwnOrder) {
  TJwwData doc;
  doc.Enthd.jwVer = 700;
  for (int i = 0; i < 6; ++i) {
    TEntJwwLine line;
    line.att.nPenStyle = 1;
    line.att.nPenColor = 1;
    line.start_x = i;
    doc.EntLine.push_back(line);
  }
  doc.EntLineN = 5;  // the sixth line is no entity
  doc.EntNo = {{kJwwKindLine, 0}, {kJwwKindLine, 1}, {kJwwKindLine, 3}, {kJwwKindLine, 2},
               {kJwwKindLine, 5}, {kJwwKindLine, 4}, {kJwwKindLine, 0}};
  doc.Enthd.n1 = static_cast<std::int32_t>(doc.EntNo.size());
  TListBytes expected(700, 6);
  for (const int i : {0, 1, 3, 2, 4, 0}) expected.Line({{0, 1, 1, 0, 0, 0, 0}, double(i)});
  EXPECT_EQ(WriteList(doc, 700), expected.b.Get());
}

}  // namespace
}  // namespace veltrano
