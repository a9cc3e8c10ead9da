// Records of a JWW drawing: header, layers, tables, attributes, entities, block
// definitions and bound images.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "util/TextUtils.h"

namespace veltrano {

// ======================================================================
// Header record and layer tables
// ======================================================================

struct TEntJwwHeader {
  Text jwID;
  std::int32_t jwVer = 0;
  Text strMemo;
  std::int32_t nZumen = 0;
  std::int32_t nWriteGLay = 0;
  std::int32_t lnSunpou1 = 0, lnSunpou2 = 0, lnSunpou3 = 0, lnSunpou4 = 0, lnSunpou5 = 0;
  std::int32_t nMaxDrawWid = 0;
  bool bSenHaba100 = false;         // not stored: nMaxDrawWid below -100
  std::int32_t nMaxDrawWidBak = 0;  // not stored: decoded nMaxDrawWid
  double DPPrtGenten_x = 0, DPPrtGenten_y = 0;
  double dPrtBairitsu = 1.0;
  std::int32_t nPrtSet = 0;
  std::int32_t nMemoriMode = 0;
  double dMemoriHyoujiMin = 1.0;
  double dMemoriX = 1.0, dMemoriY = 1.0;
  double DpMemoriKjTen_x = 0, DpMemoriKjTen_y = 0;
  double dKageLevel = 0, dKageIdo = 0;
  std::int32_t nKage9_15JiFlg = 0;
  double dKabeKageLevel = 0;
  double dTenkuuZuLevel = 0, dTenkuuZuEnkoR = 0;
  std::int32_t nMMTani3D = 0;
  double dBairitsu = 1.0;
  double DPGenten_x = 0, DPGenten_y = 0;
  double dHanniBairitsu = 1.0;
  double DPHanniGenten_x = 0, DPHanniGenten_y = 0;
  // Zoom-jump registers are numbered 1..8; index 0 is unused.
  std::array<double, 9> dZoomJumpBairitsu{1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<double, 9> DPZoomJumpGenten_x{};
  std::array<double, 9> DPZoomJumpGenten_y{};
  std::array<std::int32_t, 9> nZoomJumpGLay{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  double dDm11 = 0, dDm12 = 0, dDm13 = 0;
  std::int32_t lnDm1 = 0;
  double dDm21 = 0, dDm22 = 0;
  double dMojiBG = 0;
  std::int32_t nMojiBG = 0;
  std::array<double, 10> adFukusenSuuchi{};
  double dRyougawaFukusenTomeDe = 0;
  std::int32_t nDrawGamenTen = 0, nDrawPrtTen = 0, nBitMapFirstDraw = 0, nGyakuDraw = 0, nGyakuSearch = 0;
  std::int32_t nColorPrint = 0, nLayJunPrint = 0, nColJunPrint = 0, nPrtRenzoku = 0, nPrtKyoutsuuGray = 0;
  std::int32_t nPrtDispOnlyNonDraw = 0;
  std::int32_t nPrtDpi = 0;
  std::int32_t lnDrawTime = 0;
  std::int32_t nEyeInit = 0;
  std::int32_t dEye_H_Ichi_1 = 0, dEye_H_Ichi_2 = 0, dEye_H_Ichi_3 = 0;  // integers despite the prefix
  double dEye_Z_Ichi_1 = 0, dEye_Y_Ichi_1 = 0, dEye_Z_Ichi_2 = 0, dEye_Y_Ichi_2 = 0, dEye_V_Ichi_3 = 0;
  double dSenNagasaSnpou = 0;
  double dBoxSunpouX = 0, dBoxSunpouY = 0;
  double dEnHankeiSnpou = 0;
  std::int32_t nSolidNinniColor = 0;
  std::int32_t SolidColor = 0;
  double dMojiSizeX = 0, dMojiSizeY = 0, dMojiKankaku = 0;
  std::int32_t nMojiColor = 0;
  std::int32_t nMojiShu = 0;
  double dMojiSeiriGyouKan = 0;
  double dMojiSeiriSuu = 0;
  std::int32_t nMojiKijunZureOn = 0;
  double adMojiKijunZureX0 = 0, adMojiKijunZureX1 = 0, adMojiKijunZureX2 = 0;
  double adMojiKijunZureY0 = 0, adMojiKijunZureY1 = 0, adMojiKijunZureY2 = 0;
  std::int32_t n1 = 0;  // not stored: entities the file announced
  std::int32_t n2 = 0;  // not stored: block definitions in the file
};

struct TEntJwwLayerGroup {
  std::int32_t anGLay = 0;
  std::int32_t anWriteLay = 0;
  double adScale = 0;
  std::int32_t anGLayProtect = 0;
  Text aStrGLayName;
};

struct TEntJwwLayer {
  std::int32_t aanLay = 0;
  std::int32_t aanLayProtect = 0;
  Text aStrLayName;
};

// ======================================================================
// Pen, line-type and text-type tables
// ======================================================================

struct TEntJwwColorNo {
  std::int32_t aPenColor = 0;
  std::int32_t anPenWidth = 0;
  std::int32_t aPrtPenColor = 0;
  std::int32_t anPrtPenWidth = 0;
  double adPrtTenHankei = 0;
};

struct TEntJwwLineTypeNo {
  std::int32_t alLType = 0;
  std::int32_t anTokushuSenUintDot = 0;
  std::int32_t anTokushuSenPich = 0;
  std::int32_t anPrtTokushuSenPich = 0;
};

struct TEntJwwRandomLineNo {
  std::int32_t alLType = 0;
  std::int32_t anRandSenWide = 0;
  std::int32_t anTokushuSenPich = 0;
  std::int32_t anPrtRandSenWide = 0;
  std::int32_t anPrtTokushuSenPich = 0;
};

struct TEntJwwColorExNo {
  std::int32_t aPenColor = 0;
  std::int32_t anPenWidth = 0;
  Text astrUDColorName;
  std::int32_t aPrtPenColor = 0;
  std::int32_t anPrtPenWidth = 0;
  double adPrtTenHankei = 0;
};

struct TEntJwwLineTypeExNo {
  std::int32_t alLType = 0;
  std::int32_t anTokushuSenUintDot = 0;
  std::int32_t anTokushuSenPich = 0;
  std::int32_t anPrtTokushuSenPich = 0;
  Text astrUDLTypeName;
  std::int32_t anUDLTypeSegment = 0;
  std::array<double, 11> aadUDLTypePitch{};  // numbered 1..10; index 0 is unused
};

struct TEntJwwMojiType {
  double adMojiX = 0;
  double adMojiY = 0;
  double adMojiD = 0;
  std::int32_t anMojiCol = 0;
};

// ======================================================================
// Attributes, entities, block definitions and the block tree
// ======================================================================

// The fixed parts below are packed so that their bytes are the file's bytes (files of
// version 351 and later; older files lack nPenWidth, see ReadEntityFixed).
#pragma pack(push, 1)

struct TEntJwwAttr {
  std::uint32_t lGroup = 0;
  std::uint8_t nPenStyle = 0;   // line type; 100 on a point marks its code/angle/scale tail
  std::uint16_t nPenColor = 0;  // colour; 10 on a solid marks its own colour value
  std::uint16_t nPenWidth = 0;
  std::uint16_t nLayer = 0;
  std::uint16_t nGLayer = 0;
  std::uint16_t sFlg = 0;
};
static_assert(sizeof(TEntJwwAttr) == 15);

struct TEntJwwLine {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  double end_x = 0, end_y = 0;
};
static_assert(sizeof(TEntJwwLine) == 47);

struct TEntJwwEnko {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;  // centre
  double dHankei = 0;
  double radKaishiKaku = 0;
  double radEnkoKaku = 0;
  double radKatamukiKaku = 0;
  double dHenpeiRitsu = 0;
  std::uint32_t bZenEnFlg = 0;
};
static_assert(sizeof(TEntJwwEnko) == 75);

struct TEntJwwTen {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  std::uint32_t bKariten = 0;
  // Tail, stored only when att.nPenStyle is 100.
  std::uint32_t nCode = 0;
  double radKaitenKaku = 0;
  double dBairitsu = 0;
};
static_assert(sizeof(TEntJwwTen) == 55);

// The fixed part of a text; the two strings follow it in the file.
struct TEntJwwMojiFixed {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  double end_x = 0, end_y = 0;
  std::uint32_t nMojiShu = 0;
  double dSizeX = 0, dSizeY = 0;
  double dKankaku = 0;
  double degKakudo = 0;
};
static_assert(sizeof(TEntJwwMojiFixed) == 83);

struct TEntJwwSolid {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  double end_x = 0, end_y = 0;
  double DPoint2_x = 0, DPoint2_y = 0;
  double DPoint3_x = 0, DPoint3_y = 0;
  std::uint32_t Color = 0;  // tail, stored only when att.nPenColor is 10
};
static_assert(sizeof(TEntJwwSolid) == 83);

struct TEntJwwBlock {
  TEntJwwAttr att;
  double DPKijunTen_x = 0, DPKijunTen_y = 0;
  double dBairitsuX = 0, dBairitsuY = 0;
  double radKaitenKaku = 0;
  std::uint32_t nNumber = 0;
};
static_assert(sizeof(TEntJwwBlock) == 59);

// The fixed part of a block definition; name and nested entities follow it.
struct TEntJwwBlockDefFixed {
  TEntJwwAttr att;
  std::uint32_t nNumber = 0;
  std::uint32_t bRefferd = 0;
  std::uint32_t dtime = 0;
};
static_assert(sizeof(TEntJwwBlockDefFixed) == 27);

#pragma pack(pop)

struct TEntJwwMoji : TEntJwwMojiFixed {
  Text strFontName;
  Text str;
};

// A dimension is made of whole records, each with its own attribute.
struct TEntJwwSunpo {
  TEntJwwAttr att;
  TEntJwwLine Sen;
  TEntJwwMoji Moji;
  std::uint16_t bSxfMode = 0;
  TEntJwwLine Ho1, Ho2;
  TEntJwwTen Te1, Te2, Kt1, Kt2;
};

// One entry of an order list: kind 1..7 and index into that kind's array; kind 0 names nothing.
struct TEntJwwNo {
  std::int32_t EntType = 0;
  std::int32_t EntNo = 0;
};

// Entity kind codes of the order lists; kind 8 names a block definition for the attribute writer.
enum : std::int32_t {
  kJwwKindLine = 1,
  kJwwKindEnko = 2,
  kJwwKindTen = 3,
  kJwwKindMoji = 4,
  kJwwKindSunpo = 5,
  kJwwKindSolid = 6,
  kJwwKindBlock = 7,
  kJwwKindBlockDef = 8,
};

struct TEntJwwBlockDef : TEntJwwBlockDefFixed {
  Text strName;
  std::int32_t N = 0;  // nested entities the file announced
  std::vector<TEntJwwNo> mNo;
  std::int32_t mLineN = 0, mEnkoN = 0, mTenN = 0, mMojiN = 0, mSunpoN = 0, mSolidN = 0, mBlockN = 0;
  std::vector<TEntJwwLine> mLine;
  std::vector<TEntJwwEnko> mEnko;
  std::vector<TEntJwwTen> mTen;
  std::vector<TEntJwwMoji> mMoji;
  std::vector<TEntJwwSunpo> mSunpo;
  std::vector<TEntJwwSolid> mSolid;
  std::vector<TEntJwwBlock> mBlock;
  bool ref_flag = false;   // used by the drawing (MakeBlockTree)
  std::int32_t ref_no = -1;  // number in the written file, or -1
};

struct TEntJwwBlockTree {
  TEntJwwAttr att;
  std::int32_t level = 0;
  std::int32_t parent = -1;
  std::uint32_t no = 0;
  std::int32_t defno = -1;
  Text name;
};

// Class and object numbering of one load or one save, from the entity list through the
// block definitions. ClassIndex is by kind (1..7, 8 for "CDataList"); 0 means not yet met.
struct TJwwArchiveState {
  std::uint32_t RunningIndex = 1;
  std::array<std::uint32_t, 9> ClassIndex{};
};

// ======================================================================
// Bound images
// ======================================================================

struct TBindImageType {
  Text Fname;
  std::int32_t Fsize = 0;
  bool exf = false;  // save mark: referenced by a text and present in the work folder
};

}  // namespace veltrano
