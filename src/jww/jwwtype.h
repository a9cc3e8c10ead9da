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
  Text jwID;                    // signature, "JwwData."
  std::int32_t jwVer = 0;       // format version: 600 for 6.00
  Text strMemo;                 // drawing memo; may hold a CR LF
  std::int32_t nZumen = 0;      // drawing sheet (zumen) setting
  std::int32_t nWriteGLay = 0;  // current writing layer group
  // Dimension (sunpou) settings.
  std::int32_t lnSunpou1 = 0, lnSunpou2 = 0, lnSunpou3 = 0, lnSunpou4 = 0, lnSunpou5 = 0;
  std::int32_t nMaxDrawWid = 0;                     // maximum line width; coded below -100
  bool bSenHaba100 = false;                         // not stored: nMaxDrawWid below -100
  std::int32_t nMaxDrawWidBak = 0;                  // not stored: decoded nMaxDrawWid
  double DPPrtGenten_x = 0, DPPrtGenten_y = 0;      // print origin (genten)
  double dPrtBairitsu = 1.0;                        // print scale (bairitsu)
  std::int32_t nPrtSet = 0;                         // print settings
  std::int32_t nMemoriMode = 0;                     // scale-mark (memori) mode
  double dMemoriHyoujiMin = 1.0;                    // scale marks: least spacing shown
  double dMemoriX = 1.0, dMemoriY = 1.0;            // scale-mark spacing
  double DpMemoriKjTen_x = 0, DpMemoriKjTen_y = 0;  // scale-mark reference point
  double dKageLevel = 0, dKageIdo = 0;              // shadow (kage): level, latitude
  std::int32_t nKage9_15JiFlg = 0;                  // shadow: 9-to-15 o'clock flag
  double dKabeKageLevel = 0;                        // wall shadow level
  double dTenkuuZuLevel = 0, dTenkuuZuEnkoR = 0;    // sky-view diagram: level, radius
  std::int32_t nMMTani3D = 0;                       // 3D unit (tani) setting
  double dBairitsu = 1.0;                           // saved view scale
  double DPGenten_x = 0, DPGenten_y = 0;            // saved view origin
  double dHanniBairitsu = 1.0;                      // saved range (hanni) scale
  double DPHanniGenten_x = 0, DPHanniGenten_y = 0;  // saved range origin
  // Zoom-jump registers, numbered 1..8; index 0 is unused.
  std::array<double, 9> dZoomJumpBairitsu{1, 1, 1, 1, 1, 1, 1, 1, 1};             // scale
  std::array<double, 9> DPZoomJumpGenten_x{};                                     // origin x
  std::array<double, 9> DPZoomJumpGenten_y{};                                     // origin y
  std::array<std::int32_t, 9> nZoomJumpGLay{-1, -1, -1, -1, -1, -1, -1, -1, -1};  // layer group
  double dDm11 = 0, dDm12 = 0, dDm13 = 0;                                         // reserved, carried
  std::int32_t lnDm1 = 0;                                                         // reserved, carried
  double dDm21 = 0, dDm22 = 0;                                                    // reserved, carried
  double dMojiBG = 0;                                                             // text (moji) background setting
  std::int32_t nMojiBG = 0;                                                       // text background mode
  std::array<double, 10> adFukusenSuuchi{};                                       // parallel-line (fukusen) distances
  double dRyougawaFukusenTomeDe = 0;  // two-sided parallel lines: end extension
  // Flags: points on screen, points in print, images first, reverse drawing and search order.
  std::int32_t nDrawGamenTen = 0, nDrawPrtTen = 0, nBitMapFirstDraw = 0, nGyakuDraw = 0, nGyakuSearch = 0;
  // Print flags: in colour, in layer order, in colour order, continuous, common grey.
  std::int32_t nColorPrint = 0, nLayJunPrint = 0, nColJunPrint = 0, nPrtRenzoku = 0, nPrtKyoutsuuGray = 0;
  std::int32_t nPrtDispOnlyNonDraw = 0;                                  // do not print display-only layers
  std::int32_t nPrtDpi = 0;                                              // print resolution code
  std::int32_t lnDrawTime = 0;                                           // total drawing time, seconds
  std::int32_t nEyeInit = 0;                                             // 3D eye point: initialisation
  std::int32_t dEye_H_Ichi_1 = 0, dEye_H_Ichi_2 = 0, dEye_H_Ichi_3 = 0;  // 3D eye point; integers despite the prefix
  // 3D eye-point (ichi) settings.
  double dEye_Z_Ichi_1 = 0, dEye_Y_Ichi_1 = 0, dEye_Z_Ichi_2 = 0, dEye_Y_Ichi_2 = 0, dEye_V_Ichi_3 = 0;
  double dSenNagasaSnpou = 0;                               // line-length dimension setting
  double dBoxSunpouX = 0, dBoxSunpouY = 0;                  // box dimension setting
  double dEnHankeiSnpou = 0;                                // circle-radius dimension setting
  std::int32_t nSolidNinniColor = 0;                        // solids: use SolidColor, an arbitrary (ninni) colour
  std::int32_t SolidColor = 0;                              // solids: the arbitrary colour value
  double dMojiSizeX = 0, dMojiSizeY = 0, dMojiKankaku = 0;  // free text size: width, height, spacing
  std::int32_t nMojiColor = 0;                              // free text size: colour
  std::int32_t nMojiShu = 0;                                // current text type (mojishu)
  double dMojiSeiriGyouKan = 0;                             // text arrangement (seiri): line spacing
  double dMojiSeiriSuu = 0;                                 // text arrangement: character count
  std::int32_t nMojiKijunZureOn = 0;                        // text reference-point offsets (kijun zure) on
  double adMojiKijunZureX0 = 0, adMojiKijunZureX1 = 0, adMojiKijunZureX2 = 0;  // text reference-point offsets, x
  double adMojiKijunZureY0 = 0, adMojiKijunZureY1 = 0, adMojiKijunZureY2 = 0;  // text reference-point offsets, y
  std::int32_t n1 = 0;  // not stored: entities the file announced
  std::int32_t n2 = 0;  // not stored: block definitions in the file
};

