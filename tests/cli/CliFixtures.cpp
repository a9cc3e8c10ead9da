/*
 * Builds the input files for the command-line tests and reads back what the commands wrote. JWC
 * drawings pass through TJwcData in both directions, while names files and the JWS and JWK headers
 * are put together from plain bytes.
 */
#include "CliFixtures.h"

#include <gtest/gtest.h>

#include <memory>

#include "jwc/JwcUnit.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::clitest {

// EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
// constructor.
TCliPlace::TCliPlace() {
  EXPECT_TRUE(WriteSettingsFile(FromUtf8(settings), TWindowState{}, TConvertSettings{}));
  EXPECT_TRUE(MakeFolder(FromUtf8(out)));
}

void WriteJwc(const Text& path, const Text& memo) {
  auto jwc = std::make_unique<TJwcData>();
  jwc->Enthd.jwID = u"jw_cad(c)data.......01f";
  jwc->Enthd.comment1 = memo;
  jwc->Enthd.scaleF = true;
  jwc->Enthd.dataUnit = TJwcData::PaperLength(jwc->Enthd.psize, jwc->Enthd.drawWidth) /
                        static_cast<float>(jwc->Enthd.drawWidth);
  // The tables get their full size before entries are set by index below.
  jwc->EntVten.resize(kJwcVtenCount);
  jwc->EntMjtp.resize(kJwcMojiTypeCount);
  jwc->EntLgrp.resize(kJwcGroupCount);
  jwc->EntLay.resize(kJwcLayerCount);
  for (auto& g : jwc->EntLgrp) g.scale = 100.0f;
  jwc->EntLgrp[0].name = u"1F";
  jwc->EntLay[1].name = u"walls";
  for (int i = 0; i < 4; ++i)
    jwc->EntLine.push_back({.x1 = 10.0f * i, .y1 = 0, .x2 = 10.0f * i + 5, .y2 = 20, .typ = 1, .col = 2, .lay = 1});
  jwc->EntArc.push_back({.x = 40, .y = 10, .r = 15, .h = 1.0f, .et = 1.5f, .typ = 1, .col = 3});
  jwc->EntMoji.push_back({.x1 = 20, .y1 = 40, .x2 = 60, .y2 = 40, .no = 1, .s = u"平面図"});
  jwc->EntTen.push_back({.x = 5, .y = 5, .col = 1});
  // The counts are kept apart from the vectors and must match the entries pushed above; ReadJwc
  // reports these counts, not the vector sizes.
  jwc->lineN = 4;
  jwc->arcN = 1;
  jwc->mojiN = 1;
  jwc->tenN = 1;
  ASSERT_TRUE(jwc->FileOut(path)) << jwc->LastError();
}

// On failure names is left as it was, since it is reset only after the read succeeded.
bool ReadJwc(const Text& path, TJwcNames& names) {
  auto jwc = std::make_unique<TJwcData>();
  if (!jwc->FileCheck(path) || !jwc->FileIn(path)) return false;
  names = {};
  for (const auto& g : jwc->EntLgrp) names.Groups.push_back(g.name);
  for (const auto& l : jwc->EntLay) names.Layers.push_back(l.name);
  names.Lines = jwc->lineN;
  names.Arcs = jwc->arcN;
  names.Texts = jwc->mojiN;
  names.Points = jwc->tenN;
  return true;
}

void WriteCsv(const std::string& nativePath, const std::vector<std::string>& rows) {
  std::string text = "group,layer,name\r\n";
  for (const auto& r : rows) text += r + "\r\n";
  veltrano::testkit::WriteFileBytes(nativePath, TBytes(text.begin(), text.end()));
}

TBytes JwsBytes(std::int32_t version, std::size_t size) {
  TBytes bytes(size, 0);
  const std::string id = "JwsData";
  std::copy(id.begin(), id.end(), bytes.begin());
  // Lowest byte first: version 600 (0x258) puts 0x58 at 200 and 0x02 at 201. A size under 204 cuts
  // the version short.
  for (int i = 0; i < 4 && 200 + i < static_cast<int>(size); ++i)
    bytes[200 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(version) >> (8 * i));
  return bytes;
}

// Nothing limits the lengths: comment1 has 32 bytes before comment2 begins at 72, and items must
// fit in the last 200.
TBytes JwkBytes(const std::string& comment1, const std::string& comment2, const std::string& items) {
  TBytes bytes(400, 0);
  auto put = [&](std::size_t at, const std::string& s) { std::copy(s.begin(), s.end(), bytes.begin() + at); };
  put(0, "jw_cad(c)sym........");
  put(40, comment1);
  put(72, comment2);
  put(200, items);
  return bytes;
}

TConvertSettings ReadSettingsNames(const Text& path) {
  TWindowState window;
  TConvertSettings settings;
  LoadSettingsFile(path, window, settings);
  return settings;
}

std::string Nl() { return platform::IsWindows() ? "\r\n" : "\n"; }

}  // namespace veltrano::clitest
