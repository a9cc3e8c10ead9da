// veltrano-cli info: what a drawing holds: version, memo, names and entity counts.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/CliCommon.h"
#include "figures/JwkUnit.h"
#include "figures/JwsUnit.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

namespace veltrano::cli {
namespace {

using TJson = nlohmann::ordered_json;

struct TInfoArgs {
  bool Json = false;
  std::vector<std::string> Files;
};

std::string Hex(int n) { return std::string(1, "0123456789ABCDEF"[n & 15]); }

// The facts of one drawing, gathered the same way for both formats. A figure file (JWS,
// JWK) fills only what its header probe reads.
struct TDrawingInfo {
  std::string Format;   // "JWW", "JWC", "JWS" or "JWK"
  std::string Version;  // "700" or "DOS"
  bool Figure = false;
  bool HasMemo = true;  // a JWS header holds none
  Text Memo;
  std::vector<Text> Groups, Layers;
  std::vector<std::pair<int, Text>> SxfColors, SxfLineTypes;  // the named entries
  std::vector<std::pair<std::string, long long>> Entities;    // kind, count
  long long BlockDefs = -1, UsedBlockDefs = -1;               // -1: the format has none
  std::vector<Text> Images;
};

std::string LoadError(const std::string& message, const std::string& detail) {
  if (message.empty()) return "it could not be read";
  return "it could not be read (" + message + (detail.empty() ? "" : ", " + detail) + ")";
}

TDrawingInfo ReadJww(const Text& path) {
  auto jww = std::make_unique<TJwwData>();
  jww->BindImageExp = false;  // list the bound images without copying them out
  jww->BindImageExr = true;
  if (!jww->FileIn(path)) throw std::runtime_error(LoadError(jww->LastError(), jww->LastErrorDetail()));
  TDrawingInfo info;
  info.Format = "JWW";
  info.Version = std::to_string(jww->Enthd.jwVer);
  info.Memo = jww->Enthd.strMemo;
  for (const auto& g : jww->EntLgrp) info.Groups.push_back(g.aStrGLayName);
  for (const auto& l : jww->EntLay) info.Layers.push_back(l.aStrLayName);
  for (std::size_t n = 0; n < jww->EntColS.size(); ++n)
    if (!jww->EntColS[n].astrUDColorName.empty()) info.SxfColors.emplace_back(static_cast<int>(n), jww->EntColS[n].astrUDColorName);
  for (std::size_t n = 0; n < jww->EntLtpS.size(); ++n)
    if (!jww->EntLtpS[n].astrUDLTypeName.empty()) info.SxfLineTypes.emplace_back(static_cast<int>(n), jww->EntLtpS[n].astrUDLTypeName);
  info.Entities = {{"lines", jww->EntLineN},   {"arcs", jww->EntEnkoN},   {"points", jww->EntTenN},
                   {"texts", jww->EntMojiN},   {"dimensions", jww->EntSunpoN}, {"solids", jww->EntSolidN},
                   {"block inserts", jww->EntBlockN}};
  info.BlockDefs = jww->EntBlockDefN;
  info.UsedBlockDefs = jww->EntBlockNum;
  for (int i = 0; i < jww->BindImageN && i < static_cast<int>(jww->BindImage.size()); ++i)
    info.Images.push_back(jww->BindImage[i].Fname);
  return info;
}

TDrawingInfo ReadJwc(const Text& path) {
  auto jwc = std::make_unique<TJwcData>();
  if (!jwc->FileIn(path)) throw std::runtime_error(LoadError(jwc->LastError(), jwc->LastErrorDetail()));
  TDrawingInfo info;
  info.Format = "JWC";
  info.Version = "DOS";
  info.Memo = jwc->Enthd.comment1;
  if (!jwc->Enthd.comment2.empty()) info.Memo += u"\r\n" + jwc->Enthd.comment2;
  for (const auto& g : jwc->EntLgrp) info.Groups.push_back(g.name);
  for (const auto& l : jwc->EntLay) info.Layers.push_back(l.name);
  info.Entities = {{"lines", jwc->lineN}, {"arcs", jwc->arcN}, {"points", jwc->tenN}, {"texts", jwc->mojiN}};
  return info;
}

TDrawingInfo ReadJws(const Text& path) {
  auto jws = std::make_unique<TJwsData>();
  if (!jws->FileHeaderIn(path)) throw std::runtime_error(LoadError(jws->LastError(), {}));
  TDrawingInfo info;
  info.Format = "JWS";
  info.Version = std::to_string(jws->Enthd.jwVer);
  info.Figure = true;
  info.HasMemo = false;
  return info;
}

TDrawingInfo ReadJwk(const Text& path) {
  auto jwk = std::make_unique<TJwkData>();
  if (!jwk->FileHeaderIn(path)) throw std::runtime_error(LoadError(jwk->LastError(), {}));
  TDrawingInfo info;
  info.Format = "JWK";
  info.Version = "DOS";
  info.Figure = true;
  info.Memo = jwk->Enthd.comment1;
  if (!jwk->Enthd.comment2.empty()) info.Memo += u"\r\n" + jwk->Enthd.comment2;
  // The header states the counts; the figure itself is not read.
  info.Entities = {{"lines", jwk->Enthd.lineCount}, {"arcs", jwk->Enthd.arcCount},
                   {"points", jwk->Enthd.tenCount}, {"texts", jwk->Enthd.mojiCount}};
  return info;
}

// A file that is neither drawing may still be a figure file, which only its header tells.
TDrawingInfo ReadFigure(const Text& path) {
  {
    TJwsData jws;
    if (jws.FileCheck(path)) return ReadJws(path);
  }
  TJwkData jwk;
  if (jwk.FileCheck(path)) return ReadJwk(path);
  throw std::runtime_error("not a Jw_cad drawing or figure file (JWW of version 2.20 to 7.00, JWC, JWS or JWK)");
}

TJson EntitiesJson(const TDrawingInfo& info) {
  TJson entities;
  long long total = 0;
  for (const auto& [kind, count] : info.Entities) {
    entities[kind] = count;
    total += count;
  }
  entities["total"] = total;
  return entities;
}

TJson ToJson(const Text& path, const TDrawingInfo& info) {
  TJson out;
  out["file"] = U8(path);
  out["kind"] = info.Figure ? "figure" : "drawing";
  out["format"] = info.Format;
  out["version"] = info.Version;
  if (info.HasMemo) out["memo"] = U8(info.Memo);
  if (info.Figure) {
    if (!info.Entities.empty()) out["entities"] = EntitiesJson(info);
    return out;
  }
  TJson groups = TJson::array();
  for (std::size_t g = 0; g < info.Groups.size(); ++g) {
    TJson layers = TJson::array();
    for (std::size_t l = 0; l < 16 && g * 16 + l < info.Layers.size(); ++l) layers.push_back(U8(info.Layers[g * 16 + l]));
    groups.push_back({{"group", Hex(static_cast<int>(g))}, {"name", U8(info.Groups[g])}, {"layers", layers}});
  }
  out["groups"] = groups;
  if (info.Format == "JWW") {
    TJson colors = TJson::object(), lineTypes = TJson::object();
    for (const auto& [n, name] : info.SxfColors) colors[std::to_string(n)] = U8(name);
    for (const auto& [n, name] : info.SxfLineTypes) lineTypes[std::to_string(n)] = U8(name);
    out["sxfColorNames"] = colors;
    out["sxfLineTypeNames"] = lineTypes;
  }
  out["entities"] = EntitiesJson(info);
  if (info.BlockDefs >= 0) {
    out["blockDefinitions"] = info.BlockDefs;
    out["usedBlockDefinitions"] = info.UsedBlockDefs;
    TJson images = TJson::array();
    for (const Text& name : info.Images) images.push_back(U8(name));
    out["boundImages"] = images;
  }
  return out;
}

void PrintText(const Text& path, const TDrawingInfo& info) {
  std::cout << U8(path) << ": " << info.Format << (info.Figure ? " figure file" : " drawing") << ", version "
            << info.Version << "\n";
  if (info.HasMemo) {
    Text memo = info.Memo;
    for (std::size_t p = 0; (p = memo.find(u"\r\n", p)) != Text::npos;) memo.replace(p, 2, u" / ");
    std::cout << "  memo: " << Quoted(memo) << "\n";
  }
  if (info.Entities.empty()) return;
  long long total = 0;
  std::string parts;
  for (const auto& [kind, count] : info.Entities) {
    total += count;
    parts += (parts.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  }
  std::cout << "  entities: " << total << " (" << parts << ")\n";
  if (info.Figure) return;  // its header holds no names
  if (info.BlockDefs >= 0) {
    std::cout << "  block definitions: " << info.BlockDefs << " (" << info.UsedBlockDefs << " used)\n";
    std::cout << "  bound images: " << info.Images.size();
    for (std::size_t i = 0; i < info.Images.size(); ++i) std::cout << (i ? ", " : " (") << U8(info.Images[i]);
    std::cout << (info.Images.empty() ? "" : ")") << "\n";
  }
  std::cout << "  layer groups and layers:\n";
  for (std::size_t g = 0; g < info.Groups.size(); ++g) {
    std::cout << "    group " << Hex(static_cast<int>(g)) << ": " << Quoted(info.Groups[g]) << "\n";
    for (std::size_t l = 0; l < 16 && g * 16 + l < info.Layers.size(); ++l)
      std::cout << "      layer " << Hex(static_cast<int>(g)) << "-" << Hex(static_cast<int>(l)) << ": "
                << Quoted(info.Layers[g * 16 + l]) << "\n";
  }
  if (info.Format == "JWW") {
    std::cout << "  SXF colour names: " << (info.SxfColors.empty() ? "none" : "") << "\n";
    for (const auto& [n, name] : info.SxfColors) std::cout << "    " << n << ": " << Quoted(name) << "\n";
    std::cout << "  SXF line-type names: " << (info.SxfLineTypes.empty() ? "none" : "") << "\n";
    for (const auto& [n, name] : info.SxfLineTypes) std::cout << "    " << n << ": " << Quoted(name) << "\n";
  }
}

int RunInfo(const TInfoArgs& args) {
  std::vector<Text> paths;
  for (const std::string& arg : args.Files) paths.push_back(ArgPath(arg));
  int status = kExitOk;
  TJson all = TJson::array();
  for (const Text& path : paths) {
    try {
      if (IsFolder(path)) throw std::runtime_error("it is a folder");
      if (!IsFile(path)) throw std::runtime_error("no such file");
      TDrawingInfo info;
      switch (ProbeDrawing(path)) {
        case TDrawingKind::Jww:
          info = ReadJww(path);
          break;
        case TDrawingKind::Jwc:
          info = ReadJwc(path);
          break;
        case TDrawingKind::None:
          info = ReadFigure(path);
          break;
      }
      if (args.Json)
        all.push_back(ToJson(path, info));
      else
        PrintText(path, info);
    } catch (const std::exception& e) {
      std::cerr << "veltrano-cli: " << U8(path) << ": " << e.what() << "\n";
      status = kExitSomeFailed;
    }
  }
  if (args.Json) std::cout << all.dump(2) << "\n";
  return status;
}

}  // namespace

void AddInfoCommand(CLI::App& app, TCommandRun& run) {
  auto args = std::make_shared<TInfoArgs>();
  CLI::App* cmd = app.add_subcommand("info", "Show the version, memo, names and contents of drawings and figure files");
  cmd->footer(
      "Show what each drawing holds: format and version, memo, the 16 layer-group names and 256 layer\n"
      "names, the named SXF user colours and line types (JWW), how many entities of each kind, and the\n"
      "block definitions (JWW). For a figure file (JWS, JWK), what its header holds: version, and for\n"
      "JWK the memo and counts. Other files are reported on stderr (exit status 1).");
  cmd->add_flag("--json", args->Json, "Print a JSON array with one object per file");
  cmd->add_option("FILE", args->Files, "JWW or JWC drawings, JWS or JWK figure files")->required()->type_name("");
  cmd->callback([&run, args] { run = [args] { return RunInfo(*args); }; });
}

}  // namespace veltrano::cli
