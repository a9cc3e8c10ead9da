// The header section of a JWW file: signature, version, memo, drawing settings,
// layer groups and layers, and the pen, line-type and text-type tables.
//
// The rows that are carried unchanged are laid out once, in templates shared by the
// reader and the writer; the rows that are decoded on reading or normalised on
// writing are spelled out on each side.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "jww/JwwEntityIO.h"
#include "jww/JwwFormat.h"
#include "jww/JwwUnit.h"

namespace veltrano {

namespace {

using namespace jwwformat;

constexpr std::size_t kHeaderBufferBytes = 24 << 10;  // one read takes most headers whole
// A file list reads one header after another, where every call to the system counts and so
// does every byte copied: the first read takes the whole header of nearly every drawing
// (Jw_cad's own take 14 to 18 KB, this program's own about 17 KB), and no more of the file;
// the few whose SXF names fill up to 20 KB take a second.
constexpr std::size_t kProbeReadBytes = 18 << 10;
constexpr std::size_t kProbeStepBytes = 8 << 10;

// ---------------------------------------------------------------- reading and writing values

// Reads the values of the section. A value the data cannot supply in full ends the
// read: the field keeps what it held and the section counts as cut off.
class TRowReader {
 public:
  TRowReader(TJwwData& doc, TBinaryReader& in) : doc_(doc), in_(in) {}

  template <class T>
  void Num(T& field) {
    T value{};
    if (!in_.ReadValue(value)) throw EInOutError(TFailureKind::FileIO);
    field = value;
  }
  void Skip(std::uint64_t n) {
    if (in_.Skip(n) != n) throw EInOutError(TFailureKind::FileIO);
  }
  void Name(Text& field) {
    bool complete = false;
    Text text = doc_.ReadArchiveStringClean(in_, complete);
    if (!complete) throw EInOutError(TFailureKind::FileIO);
    field = std::move(text);
  }
  void Finish() {}

 private:
  TJwwData& doc_;
  TBinaryReader& in_;
};

class TRowWriter {
 public:
  explicit TRowWriter(TBinaryWriter& out) : out_(out) {}

  template <class T>
  void Num(const T& value) {
    out_.WriteValue(value);
  }

