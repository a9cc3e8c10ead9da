/*
 * Identifies Jw_cad files through the document classes' own checks, and moves layer-group and
 * layer names between loaded drawings and settings objects. Both ApplyNames overloads pass their
 * tables name by name to SetName, which cuts the name, works out what code page 932 makes of it,
 * and notes warnings and changes before storing it. The drawing must be loaded beforehand, and
 * only the document in memory changes; saving it is left to the caller.
 */
#include "app/DrawingNames.h"

#include "figures/JwkUnit.h"
#include "figures/JwsUnit.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwFormat.h"
#include "jww/JwwUnit.h"
#include "util/Cp932.h"
#include "util/FileUtils.h"

namespace veltrano {

TJwFileKind JwKindOfExtension(const Text& lowerExt) {
  if (lowerExt == u".jww" || lowerExt == u".bak" || lowerExt == u".jw$") return TJwFileKind::Jww;
  // Text compares character by character, so ".bk10" falls inside this range while ".bk95" sorts
  // after ".bk9" and ends up as None.
  if (lowerExt >= u".bk1" && lowerExt <= u".bk9") return TJwFileKind::Jww;
  if (lowerExt == u".jws") return TJwFileKind::Jws;
  if (lowerExt == u".jwc") return TJwFileKind::Jwc;
  if (lowerExt == u".jwk") return TJwFileKind::Jwk;
  return TJwFileKind::None;
}

TJwDocuments::TJwDocuments()
    : JWW(std::make_unique<TJwwData>()),
      JWS(std::make_unique<TJwsData>()),
      JWC(std::make_unique<TJwcData>()),
      JWK(std::make_unique<TJwkData>()) {
  JWW->BindImageExp = false;
  JWW->BindImageExr = false;
  JWS->BindImageExp = false;
  JWS->BindImageExr = false;
}

// Defined here because the header only forward-declares the four classes, and unique_ptr needs the
// complete types to delete them.
TJwDocuments::~TJwDocuments() = default;

TJwFileKind IdentifyJwFile(TJwDocuments& docs, const Text& path, TIdentifyBy by) {
  if (by == TIdentifyBy::Content) {
    // Content mode returns before the extension is looked at, so a drawing under any name can be
    // recognised; JWW is tried first.
    if (docs.JWW->FileCheck(path)) return TJwFileKind::Jww;
    if (docs.JWC->FileCheck(path)) return TJwFileKind::Jwc;
    return TJwFileKind::None;
  }
  Text ext;
  try {
    ext = LowerExtOf(path);
  } catch (const std::exception&) {
    // A path whose extension cannot be taken counts as no drawing, so one odd name does not throw
    // out of the caller's loop.
    return TJwFileKind::None;
  }
  const TJwFileKind kind = JwKindOfExtension(ext);
  bool confirmed = false;
  switch (kind) {
    case TJwFileKind::Jww: confirmed = docs.JWW->FileCheck(path); break;
    case TJwFileKind::Jws: confirmed = docs.JWS->FileCheck(path); break;
    case TJwFileKind::Jwc: confirmed = docs.JWC->FileCheck(path); break;
    case TJwFileKind::Jwk: confirmed = docs.JWK->FileCheck(path); break;
    case TJwFileKind::None: break;
  }
  // A ".bak" file that the JWW check rejects comes back as None, not Jww.
  return confirmed ? kind : TJwFileKind::None;
}

TJwFileKind IdentifyJwFile(const Text& path, TIdentifyBy by) {
  // Four documents are built for this one call; for many files, keep one TJwDocuments and use the
  // other overload.
  TJwDocuments docs;
  return IdentifyJwFile(docs, path, by);
}

Text HeldInCodePage932(const Text& text) {
  return Cp932Fit(text) == TCp932Fit::Exact ? text : AnsiBytesToText(TextToAnsiBytes(text));
}

// With a limit of 8, four characters pass at once; five are measured, since they take 5 units when
// half-width but 10 when full-width.
Text WrittenName(const Text& configured, int limit) {
  // No character is wider than two half-width units: a short name fits without measuring.
  if (limit <= 0 || configured.size() * 2 <= static_cast<std::size_t>(limit)) return configured;
  return CutToHalfWidth(configured, 0, limit).text;
}

namespace {

Text ConfiguredName(const std::vector<Text>& names, int index) {
  // A name missing from the settings reads as empty, so applying it clears the drawing's name
  // instead of keeping it.
  return index < static_cast<int>(names.size()) ? names[index] : Text();
}

// Puts the configured name into a drawing's name field (cut to `limit` half-width units
// when there is one), records the change as the drawing will hold it and warns when the name
// is cut, loses characters or takes look-alikes.
void SetName(TNamesApplied& out, TNameKind kind, int index, Text& field, const Text& configured, int limit,
             bool unicodeOut) {
  Text written = WrittenName(configured, limit);
  if (written != configured) out.Warnings.push_back({TNameWarningKind::Cut, kind, index, configured, written});
  // The cut text is what gets checked: a character already cut off raises no code-page warning,
  // though one name can raise both kinds.
  const TCp932Fit fit = unicodeOut ? TCp932Fit::Exact : Cp932Fit(written);
  if (fit != TCp932Fit::Exact) {
    const auto warning = fit == TCp932Fit::Loss ? TNameWarningKind::CodePageLoss : TNameWarningKind::CodePageLookAlike;
    out.Warnings.push_back({warning, kind, index, configured, written});
  }
  Text held = fit == TCp932Fit::Exact ? written : AnsiBytesToText(TextToAnsiBytes(written));
  // Comparing the held form keeps a repeat run quiet: a field already holding "～" shows no change
  // when "〜" is configured for code page 932. The old text must be recorded before the field is
  // overwritten.
  if (held != field) out.Changes.push_back({kind, index, field, held});
  field = std::move(held);
}

}  // namespace

TConvertSettings NamesOfDrawing(const TJwwData& jww) {
  TConvertSettings names;
  for (int g = 0; g < kGroupCount && g < static_cast<int>(jww.EntLgrp.size()); ++g)
    names.GroupNames[g] = jww.EntLgrp[g].aStrGLayName;
  for (int i = 0; i < kLayerCount && i < static_cast<int>(jww.EntLay.size()); ++i)
    names.LayerNames[i] = jww.EntLay[i].aStrLayName;
  names.UseUnicode = jww.MojiEncode;
  return names;
}

TConvertSettings NamesOfDrawing(const TJwcData& jwc) {
  TConvertSettings names;
  for (int g = 0; g < kGroupCount && g < static_cast<int>(jwc.EntLgrp.size()); ++g)
    names.GroupNames[g] = jwc.EntLgrp[g].name;
  for (int i = 0; i < kLayerCount && i < static_cast<int>(jwc.EntLay.size()); ++i)
    names.LayerNames[i] = jwc.EntLay[i].name;
  return names;
}

TNamesApplied ApplyNames(TJwwData& jww, const TConvertSettings& settings, bool unicodeOut) {
  TNamesApplied out;
  for (int g = 0; g < kGroupCount && g < static_cast<int>(jww.EntLgrp.size()); ++g)
    SetName(out, TNameKind::Group, g, jww.EntLgrp[g].aStrGLayName, ConfiguredName(settings.GroupNames, g),
            kJwwNameLimit, unicodeOut);
  for (int i = 0; i < kLayerCount && i < static_cast<int>(jww.EntLay.size()); ++i)
    SetName(out, TNameKind::Layer, i, jww.EntLay[i].aStrLayName, ConfiguredName(settings.LayerNames, i),
            kJwwNameLimit, unicodeOut);
  // The extended tables exist from version 4.20; an older drawing has nowhere to keep these names.
  const bool hasSxf = jww.Enthd.jwVer >= jwwformat::kFirstSxfVersion && jww.EntColS.size() >= jwwformat::kColorExCount &&
                      jww.EntLtpS.size() >= jwwformat::kLineTypeExCount;
  // hasSxf requires both tables at full size, so the loops below index them without further
  // checks.
  if (settings.SxfColorNamesOn != 0 && hasSxf) {
    // The table index is also the number in the name: index 17 with the prefix "C" gives "C17".
    // Limit 0 means these names are not cut.
    for (int n = jwwformat::kFirstUserColor; n < static_cast<int>(jwwformat::kColorExCount); ++n)
      SetName(out, TNameKind::SxfColor, n, jww.EntColS[n].astrUDColorName, settings.SxfColorNamePrefix + IntToText(n),
              0, unicodeOut);
  }
  if (settings.SxfLineTypeNamesOn != 0 && hasSxf) {
    for (int n = jwwformat::kFirstUserLineType; n < static_cast<int>(jwwformat::kLineTypeExCount); ++n)
      if (!jww.WritesGenericLineTypeName(n))  // the file keeps "LType_n" for it: no change to report
        SetName(out, TNameKind::SxfLineType, n, jww.EntLtpS[n].astrUDLTypeName,
                settings.SxfLineTypeNamePrefix + IntToText(n), 0, unicodeOut);
  }
  return out;
}

// JWC limits are tight: a layer name of five full-width characters needs 10 units against 8, so it
// is cut and warned of.
TNamesApplied ApplyNames(TJwcData& jwc, const TConvertSettings& settings) {
  TNamesApplied out;
  for (int g = 0; g < kGroupCount && g < static_cast<int>(jwc.EntLgrp.size()); ++g)
    SetName(out, TNameKind::Group, g, jwc.EntLgrp[g].name, ConfiguredName(settings.GroupNames, g), kJwcGroupNameLimit,
            false);
  for (int i = 0; i < kLayerCount && i < static_cast<int>(jwc.EntLay.size()); ++i)
    SetName(out, TNameKind::Layer, i, jwc.EntLay[i].name, ConfiguredName(settings.LayerNames, i), kJwcLayerNameLimit,
            false);
  return out;
}

}  // namespace veltrano