struct TEntJwwLayerGroup {
  std::int32_t anGLay = 0;      // display state
  std::int32_t anWriteLay = 0;  // current writing layer, 0..15
  double adScale = 0;
  std::int32_t anGLayProtect = 0;  // protection state
  Text aStrGLayName;
};

struct TEntJwwLayer {
  std::int32_t aanLay = 0;         // display state
  std::int32_t aanLayProtect = 0;  // protection state
  Text aStrLayName;
};

// ======================================================================
// Pen, line-type and text-type tables
// ======================================================================

struct TEntJwwColorNo {
  std::int32_t aPenColor = 0;      // screen colour (COLORREF)
  std::int32_t anPenWidth = 0;     // screen pen width
  std::int32_t aPrtPenColor = 0;   // print colour (COLORREF)
  std::int32_t anPrtPenWidth = 0;  // print pen width
  double adPrtTenHankei = 0;       // print point (ten) radius (hankei)
};

struct TEntJwwLineTypeNo {
  std::int32_t alLType = 0;              // dash pattern, one bit per dot
  std::int32_t anTokushuSenUintDot = 0;  // dots per pattern unit
  std::int32_t anTokushuSenPich = 0;     // pattern pitch on screen
  std::int32_t anPrtTokushuSenPich = 0;  // pattern pitch in print
};

struct TEntJwwRandomLineNo {
  std::int32_t alLType = 0;              // dash pattern, one bit per dot
  std::int32_t anRandSenWide = 0;        // random-line width on screen
  std::int32_t anTokushuSenPich = 0;     // pattern pitch on screen
  std::int32_t anPrtRandSenWide = 0;     // random-line width in print
  std::int32_t anPrtTokushuSenPich = 0;  // pattern pitch in print
};

struct TEntJwwColorExNo {
  std::int32_t aPenColor = 0;      // screen colour (COLORREF)
  std::int32_t anPenWidth = 0;     // screen pen width
  Text astrUDColorName;            // name of a user-defined colour
  std::int32_t aPrtPenColor = 0;   // print colour (COLORREF)
  std::int32_t anPrtPenWidth = 0;  // print pen width
  double adPrtTenHankei = 0;       // print point (ten) radius (hankei)
};

struct TEntJwwLineTypeExNo {
  std::int32_t alLType = 0;                  // dash pattern, one bit per dot
  std::int32_t anTokushuSenUintDot = 0;      // dots per pattern unit
  std::int32_t anTokushuSenPich = 0;         // pattern pitch on screen
  std::int32_t anPrtTokushuSenPich = 0;      // pattern pitch in print
  Text astrUDLTypeName;                      // name of a user-defined line type
  std::int32_t anUDLTypeSegment = 0;         // segments: 2, 4, 6 or 8
  std::array<double, 11> aadUDLTypePitch{};  // numbered 1..10; index 0 is unused
};

struct TEntJwwMojiType {
  double adMojiX = 0;          // character width
  double adMojiY = 0;          // character height
  double adMojiD = 0;          // character spacing
  std::int32_t anMojiCol = 0;  // colour number
};

// ======================================================================
// Attributes, entities, block definitions and the block tree
// ======================================================================

// The fixed parts below are packed so that their bytes are the file's bytes (files of
// version 351 and later; older files lack nPenWidth, see ReadEntityFixed).
#pragma pack(push, 1)