 private:
  TBinaryWriter& out_;
};

// ---------------------------------------------------------------- rows carried unchanged
// H is the header record, const when writing; the same for the tables.

template <class Io, class H, class G, class L>
void LayerStateRows(Io& io, H& h, G& groups, L& layers) {
  io.Num(h.nZumen);
  io.Num(h.nWriteGLay);
  for (std::size_t g = 0; g < kGroupCount; ++g) {
    io.Num(groups[g].anGLay);
    io.Num(groups[g].anWriteLay);
    io.Num(groups[g].adScale);
    io.Num(groups[g].anGLayProtect);
    for (std::size_t i = 0; i < kLayersPerGroup; ++i) {
      io.Num(layers[g * kLayersPerGroup + i].aanLay);
      io.Num(layers[g * kLayersPerGroup + i].aanLayProtect);
    }
  }
}

template <class Io, class H>
void DimensionRow(Io& io, H& h) {
  io.Num(h.lnSunpou1);
  io.Num(h.lnSunpou2);
  io.Num(h.lnSunpou3);
  io.Num(h.lnSunpou4);
  io.Num(h.lnSunpou5);
}

template <class Io, class H>
void PrintAndScaleRows(Io& io, H& h) {
  io.Num(h.DPPrtGenten_x);
  io.Num(h.DPPrtGenten_y);
  io.Num(h.dPrtBairitsu);
  io.Num(h.nPrtSet);
  io.Num(h.nMemoriMode);
  io.Num(h.dMemoriHyoujiMin);
  io.Num(h.dMemoriX);
  io.Num(h.dMemoriY);
  io.Num(h.DpMemoriKjTen_x);
  io.Num(h.DpMemoriKjTen_y);
}

template <class Io, class H>
void ViewRows(Io& io, H& h, std::int32_t version) {
  io.Num(h.dKageLevel);
  io.Num(h.dKageIdo);
  io.Num(h.nKage9_15JiFlg);
  io.Num(h.dKabeKageLevel);
  if (version >= kFirstPrintSettingsVersion) {
    io.Num(h.dTenkuuZuLevel);
    io.Num(h.dTenkuuZuEnkoR);
  }
  io.Num(h.nMMTani3D);
  io.Num(h.dBairitsu);
  io.Num(h.DPGenten_x);
  io.Num(h.DPGenten_y);
  io.Num(h.dHanniBairitsu);
  io.Num(h.DPHanniGenten_x);
  io.Num(h.DPHanniGenten_y);
  if (version >= 231) {
    for (int i = 1; i <= 8; ++i) {
      io.Num(h.dZoomJumpBairitsu[i]);
      io.Num(h.DPZoomJumpGenten_x[i]);
      io.Num(h.DPZoomJumpGenten_y[i]);
      io.Num(h.nZoomJumpGLay[i]);
    }
    io.Num(h.dDm11);
    io.Num(h.dDm12);
    io.Num(h.dDm13);
    io.Num(h.lnDm1);
    io.Num(h.dDm21);
    io.Num(h.dDm22);
    io.Num(h.dMojiBG);
    io.Num(h.nMojiBG);
  } else {
    for (int i = 1; i <= 4; ++i) {
      io.Num(h.dZoomJumpBairitsu[i]);
      io.Num(h.DPZoomJumpGenten_x[i]);
      io.Num(h.DPZoomJumpGenten_y[i]);
    }
  }
  for (auto& d : h.adFukusenSuuchi) io.Num(d);
  io.Num(h.dRyougawaFukusenTomeDe);
}

template <class Io, class T1, class T2, class T3>
void LineTypeTables(Io& io, T1& lineTypes, T2& randomLines, T3& lineTypes3) {
  for (std::size_t i = 0; i < kLineTypeCount; ++i) {
    io.Num(lineTypes[i].alLType);
    io.Num(lineTypes[i].anTokushuSenUintDot);
    io.Num(lineTypes[i].anTokushuSenPich);
    io.Num(lineTypes[i].anPrtTokushuSenPich);
  }
  for (std::size_t i = 0; i < kRandomLineCount; ++i) {
    io.Num(randomLines[i].alLType);
    io.Num(randomLines[i].anRandSenWide);
    io.Num(randomLines[i].anTokushuSenPich);
    io.Num(randomLines[i].anPrtRandSenWide);
    io.Num(randomLines[i].anPrtTokushuSenPich);
  }
  for (std::size_t i = 0; i < kLineType3Count; ++i) {
    io.Num(lineTypes3[i].alLType);
    io.Num(lineTypes3[i].anTokushuSenUintDot);
    io.Num(lineTypes3[i].anTokushuSenPich);
    io.Num(lineTypes3[i].anPrtTokushuSenPich);
  }
}

template <class Io, class H>
void DrawFlagRow(Io& io, H& h) {
  io.Num(h.nDrawGamenTen);
  io.Num(h.nDrawPrtTen);
  io.Num(h.nBitMapFirstDraw);
  io.Num(h.nGyakuDraw);
  io.Num(h.nGyakuSearch);
  io.Num(h.nColorPrint);
  io.Num(h.nLayJunPrint);
  io.Num(h.nColJunPrint);
  io.Num(h.nPrtRenzoku);
  io.Num(h.nPrtKyoutsuuGray);
}

template <class Io, class H>
void EyeAndSolidRows(Io& io, H& h, std::int32_t version) {
  if (version >= 223) {
    io.Num(h.lnDrawTime);
    io.Num(h.nEyeInit);
    io.Num(h.dEye_H_Ichi_1);
    io.Num(h.dEye_H_Ichi_2);
    io.Num(h.dEye_H_Ichi_3);
    io.Num(h.dEye_Z_Ichi_1);
    io.Num(h.dEye_Y_Ichi_1);
    io.Num(h.dEye_Z_Ichi_2);
    io.Num(h.dEye_Y_Ichi_2);
    io.Num(h.dEye_V_Ichi_3);
  }
  if (version >= 225) {
    io.Num(h.dSenNagasaSnpou);
    io.Num(h.dBoxSunpouX);
    io.Num(h.dBoxSunpouY);
    io.Num(h.dEnHankeiSnpou);
  }
  if (version >= kFirstLayerProtectVersion) {
    io.Num(h.nSolidNinniColor);
    io.Num(h.SolidColor);
  }
}

template <class Io, class H>
void TextSettingsRow(Io& io, H& h) {
  io.Num(h.nMojiColor);
  io.Num(h.nMojiShu);
  io.Num(h.dMojiSeiriGyouKan);
  io.Num(h.dMojiSeiriSuu);
  io.Num(h.nMojiKijunZureOn);
  io.Num(h.adMojiKijunZureX0);
  io.Num(h.adMojiKijunZureX1);
  io.Num(h.adMojiKijunZureX2);
  io.Num(h.adMojiKijunZureY0);
  io.Num(h.adMojiKijunZureY1);
  io.Num(h.adMojiKijunZureY2);
}

// ---------------------------------------------------------------- decoding and normalising

// Widths of -101 and below carry a flag for widths in hundredths.
void DecodeMaxDrawWid(TEntJwwHeader& h) {
  const std::int32_t w = h.nMaxDrawWid;
  h.nMaxDrawWidBak = w;
  h.bSenHaba100 = false;
  if (w > -101) return;
  h.bSenHaba100 = true;
  if (w >= -500 && w <= -401) {
    h.nMaxDrawWidBak = 400 - (-w);
  } else if (w >= -300 && w <= -201) {
    h.nMaxDrawWidBak = (-w) - 200;
  } else {
    h.nMaxDrawWidBak = -100;
  }
}

double RepairedOr(double value, double replacement) { return IsFiniteNumber(value) ? value : replacement; }

// Text sizes must be positive and sane for Jw_cad to lay text out.
double ClampedTextSize(double value) {
  const double a = std::fabs(value);
  if (a < 1e-10) return 1e-10;
  if (a > 1e10) return 1e10;
  return a;
}

std::int32_t ClampedInt(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

std::int32_t ValidColor(std::int32_t color) { return (color < 0 || color > 0xFFFFFF) ? 0 : color; }

bool IsIrregularLineType(std::size_t i, const TEntJwwLineTypeExNo& e) {
  if (i < kFirstUserLineType) return false;
  const std::int32_t s = e.anUDLTypeSegment;
  return !(s == 2 || s == 4 || s == 6 || s == 8);
}

}  // namespace

bool TJwwData::WritesGenericLineTypeName(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < EntLtpS.size() &&
         IsIrregularLineType(static_cast<std::size_t>(i), EntLtpS[static_cast<std::size_t>(i)]);
}

namespace {

// A name that holds nothing visible is stored under its generic name.
Text NameOrGeneric(const Text& name, std::u16string_view generic, std::size_t i) {
  Text cleaned = StripLineMarks(name);
  if (StripSpaces(cleaned).empty()) return Text(generic) + IntToText(static_cast<std::int32_t>(i));
  return cleaned;
}

// Tables padded to their counts, so that a document that was never read still saves.
template <class T>
std::vector<T> Padded(const std::vector<T>& table, std::size_t count) {
  std::vector<T> copy(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(std::min(table.size(), count)));
  copy.resize(count);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------- reading

namespace {

// How many of the eight bytes at `p` are zero before the first that is not (8 where all are).
inline std::size_t LeadingZeroBytes(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(word)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(word)) / 8;
}

// Steps over the values of the section where TRowReader reads them: the data must hold
// each of them in full all the same, but nothing is decoded or kept. It walks the bytes the
// reader has in memory and tells the reader how far it went only where it runs past them.
class TRowSkimmer {
 public:
  TRowSkimmer(TBinaryReader& in, bool& unicode) : in_(in), unicode_(unicode) { Take(); }

  template <class T>
  void Num(const T&) {
    at_ += sizeof(T);
  }
  void Skip(std::uint64_t n) { at_ += n; }
  void Name(const Text&) {
    // Most names are empty or short: their length byte is all there is to look at.
    if (at_ < size_ && data_[at_] != 0xFF) {
      at_ += 1u + data_[at_];
      return;
    }
    Sync();
    // A long one may be in the Unicode form, as the full read notes.
    if (!jwwio::SkipArchiveString(in_, &unicode_)) throw EInOutError(TFailureKind::FileIO);
    Take();
  }
  // `count` names one after the other, each followed by `gap` bytes of values.
  void Names(std::size_t count, std::size_t gap) {
    std::uint64_t at = at_;
    std::size_t k = 0;
    std::uint8_t last = 0;  // the length of the name before
    while (k < count) {
      // Names come in runs of one length: empty ones, and numbered ones such as "name10" to
      // "name99". Where the next eight are as long as the last, their places are known before
      // any of them is read, so the eight reads need not wait for one another.
      if (count - k >= 8) {
        const std::uint64_t stride = 1u + last + gap;
        if (at + 8 * stride <= size_) {
          const std::uint8_t* p = data_ + at;
          if (p[0] == last &&
              ((p[stride] ^ last) | (p[2 * stride] ^ last) | (p[3 * stride] ^ last) | (p[4 * stride] ^ last) |
               (p[5 * stride] ^ last) | (p[6 * stride] ^ last) | (p[7 * stride] ^ last)) == 0) {
            at += 8 * stride;
            k += 8;
            continue;
          }
          // Names that follow one another directly (the layer and group tables) are mostly
          // empty: a shorter run of empty names is a run of zero bytes, stepped over at once.
          if (gap == 0) {
            const std::size_t empty = LeadingZeroBytes(p);
            if (empty != 0) {
              at += empty;
              k += empty;
              last = 0;
              continue;
            }
          }
        }
      }
      if (at >= size_) break;
      const std::uint8_t length = data_[at];
      if (length == 0xFF) break;
      at += 1u + length + gap;
      ++k;
      last = length;
    }
    at_ = at;
    const Text unused;
    for (; k < count; ++k) {
      Name(unused);
      at_ += gap;
    }
  }
  // Decodes a name after all, as the full read would.
  void KeptName(Text& field) {
    if (at_ < size_ && data_[at_] == 0) {  // most names are empty
      field.clear();
      ++at_;
      return;
    }
    Sync();
    bool complete = false;
    Text text = jwwio::ReadArchiveText(in_, complete, true, unicode_);
    if (!complete) throw EInOutError(TFailureKind::FileIO);
    field = std::move(text);
    Take();
  }
  // Steps the reader over what was walked; throws where the data ends first.
  void Finish() { Sync(); }

 private:
  void Sync() {
    if (in_.Skip(at_) != at_) throw EInOutError(TFailureKind::FileIO);
    Take();
  }
  void Take() {
    const auto bytes = in_.BufferedBytes();
    data_ = bytes.data();
    size_ = bytes.size();
    at_ = 0;
  }

  TBinaryReader& in_;
  bool& unicode_;  // whether the drawing's texts are in the Unicode form, as the memo or a name said
  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t at_ = 0;  // may lie beyond size_: those bytes are still to be read
};

// Where the section is only stepped over, every row of a table is this one row: the values
// land in it and are dropped, and no table is built.
template <class T>
struct TOneRow {
  T row;
  T& operator[](std::size_t) { return row; }
};

struct TSkimmedTables {
  TOneRow<TEntJwwLayerGroup> EntLgrp;
  TOneRow<TEntJwwLayer> EntLay;
  TOneRow<TEntJwwColorNo> EntCol;
  TOneRow<TEntJwwLineTypeNo> EntLtp1;
  TOneRow<TEntJwwRandomLineNo> EntLtp2;
  TOneRow<TEntJwwLineTypeNo> EntLtp3;
  TOneRow<TEntJwwColorExNo> EntColS;
  TOneRow<TEntJwwLineTypeExNo> EntLtpS;
  TOneRow<TEntJwwMojiType> EntMoj;
  // Where given, the 256 layer and 16 group names are decoded into these; else stepped over.
  Text* LayerNames = nullptr;
  Text* GroupNames = nullptr;
};

// Signature, version and memo, which open the section; throws where the drawing fails.
// `unicodeMemo` is set (never cleared) when the memo is in the Unicode form. A skim has no
// use for the signature's text once it is checked (`keepSignature` false).
void ReadOpening(TBinaryReader& in, TEntJwwHeader& h, bool& unicodeMemo, bool keepSignature = true) {
  std::uint8_t signature[kSignatureBytes] = {};
  const std::size_t got = in.Read(signature, sizeof signature);
  if (got == kSignatureBytes && std::memcmp(signature, kSignature, kSignatureBytes) == 0 && AsciiMapsToItself()) {
    if (keepSignature) h.jwID = kSignatureText;
  } else {
    h.jwID = AnsiBytesToText(signature, got);
    if (h.jwID != kSignatureText) throw EInOutError(TFailureKind::JwwHeader);
  }
  std::int32_t version = 0;
  if (!in.ReadI32(version)) throw EInOutError(TFailureKind::FileIO);
  h.jwVer = version;
  if (h.jwVer < kMinVersion || h.jwVer > kMaxVersion) throw EInOutError(TFailureKind::JwwVersion);
  bool complete = false;
  Text memo = jwwio::ReadArchiveText(in, complete, false, unicodeMemo);
  if (!complete) throw EInOutError(TFailureKind::FileIO);
  h.strMemo = std::move(memo);
}

// The section after the memo, in file order: `io` reads it into the document's tables
// (TRowReader) or steps over it (TRowSkimmer, with TSkimmedTables).
template <class Io, class Tables>
void RowsAfterMemo(Io& io, TEntJwwHeader& h, Tables& t) {
  const std::int32_t v = h.jwVer;
  LayerStateRows(io, h, t.EntLgrp, t.EntLay);
  io.Skip(56);
  DimensionRow(io, h);
  io.Skip(4);
  io.Num(h.nMaxDrawWid);
  DecodeMaxDrawWid(h);
  PrintAndScaleRows(io, h);
  constexpr bool kSkims = std::is_same_v<Io, TRowSkimmer>;
  if constexpr (kSkims) {
    if (t.LayerNames != nullptr && t.GroupNames != nullptr) {
      for (std::size_t i = 0; i < kLayerCount; ++i) io.KeptName(t.LayerNames[i]);
      for (std::size_t i = 0; i < kGroupCount; ++i) io.KeptName(t.GroupNames[i]);
    } else {
      io.Names(kLayerCount + kGroupCount, 0);
    }
  } else {
    for (std::size_t i = 0; i < kLayerCount; ++i) io.Name(t.EntLay[i].aStrLayName);
    for (std::size_t i = 0; i < kGroupCount; ++i) io.Name(t.EntLgrp[i].aStrGLayName);
  }
  ViewRows(io, h, v);

  for (std::size_t i = 0; i < kPenColorCount; ++i) {
    auto& c = t.EntCol[i];
    io.Num(c.aPenColor);
    io.Num(c.anPenWidth);
  }
  for (std::size_t i = 0; i < kPenColorCount; ++i) {
    auto& c = t.EntCol[i];
    io.Num(c.aPrtPenColor);
    io.Num(c.anPrtPenWidth);
    io.Num(c.adPrtTenHankei);
  }
  LineTypeTables(io, t.EntLtp1, t.EntLtp2, t.EntLtp3);

  DrawFlagRow(io, h);
  std::int32_t printWord = 0;
  io.Num(printWord);
  h.nPrtDpi = printWord / 10;
  h.nPrtDispOnlyNonDraw = printWord % 10;
  EyeAndSolidRows(io, h, v);

  if (v >= kFirstSxfVersion) {
    for (std::size_t i = 0; i < kColorExCount; ++i) {
      auto& c = t.EntColS[i];
      io.Num(c.aPenColor);
      io.Num(c.anPenWidth);
    }
    if constexpr (kSkims) {
      using C = TEntJwwColorExNo;  // each name followed by the colour's print colour, width and point radius
      io.Names(kColorExCount, sizeof(C::aPrtPenColor) + sizeof(C::anPrtPenWidth) + sizeof(C::adPrtTenHankei));
    } else {
      for (std::size_t i = 0; i < kColorExCount; ++i) {
        auto& c = t.EntColS[i];
        io.Name(c.astrUDColorName);
        io.Num(c.aPrtPenColor);
        io.Num(c.anPrtPenWidth);
        io.Num(c.adPrtTenHankei);
      }
    }
    for (std::size_t i = 0; i < kLineTypeExCount; ++i) {
      auto& l = t.EntLtpS[i];
      io.Num(l.alLType);
      io.Num(l.anTokushuSenUintDot);
      io.Num(l.anTokushuSenPich);
      io.Num(l.anPrtTokushuSenPich);
    }
    for (std::size_t i = 0; i < kLineTypeExCount; ++i) {
      auto& l = t.EntLtpS[i];
      io.Name(l.astrUDLTypeName);
      io.Num(l.anUDLTypeSegment);
      for (int k = 1; k <= 10; ++k) io.Num(l.aadUDLTypePitch[k]);
    }
  }

  for (std::size_t i = 0; i < kMojiTypeCount; ++i) {
    auto& m = t.EntMoj[i];
    io.Num(m.adMojiX);
    io.Num(m.adMojiY);
    io.Num(m.adMojiD);
    io.Num(m.anMojiCol);
    if constexpr (!kSkims) {  // a skim reads no value: nothing to repair
      m.adMojiX = RepairedOr(m.adMojiX, 3.0);
      m.adMojiY = RepairedOr(m.adMojiY, 3.0);
      m.adMojiD = RepairedOr(m.adMojiD, 0.0);
    }
  }
  io.Num(h.dMojiSizeX);
  io.Num(h.dMojiSizeY);
  io.Num(h.dMojiKankaku);
  if constexpr (!kSkims) {
    h.dMojiSizeX = RepairedOr(h.dMojiSizeX, 3.0);
    h.dMojiSizeY = RepairedOr(h.dMojiSizeY, 3.0);
    h.dMojiKankaku = RepairedOr(h.dMojiKankaku, 0.0);
  }
  TextSettingsRow(io, h);
  io.Finish();
}

// The header section of a drawing is some 15 to 18 KB. Listing a folder reads one header
// after another: one buffer per thread serves them all, which also keeps a large allocation
// per file from reshuffling the heap that the names are allocated from. A plain array:
// nothing to destroy when the thread ends.
std::uint8_t* HeaderBuffer() {
  thread_local std::uint8_t buffer[kHeaderBufferBytes];
  return buffer;
}

// Reads a source in a first piece of `first` bytes, then in pieces of `step` bytes.
class TSteppedSource final : public TByteSource {
 public:
  TSteppedSource(TByteSource& source, std::size_t first, std::size_t step) : source_(source), next_(first), step_(step) {}
  std::size_t ReadSome(std::uint8_t* dst, std::size_t n) override {
    const std::size_t got = source_.ReadSome(dst, std::min(n, next_));
    next_ = step_;
    return got;
  }
  std::uint64_t Size() const override { return source_.Size(); }

 private:
  TByteSource& source_;
  std::size_t next_, step_;
};

}  // namespace

bool TJwwData::ReadHeaderSection(TBinaryReader& in) {
  try {
    EntLgrp.resize(kGroupCount);
    EntLay.resize(kLayerCount);
    EntCol.resize(kPenColorCount);
    EntLtp1.resize(kLineTypeCount);
    EntLtp2.resize(kRandomLineCount);
    EntLtp3.resize(kLineType3Count);
    EntColS.resize(kColorExCount);
    EntLtpS.resize(kLineTypeExCount);
    EntMoj.resize(kMojiTypeCount);

    ReadOpening(in, Enthd, MojiEncode);
    TRowReader io(*this, in);
    RowsAfterMemo(io, Enthd, *this);
    return true;
  } catch (const std::exception& e) {
    SetLastError(e.what(), "header section at byte " + std::to_string(in.Position()));
    return false;
  } catch (...) {
    SetLastError(TFailureKind::FileIO, "header section at byte " + std::to_string(in.Position()));
    return false;
  }
}

bool TJwwData::FileHeaderIn(std::u16string_view FName) { return FileHeaderInFrom(nullptr, FName); }

bool TJwwData::FileHeaderIn(TByteSource& source) { return FileHeaderInFrom(&source, {}); }

bool TJwwData::FileHeaderInFrom(TByteSource* source, std::u16string_view FName) {
  DataInit();
  return Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source(), HeaderBuffer(), kHeaderBufferBytes);
    return ReadHeaderSection(in);
  });
}

