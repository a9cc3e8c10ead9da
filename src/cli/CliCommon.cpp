#include "cli/CliCommon.h"

#include <memory>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "settings/AppPaths.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano::cli {

std::string U8(std::u16string_view text) { return ToUtf8(text); }

std::string Quoted(std::u16string_view text) {
  std::string quoted = "\"";
  quoted += ToUtf8(text);
  quoted += '"';
  return quoted;
}

Text ArgPath(const std::string& arg) {
  if (arg.empty()) throw TCliError("an empty path was given");
  const Text path = FromUtf8(arg);
  if (ToUtf8(path) != arg) throw TCliError("the path '" + ToUtf8(path) + "' is not valid UTF-8; rename it first");
  return path;
}

void RequireFile(const Text& path, const std::string& what) {
  if (IsFolder(path)) throw TCliError(what + " '" + U8(path) + "' is a folder, not a file");
  if (!IsFile(path)) throw TCliError(what + " '" + U8(path) + "' does not exist");
}

Text DefaultSettingsPath() { return SettingsPath(); }

void LoadSettingsOrThrow(const Text& path, bool mustExist, TWindowState& window, TConvertSettings& settings) {
  if (path.empty()) throw TCliError("no settings file could be located; give one with -s");
  if (IsFolder(path)) throw TCliError("settings file '" + U8(path) + "' is a folder");
  if (mustExist && !IsFile(path)) throw TCliError("settings file '" + U8(path) + "' does not exist");
  if (LoadSettingsFile(path, window, settings) == TSettingsLoad::ReadFailed)
    throw TCliError("settings file '" + U8(path) + "' could not be read completely");
}

TDrawingKind ProbeDrawing(const Text& path) {
  {
    TJwwData jww;
    if (jww.FileCheck(path)) return TDrawingKind::Jww;
  }
  TJwcData jwc;
  if (jwc.FileCheck(path)) return TDrawingKind::Jwc;
  return TDrawingKind::None;
}

bool HasDrawingExtension(const Text& path) {
  Text ext;
  try {
    ext = LowerExtOf(path);
  } catch (const std::exception&) {
    return false;
  }
  return ext == u".jww" || ext == u".jwc" || ext == u".jws" || ext == u".jwk" || ext == u".bak" || ext == u".jw$";
}

namespace {

std::string ErrorSuffix(const std::string& message, const std::string& detail) {
  if (message.empty()) return {};
  return " (" + message + (detail.empty() ? "" : ", " + detail) + ")";
}

}  // namespace

TConvertSettings ReadDrawingNames(const Text& path, int exitCode) {
  RequireFile(path, "drawing");
  TConvertSettings names;
  switch (ProbeDrawing(path)) {
    case TDrawingKind::Jww: {
      auto jww = std::make_unique<TJwwData>();
      jww->BindImageExp = false;
      jww->BindImageExr = false;
      // The names live in the header section; nothing else of the drawing is needed.
      if (!jww->FileHeaderIn(path) || jww->EntLgrp.size() < 16 || jww->EntLay.size() < 256)
        throw TCliError("drawing '" + U8(path) + "' could not be read" + ErrorSuffix(jww->LastError(), jww->LastErrorDetail()),
                        exitCode);
      for (int g = 0; g < kGroupCount; ++g) names.GroupNames[g] = jww->EntLgrp[g].aStrGLayName;
      for (int i = 0; i < kLayerCount; ++i) names.LayerNames[i] = jww->EntLay[i].aStrLayName;
      return names;
    }
    case TDrawingKind::Jwc: {
      auto jwc = std::make_unique<TJwcData>();
      // The names of a JWC drawing come last in the file: it is read whole.
      if (!jwc->FileIn(path) || jwc->EntLgrp.size() < 16 || jwc->EntLay.size() < 256)
        throw TCliError("drawing '" + U8(path) + "' could not be read" + ErrorSuffix(jwc->LastError(), jwc->LastErrorDetail()),
                        exitCode);
      for (int g = 0; g < kGroupCount; ++g) names.GroupNames[g] = jwc->EntLgrp[g].name;
      for (int i = 0; i < kLayerCount; ++i) names.LayerNames[i] = jwc->EntLay[i].name;
      return names;
    }
    case TDrawingKind::None:
      break;
  }
  throw TCliError("'" + U8(path) + "' is not a Jw_cad drawing (JWW of version 2.20 to 7.00, or JWC)", exitCode);
}

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int DisplayWidth(std::u16string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // second half of a pair: counted with the first
    if (c < 0x20) continue;
    width += IsHalfWidthChar(c) ? 1 : 2;
  }
  return width;
}

}  // namespace veltrano::cli