struct TEntJwwAttr {
  std::uint32_t lGroup = 0;     // group number, carried
  std::uint8_t nPenStyle = 0;   // line type; 100 on a point marks its code/angle/scale tail
  std::uint16_t nPenColor = 0;  // colour; 10 on a solid marks its own colour value
  std::uint16_t nPenWidth = 0;
  std::uint16_t nLayer = 0;   // layer within its group, 0..15
  std::uint16_t nGLayer = 0;  // layer group, 0..15
  std::uint16_t sFlg = 0;     // flags, carried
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
  double dHankei = 0;               // radius
  double radKaishiKaku = 0;         // start angle, radians
  double radEnkoKaku = 0;           // swept angle, radians
  double radKatamukiKaku = 0;       // tilt angle, radians
  double dHenpeiRitsu = 0;          // flattening ratio; 1 for a circle
  std::uint32_t bZenEnFlg = 0;      // set for a full circle
};
static_assert(sizeof(TEntJwwEnko) == 75);

struct TEntJwwTen {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;  // position
  std::uint32_t bKariten = 0;       // set for a temporary point
  // Tail, stored only when att.nPenStyle is 100.
  std::uint32_t nCode = 0;   // point code
  double radKaitenKaku = 0;  // rotation angle, radians
  double dBairitsu = 0;      // scale
};
static_assert(sizeof(TEntJwwTen) == 55);

// The fixed part of a text; the two strings follow it in the file.
struct TEntJwwMojiFixed {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  double end_x = 0, end_y = 0;
  std::uint32_t nMojiShu = 0;     // text type
  double dSizeX = 0, dSizeY = 0;  // character width, height
  double dKankaku = 0;            // character spacing
  double degKakudo = 0;           // angle, degrees
};
static_assert(sizeof(TEntJwwMojiFixed) == 83);

struct TEntJwwSolid {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;      // first corner
  double end_x = 0, end_y = 0;          // second corner
  double DPoint2_x = 0, DPoint2_y = 0;  // third corner
  double DPoint3_x = 0, DPoint3_y = 0;  // fourth corner
  std::uint32_t Color = 0;              // tail, stored only when att.nPenColor is 10
};
static_assert(sizeof(TEntJwwSolid) == 83);

struct TEntJwwBlock {
  TEntJwwAttr att;
  double DPKijunTen_x = 0, DPKijunTen_y = 0;  // insertion (reference) point
  double dBairitsuX = 0, dBairitsuY = 0;      // scale in x, y
  double radKaitenKaku = 0;                   // rotation angle, radians
  std::uint32_t nNumber = 0;                  // number of the definition inserted
};
static_assert(sizeof(TEntJwwBlock) == 59);

// The fixed part of a block definition; name and nested entities follow it.
struct TEntJwwBlockDefFixed {
  TEntJwwAttr att;
  std::uint32_t nNumber = 0;   // the number inserts give
  std::uint32_t bRefferd = 0;  // referenced flag as stored, carried
  std::uint32_t dtime = 0;     // time stamp, carried
};
static_assert(sizeof(TEntJwwBlockDefFixed) == 27);

#pragma pack(pop)

struct TEntJwwMoji : TEntJwwMojiFixed {
  Text strFontName;
  Text str;  // the text itself
};

// A dimension is made of whole records, each with its own attribute.
struct TEntJwwSunpo {
  TEntJwwAttr att;
  TEntJwwLine Sen;                // dimension line
  TEntJwwMoji Moji;               // dimension text
  std::uint16_t bSxfMode = 0;     // SXF mode flag
  TEntJwwLine Ho1, Ho2;           // auxiliary lines
  TEntJwwTen Te1, Te2, Kt1, Kt2;  // first to fourth point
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
  std::int32_t N = 0;          // nested entities the file announced
  std::vector<TEntJwwNo> mNo;  // nested order list, N entries
  std::int32_t mLineN = 0, mEnkoN = 0, mTenN = 0, mMojiN = 0, mSunpoN = 0, mSolidN = 0, mBlockN = 0;  // nested counts
  std::vector<TEntJwwLine> mLine;
  std::vector<TEntJwwEnko> mEnko;
  std::vector<TEntJwwTen> mTen;
  std::vector<TEntJwwMoji> mMoji;
  std::vector<TEntJwwSunpo> mSunpo;
  std::vector<TEntJwwSolid> mSolid;
  std::vector<TEntJwwBlock> mBlock;
  bool ref_flag = false;     // used by the drawing (MakeBlockTree)
  std::int32_t ref_no = -1;  // number in the written file, or -1
};

struct TEntJwwBlockTree {
  TEntJwwAttr att;           // the insert's own; nested: the containing definition's
  std::int32_t level = 0;    // 0 in the drawing, parent's + 1 inside a definition
  std::int32_t parent = -1;  // parent node, -1 at level 0
  std::uint32_t no = 0;      // the insert's nNumber
  std::int32_t defno = -1;   // index of that definition, -1 for none
  Text name;                 // that definition's strName, empty for none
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
  Text Fname;              // file name as stored, e.g. "a.bmp.gz"
  std::int32_t Fsize = 0;  // data bytes stored
  bool exf = false;        // save mark: referenced by a text and present in the work folder
};

}  // namespace veltrano
