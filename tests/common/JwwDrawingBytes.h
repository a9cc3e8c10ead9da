// A small whole JWW drawing for tests, written from the file layout.
#pragma once

#include "JwwEntityBytes.h"
#include "JwwHeaderLayout.h"

namespace veltrano::testkit {

// A small drawing of every kind, built from the layout, with the header section of `header`.
inline TBytes SmallDrawing(const THeaderSample& header) {
  const std::int32_t v = header.version;
  TByteBuilder b;
  b.Bytes(BuildHeader(header).bytes);
  TArchiveBytes arc(static_cast<std::uint16_t>(v));
  const TAttrVals att{0, 1, 2, 0, 3, 1, 0};
  PutCount(b, 4);
  arc.Tag(b, "CDataSen");
  PutLine(b, v, {att, 1, 2, 3, 4});
  arc.Tag(b, "CDataEnko");
  PutEnko(b, v, {att, 5, 5, 2, 0, 1, 0, 1, 0});
  arc.Tag(b, "CDataMoji");
  TMojiVals moji;
  moji.att = att;
  moji.sizeX = moji.sizeY = 3;
  moji.font = "MS Gothic";
  moji.text = "\x95\xBD\x96\xCA";  // 平面
  PutMoji(b, v, moji);
  arc.Tag(b, "CDataBlock");
  PutBlock(b, v, {att, 0, 0, 1, 1, 0, 7});
  PutCount(b, 1);
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, v, att, 7, 1, 1234, "BLK");
  PutCount(b, 1);
  arc.Tag(b, "CDataSen");
  PutLine(b, v, {att, 0, 0, 10, 10});
  if (v >= 700) b.I32(0);
  return b.Get();
}

// One colour name of its header is in the Unicode form unless `unicodeText` is false (then
// every text is in code page 932).
inline TBytes SmallDrawing(std::int32_t v, bool unicodeText = true) {
  THeaderSample header = MakeHeaderSample(v);
  if (!unicodeText) header.unicodeColorName = -1;
  return SmallDrawing(header);
}

}  // namespace veltrano::testkit
