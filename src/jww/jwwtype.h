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

// Placeholders until the entity records land.
struct TEntJwwAttr {};
struct TEntJwwNo {};
struct TEntJwwLine {};
struct TEntJwwEnko {};
struct TEntJwwTen {};
struct TEntJwwMoji {};
struct TEntJwwSunpo {};
struct TEntJwwSolid {};
struct TEntJwwBlock {};
struct TEntJwwBlockDef {};
struct TEntJwwBlockTree {};

// ======================================================================
// Bound images
// ======================================================================

struct TBindImageType {
  Text Fname;
  std::int32_t Fsize = 0;
  bool exf = false;  // save mark: referenced by a text and present in the work folder
};

}  // namespace veltrano
