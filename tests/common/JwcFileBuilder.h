// Hand-built JWC, JWK and JWS files for the reader tests, written field by field
// from the file layouts (never through the program's own writer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TestKit.h"

namespace veltrano::testkit {

struct JwcTestLine {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint8_t typ = 1, col = 1, lay = 0, flg1 = 0, flg2 = 0, flg3 = 0;
};
struct JwcTestArc {
  float x = 0, y = 0, r = 0;
  std::uint16_t h = 0;
  std::int32_t st = 0, et = 0, tt = 0;
  std::uint8_t typ = 1, col = 1, lay = 0, flg1 = 0, flg2 = 0, flg3 = 0;
};
struct JwcTestText {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint16_t offset = 0, segment = 0x6000;
  std::uint8_t no = 0, lay = 0, flg1 = 0, flg2 = 0;
};
struct JwcTestPoint {
  float x = 0, y = 0;
  std::uint8_t lay = 0, col = 1, flg1 = 0, flg2 = 0;
};

// Items joined by commas, as they stand in a header block.
std::string JwcItems(const std::vector<std::string>& items);

// A JWC file. Strings hold the file's bytes (code page 932 where not ASCII).
// Empty block texts are generated from the fields below them.
struct JwcFileBuilder {
  std::string id = "jw_cad(c)data.......V2f";  // "f" at index 22: 4-byte group scales
  std::string comment1, comment2;
  std::string block2, block3, block4;  // each stored NUL-padded (or cut) to 200 bytes
  std::int32_t psize = 3;
  std::int32_t drawWidth = 420;
  std::string adr1 = "6000:0000";
  std::string adr2;  // empty: "6000:" and the size of textArea, as hexadecimal

  std::array<float, 101> vtenX{}, vtenY{};
  std::array<std::uint8_t, 101> vtenLay{};
  std::array<std::array<std::uint16_t, 11>, 4> mojiTypes{};  // penNo, width, height, dist
  std::array<float, 16> groupScales{};                         // stored as Words for a non-"f" id
  std::array<std::uint8_t, 16> groupSrch{}, groupDisp{}, groupWlay{};
  std::array<std::uint8_t, 256> laySrch{}, layDisp{};
  std::vector<JwcTestLine> lines;
  std::vector<JwcTestArc> arcs;
  std::vector<JwcTestText> texts;
  std::string textArea;  // raw bytes of the text string area
  std::vector<JwcTestPoint> points;
  std::array<std::string, 256> layerNames;  // stored NUL-padded (or cut) to 8 bytes
  std::array<std::string, 16> groupNames;   // to 16 bytes

  JwcFileBuilder();
  // The default block 2 text for these fields (counts from the record lists).
  std::string DefaultBlock2() const;
  std::string DefaultBlock3() const;
  std::string DefaultBlock4() const;
  // Appends a text to textArea (NUL-terminated) and a record pointing at it.
  JwcTestText& AddText(const std::string& bytes);
  TBytes Build() const;
};

// A drawing with every table filled and lines, arcs, texts and points, at
// dataUnit 2 (A2 paper, 594 mm, over 297 units). Nothing in it needs normalising.
JwcFileBuilder JwcDrawingOfEveryKind();

// A JWS file: the fixed header part with recognisable values, cut to length.
TBytes FigureJwsBytes(std::int32_t version, std::size_t length = 452, const std::string& signature = "JwsData");

// A JWK file: block 1 (identification, memo) and block 2 (the item text, NUL-padded).
TBytes FigureJwkBytes(const std::string& block2, const std::string& comment1 = "",
                      const std::string& comment2 = "", const std::string& id = "jw_cad(c)sym........V2");

}  // namespace veltrano::testkit