namespace {

bool SkimHeader(TByteSource& source, std::int32_t& version, Text* memo, Text* layerNames, Text* groupNames,
                bool* unicodeTexts = nullptr) {
  try {
    TSteppedSource stepped(source, kProbeReadBytes, kProbeStepBytes);
    TBinaryReader in(stepped, HeaderBuffer(), kHeaderBufferBytes);
    TEntJwwHeader h;
    bool unicode = false;
    ReadOpening(in, h, unicode, false);
    TRowSkimmer io(in, unicode);
    TSkimmedTables tables;
    tables.LayerNames = layerNames;
    tables.GroupNames = groupNames;
    RowsAfterMemo(io, h, tables);
    version = h.jwVer;
    if (memo != nullptr) *memo = std::move(h.strMemo);
    if (unicodeTexts != nullptr) *unicodeTexts = unicode;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool TJwwData::ProbeHeader(TByteSource& source, std::int32_t& version, Text& memo) {
  return SkimHeader(source, version, &memo, nullptr, nullptr);
}

bool TJwwData::ProbeNames(TByteSource& source, std::int32_t& version, Text* layerNames, Text* groupNames,
                          bool* unicode) {
  return SkimHeader(source, version, nullptr, layerNames, groupNames, unicode);
}

// ---------------------------------------------------------------- writing

void TJwwData::WriteHeaderSection(TBinaryWriter& out, std::int32_t version) {
  if (version < kMinVersion || version > kMaxVersion) throw EInOutError(TFailureKind::JwwVersion);
  const std::int32_t v = version;
  Enthd.jwID = kSignatureText;
  const TEntJwwHeader& h = Enthd;
  TRowWriter io(out);

  const auto groups = Padded(EntLgrp, kGroupCount);
  const auto layers = Padded(EntLay, kLayerCount);
  const auto penColors = Padded(EntCol, kPenColorCount);
  const auto lineTypes = Padded(EntLtp1, kLineTypeCount);
  const auto randomLines = Padded(EntLtp2, kRandomLineCount);
  const auto lineTypes3 = Padded(EntLtp3, kLineType3Count);
  const auto colorsEx = Padded(EntColS, kColorExCount);
  const auto lineTypesEx = Padded(EntLtpS, kLineTypeExCount);
  const auto mojiTypes = Padded(EntMoj, kMojiTypeCount);

  out.Write(kSignature, kSignatureBytes);
  io.Num(v);
  WriteArchiveString(out, h.strMemo);
  LayerStateRows(io, h, groups, layers);
  out.WriteFill(0x20, 56);
  DimensionRow(io, h);
  out.WriteFill(0x00, 4);
  io.Num((v <= kFirstSxfVersion && h.nMaxDrawWid < -101) ? std::int32_t{-101} : h.nMaxDrawWid);
  PrintAndScaleRows(io, h);
  for (const auto& layer : layers) WriteArchiveString(out, StripLineMarks(layer.aStrLayName));
  for (const auto& group : groups) WriteArchiveString(out, StripLineMarks(group.aStrGLayName));
  ViewRows(io, h, v);

  for (const auto& c : penColors) {
    io.Num(ValidColor(c.aPenColor));
    io.Num(ClampedInt(c.anPenWidth, 1, 16));
  }
  for (std::size_t i = 0; i < kPenColorCount; ++i) {
    const auto& c = penColors[i];
    // The background pen always prints white.
    io.Num(i == 0 ? std::int32_t{0xFFFFFF} : ValidColor(c.aPrtPenColor));
    io.Num(ClampedInt(c.anPrtPenWidth, 1, 500));
    const double r = c.adPrtTenHankei;
    io.Num(r < 0.1 ? 0.1 : (r > 10.0 ? 10.0 : r));
  }
  LineTypeTables(io, lineTypes, randomLines, lineTypes3);

  DrawFlagRow(io, h);
  if (v >= kFirstPrintWordVersion) {
    const std::int64_t dpi = h.nPrtDpi > 0 ? h.nPrtDpi : 1;
    io.Num(static_cast<std::int32_t>(static_cast<std::uint32_t>(h.nPrtDispOnlyNonDraw + 10 * dpi)));
  } else {
    io.Num(h.nPrtDispOnlyNonDraw);
  }
  EyeAndSolidRows(io, h, v);

  if (v >= kFirstSxfVersion) {
    for (const auto& c : colorsEx) {
      io.Num(c.aPenColor);
      io.Num(c.anPenWidth);
    }
    for (std::size_t i = 0; i < kColorExCount; ++i) {
      const auto& c = colorsEx[i];
      WriteArchiveString(out, NameOrGeneric(c.astrUDColorName, u"Color_", i));
      // A user-defined colour prints in its screen colour.
      io.Num(i >= kFirstUserColor ? c.aPenColor : c.aPrtPenColor);
      io.Num(c.anPrtPenWidth);
      io.Num(c.adPrtTenHankei);
    }
    for (std::size_t i = 0; i < kLineTypeExCount; ++i) {
      const auto& t = lineTypesEx[i];
      if (IsIrregularLineType(i, t)) {
        // A user line type Jw_cad cannot draw is stored as a plain dashed line.
        io.Num(static_cast<std::int32_t>(0xC3C3C3C3u));
        io.Num(std::int32_t{8});
        io.Num(std::int32_t{1});
        io.Num(std::int32_t{8});
      } else {
        io.Num(t.alLType == 0 ? std::int32_t{-1} : t.alLType);
        io.Num(t.anTokushuSenUintDot);
        io.Num(t.anTokushuSenPich);
        io.Num(t.anPrtTokushuSenPich);
      }
    }
    for (std::size_t i = 0; i < kLineTypeExCount; ++i) {
      const auto& t = lineTypesEx[i];
      if (IsIrregularLineType(i, t)) {
        WriteArchiveString(out, u"LType_" + IntToText(static_cast<std::int32_t>(i)));
        io.Num(std::int32_t{2});
        io.Num(1.0);
        io.Num(1.0);
        for (int k = 3; k <= 10; ++k) io.Num(0.0);
      } else {
        WriteArchiveString(out, NameOrGeneric(t.astrUDLTypeName, u"LType_", i));
        io.Num(t.anUDLTypeSegment);
        for (int k = 1; k <= 10; ++k) io.Num(t.aadUDLTypePitch[k]);
      }
    }
  }

  for (const auto& m : mojiTypes) {
    io.Num(ClampedTextSize(m.adMojiX));
    io.Num(ClampedTextSize(m.adMojiY));
    io.Num(m.adMojiD);
    io.Num(m.anMojiCol);
  }
  io.Num(ClampedTextSize(h.dMojiSizeX));
  io.Num(ClampedTextSize(h.dMojiSizeY));
  io.Num(h.dMojiKankaku);
  TextSettingsRow(io, h);
}

}  // namespace veltrano
