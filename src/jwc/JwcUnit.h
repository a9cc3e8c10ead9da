// TJwcData: one JW_CAD for DOS drawing (JWC file) in memory, with its reader and
// writer. JwcUnit.cpp holds the life cycle and the probe, JwcReader.cpp the
// reader, JwcWriter.cpp the writer, JwcHeaderText.* the comma-separated header
// blocks shared with the JWK probe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jwc/JwcRecords.h"
#include "jwc/jwctype.h"
#include "util/BinaryStream.h"

namespace veltrano {

struct TEntJwcHeader {
  Text jwID;
  Text comment1;
  Text comment2;
  bool scaleF = true;  // group scales stored as 4-byte floats (else 2-byte words)
  std::int32_t lineCount = 0;
  std::int32_t arcCount = 0;
  std::int32_t mojiCount = 0;
  std::int32_t tenCount = 0;
  std::int32_t vtenCount = 0;
  std::int32_t curFno = 1;
  std::int32_t curMfno = 1;
  std::int32_t curMlcol = 1;
  std::int32_t curMpcol = 1;
  float wLayScale = 1.0f;
  std::int32_t wLayNo = 0;
  std::int32_t psize = 3;
  std::int32_t lcol = 2;
  std::int32_t ltyp = 1;
  float plotOrgX = 0, plotOrgY = 0;
  float lpitch1 = 5.0f;
  float lpitch2 = 10.0f;
  std::int32_t drawtime = 0;
  std::int32_t penWidth[6] = {};  // pens 1 to 6
  float gridX = 5.0f, gridY = 5.0f;
  float gridOrgX = 0, gridOrgY = 0, gridScale = 0;
  std::int32_t drawWidth = 518;
  std::int32_t flgPthin = 0;
  float mvDist = 0, mtDist = 0;
  float arLen = 3.0f;
  float arAng = 15.0f;
  std::int32_t locMR = 0, flgMconma = 0, flgMzeros = 0, typLside = 0, mvUnit = 0;
  std::int32_t mvKeta = 1;
  float sOfsetXL = 0, sOfsetXM = 0, sOfsetXR = 0, sOfsetYD = 0, sOfsetYM = 0, sOfsetYT = 0;
  std::int32_t s1len = 0, sOrgXm = 0, sOrgYm = 0;
  float dlinDistB = 100.0f;
  float dlinDist[5] = {100.0f, 100.0f, 100.0f, 100.0f, 100.0f};  // numbered 1 to 5
  float svScrnOX = 0, svScrnOY = 0;
  float svScrnScl = 1.0f;
  std::int32_t sBufAdr1 = 0x60000;  // start of the text string area, segment * 16 + offset
  std::int32_t sBufAdr2 = 0x60000;  // just behind its end
  float subZm0X = 0, subZm0Y = 0, subZm0S = 0;
  float subZm1X = 0, subZm1Y = 0, subZm1S = 0;
  float subZm2X = 0, subZm2Y = 0, subZm2S = 0;
  float subZm3X = 0, subZm3Y = 0, subZm3S = 0;
  float subZm4X = 0, subZm4Y = 0, subZm4S = 0;
  float hiIdo = 0, hiHi = 0, hiTaka = 0;
  std::int32_t flgHok = 0, flg25Dm = 0;
  std::vector<Text> para;  // item texts of the header block being read
  float dataUnit = 1.0f;   // paper millimetres per file unit
};

class TJwcData : public TLastError {
 public:
  TJwcData();   // Create
  ~TJwcData();  // Destroy
  TJwcData(const TJwcData&) = delete;
  TJwcData& operator=(const TJwcData&) = delete;

  std::int32_t lineN = 0;
  std::int32_t arcN = 0;
  std::int32_t mojiN = 0;
  std::int32_t tenN = 0;
  TEntJwcHeader Enthd;
  std::vector<TEntJwcVten> EntVten;
  std::vector<TEntJwcMojiType> EntMjtp;
  std::vector<TEntJwcLayerGroup> EntLgrp;
  std::vector<TEntJwcLayer> EntLay;
  std::vector<TEntJwcLine> EntLine;
  std::vector<TEntJwcArc2> EntArc;
  std::vector<TEntJwcMoji2> EntMoji;
  std::vector<TEntJwcTen> EntTen;

  // What the writer puts for a colour or line type it cannot store.
  static constexpr std::uint8_t DefaultColor = kJwcDefaultColor;
  static constexpr std::uint8_t DefaultLineType = kJwcDefaultLineType;

  void DataInit();
  void DataFree();
  bool FileCheck(std::u16string_view FName) const;
  bool FileHeaderIn(std::u16string_view FName);
  bool FileIn(std::u16string_view FName);
  // Writes the file under a temporary name and gives it its name only once it is complete.
  bool FileOut(std::u16string_view FName);
  // The same over an open source or sink, which the caller owns (the reading or writing
  // position is left wherever the operation stopped).
  bool FileCheck(TByteSource& source) const;
  bool FileHeaderIn(TByteSource& source);
  bool FileIn(TByteSource& source);
  bool FileOut(TByteSink& sink);
  // Reads the header blocks and the 256 layer and 16 group names only, stepping over what
  // lies between. True only where the file holds every byte its header announces, and then
  // FileIn would read the same names (given the memory for the rest); false leaves the
  // answer to FileIn, which refuses a drawing that ends before what its header announces.
  bool NamesIn(TByteSource& source);

  // LastError(): the short message of the last failed operation ("File I/O Error", ...);
  // LastErrorDetail(): where it happened. Both empty after success.

  // The paper length in millimetres that psize selects, or drawWidth for other codes.
  static float PaperLength(std::int32_t psize, std::int32_t drawWidth);

 private:
  // The public operations over the caller's source or sink or, when it is null, over the
  // file FName, opened (or created) inside the operation so that its failure is the
  // operation's.
  bool FileCheckFrom(TByteSource* source, std::u16string_view FName) const;
  bool FileHeaderInFrom(TByteSource* source, std::u16string_view FName);
  bool FileInFrom(TByteSource* source, std::u16string_view FName);
  bool FileOutTo(TByteSink* sink, std::u16string_view FName);
  bool ReadHeaderBlocks(TBinaryReader& in);
  void ReadHeaderBlocksOrThrow(TBinaryReader& in);
  void SplitCommaList(std::u16string_view text, int count);
  // `where` follows the section being read, for the detail of a failure.
  void ReadDrawing(TBinaryReader& in, std::string& where);
  void WriteDrawing(TBinaryWriter& out, const std::vector<TBytes>& textBytes);
};

}  // namespace veltrano
