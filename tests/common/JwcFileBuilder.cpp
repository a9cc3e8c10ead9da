/*
 * Turns plain fields into the bytes of JWC, JWK and JWS test files. For a JWC, the caller fills
 * the builder's tables and record lists, and Build writes them in one fixed order: four 200-byte
 * header blocks, tables, records, names. Counts and the text area's size are worked out only when
 * Build runs, so records can be added until then; a header block the caller has filled is written
 * as given and may disagree with them.
 */
#include "JwcFileBuilder.h"

#include <cstdio>

namespace veltrano::testkit {

namespace {

// Writes exactly `width` bytes, which keeps everything after it at its fixed offset: "L255" in 8
// bytes gets four NULs, while a text of 8 bytes or more is cut and has no NUL. The cut counts
// bytes, not characters.
void Field(TByteBuilder& b, const std::string& bytes, std::size_t width, std::uint8_t fill = 0) {
  const std::string cut = bytes.substr(0, width);
  b.Ascii(cut).Fill(fill, width - cut.size());
}

// Copies the float as it lies in memory, so the byte order is the host's.
void F32(TByteBuilder& b, float v) { b.Raw(&v, 4); }

}  // namespace

// An empty list gives an empty string, which Build takes as a request for the default block.
std::string JwcItems(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out;
}

JwcFileBuilder::JwcFileBuilder() {
  for (auto& row : mojiTypes) row.fill(0);
  for (int i = 0; i < 11; ++i) {
    // Runs 1 to 6 and starts again, so entry 6 is 1. The other rows use separate ranges, except
    // that 30 ends the second and begins the third.
    mojiTypes[0][i] = static_cast<std::uint16_t>(1 + i % 6);
    mojiTypes[1][i] = static_cast<std::uint16_t>(20 + i);
    mojiTypes[2][i] = static_cast<std::uint16_t>(30 + i);
    mojiTypes[3][i] = static_cast<std::uint16_t>(i);
  }
  groupScales.fill(1.0f);
}

// Items are known only by position: the four counts come first, psize is item 11 and drawWidth
// item 30, counted from 0. Adding or dropping one shifts all that follow.
std::string JwcFileBuilder::DefaultBlock2() const {
  return JwcItems({std::to_string(lines.size()), std::to_string(arcs.size()), std::to_string(texts.size()),
                   std::to_string(points.size()), "0", "1", "1", "1", "1", "1", "0", std::to_string(psize), "2",
                   "1", "0", "0", "5", "10", "0", "0", "0", "0", "0", "0", "0", "5", "5", "0", "0", "0",
                   std::to_string(drawWidth), "0"});
}

std::string JwcFileBuilder::DefaultBlock3() const {
  return JwcItems({"0", "0", "3", "15", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0",
                   "0", "0", "0", "0", "0", "100", "100", "100", "100", "100", "100", "0", "0", "1"});
}

std::string JwcFileBuilder::DefaultBlock4() const {
  std::string second = adr2;
  if (second.empty()) {
    char buf[16];
    // "ABC" and a four-byte text, each with its NUL, take 4 + 5 bytes and give "6000:0009".
    std::snprintf(buf, sizeof buf, "6000:%04X", static_cast<unsigned>(textArea.size()));
    second = buf;
  }
  std::vector<std::string> items{adr1, second};
  for (int i = 0; i < 18; ++i) items.push_back("0");
  items.push_back("0");
  items.push_back("0");
  return JwcItems(items);
}

// The offset is taken before the bytes are appended, so it points at the text's first byte. It has
// 16 bits and wraps past 65535. The reference returned is good only until another text is added.
JwcTestText& JwcFileBuilder::AddText(const std::string& bytes) {
  JwcTestText t;
  t.offset = static_cast<std::uint16_t>(textArea.size());
  textArea += bytes;
  textArea.push_back('\0');
  texts.push_back(t);
  return texts.back();
}

TBytes JwcFileBuilder::Build() const {
  TByteBuilder b;
  // Block 1: identification 0-39, memo lines 40-71 and 72-103, then padding.
  Field(b, id, 40);
  Field(b, comment1, 32);
  Field(b, comment2, 32);
  b.Fill(' ', 95).U8('\n');
  Field(b, block2.empty() ? DefaultBlock2() : block2, 200);
  Field(b, block3.empty() ? DefaultBlock3() : block3, 200);
  Field(b, block4.empty() ? DefaultBlock4() : block4, 200);

  for (float v : vtenX) F32(b, v);
  for (float v : vtenY) F32(b, v);
  for (auto v : vtenLay) b.U8(v);
  for (const auto& row : mojiTypes)
    for (auto v : row) b.U16(v);
  // The length is tested first, so a short id is valid and selects 2-byte scales, where a fraction
  // is dropped: 1.25 is stored as 1.
  const bool floatScales = id.size() > 22 && id[22] == 'f';
  for (float v : groupScales) {
    if (floatScales) F32(b, v);
    else b.U16(static_cast<std::uint16_t>(v));
  }
  for (auto v : groupSrch) b.U8(v);
  for (auto v : laySrch) b.U8(v);
  for (auto v : groupDisp) b.U8(v);
  for (auto v : layDisp) b.U8(v);
  for (auto v : groupWlay) b.U8(v);

  for (const auto& l : lines) {
    F32(b, l.x1), F32(b, l.y1), F32(b, l.x2), F32(b, l.y2);
    b.U8(l.typ).U8(l.col).U8(l.lay).U8(l.flg1).U8(l.flg2).U8(l.flg3);
  }
  for (const auto& a : arcs) {
    F32(b, a.x), F32(b, a.y), F32(b, a.r);
    b.U16(a.h).I32(a.st).I32(a.et).I32(a.tt);
    b.U8(a.typ).U8(a.col).U8(a.lay).U8(a.flg1).U8(a.flg2).U8(a.flg3);
  }
  for (const auto& t : texts) {
    F32(b, t.x1), F32(b, t.y1), F32(b, t.x2), F32(b, t.y2);
    b.U16(t.offset).U16(t.segment).U8(t.no).U8(t.lay).U8(t.flg1).U8(t.flg2);
  }
  // Stands between the text records and the points with no length of its own; the second address
  // in the default block 4 gives its size.
  b.Ascii(textArea);
  for (const auto& p : points) {
    F32(b, p.x), F32(b, p.y);
    b.U8(p.lay).U8(p.col).U8(p.flg1).U8(p.flg2);
  }
  for (const auto& n : layerNames) Field(b, n, 8);
  for (const auto& n : groupNames) Field(b, n, 16);
  return b.Get();
}

JwcFileBuilder JwcDrawingOfEveryKind() {
  JwcFileBuilder b;
  b.psize = 2;
  b.drawWidth = 297;
  for (int i = 0; i < 101; ++i) {
    b.vtenX[i] = i * 0.5f;
    b.vtenY[i] = -i;
    b.vtenLay[i] = static_cast<std::uint8_t>(i);
  }
  for (int i = 0; i < 16; ++i) {
    b.groupScales[i] = 1.0f + i * 0.25f;
    b.groupSrch[i] = static_cast<std::uint8_t>(i);
    b.groupDisp[i] = static_cast<std::uint8_t>(i + 16);
    b.groupWlay[i] = static_cast<std::uint8_t>(i + 32);
    b.groupNames[i] = "G" + std::to_string(i);
  }
  for (int i = 0; i < 256; ++i) {
    b.laySrch[i] = static_cast<std::uint8_t>(255 - i);
    b.layDisp[i] = static_cast<std::uint8_t>(i);
    b.layerNames[i] = "L" + std::to_string(i);
  }
  b.lines.push_back({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  b.lines.push_back({-10, 0.25f, 100, 1e6f, 18, 3, 255, 0, 0, 1});
  b.arcs.push_back({10, 20, 5, 5000, 90 * 65536, -32768, 360 * 65536, 2, 4, 1, 2, 3, 4});
  // The assignment replaces the whole record, including the offset AddText set; 0 is right only
  // because this is the first text. The next one keeps its offset of 4, since single fields are
  // changed there.
  b.AddText("ABC") = {1, 2, 3, 4, 0, 0x6000, 3, 4, 5, 6};
  b.texts[0].offset = 0;
  b.AddText("\x82\xa0\x82\xa2");  // あい
  b.texts[1].x1 = 7;
  b.texts[1].no = 9;
  b.points.push_back({3, -4, 12, 5, 1, 2});
  return b;
}

// The parts add up to 200 + 4 + 16 + 128 + 24 + 48 + 32 = 452 bytes, the default length. A smaller
// length cuts the file short and a larger one adds zeros.
TBytes FigureJwsBytes(std::int32_t version, std::size_t length, const std::string& signature) {
  TByteBuilder b;
  b.Ascii(signature.substr(0, 7)).Fill('.', 200 - std::min<std::size_t>(7, signature.size()));
  b.I32(version).F64(1.5).F64(-2.5);
  for (int i = 0; i < 16; ++i) b.F64(i + 1);
  for (int i = 1; i <= 6; ++i) b.I32(10 + i);
  for (int i = 1; i <= 6; ++i) b.F64(20 + i);
  b.F64(31).F64(32).F64(33).F64(34);
  TBytes bytes = b.Get();
  bytes.resize(length, 0);
  return bytes;
}

// The result is 400 bytes whatever the texts' lengths: 40 + 32 + 32 + 95 + 1 for block 1, then 200
// for block 2.
TBytes FigureJwkBytes(const std::string& block2, const std::string& comment1, const std::string& comment2,
                      const std::string& id) {
  TByteBuilder b;
  Field(b, id, 40);
  Field(b, comment1, 32);
  Field(b, comment2, 32);
  b.Fill(' ', 95).U8('\n');
  Field(b, block2, 200);
  return b.Get();
}

}  // namespace veltrano::testkit
