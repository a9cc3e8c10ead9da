// veltrano-cli info: what a drawing holds: version, memo, names and entity counts.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/BatchConvert.h"
#include "cli/CliCommon.h"
#include "figures/JwkUnit.h"
#include "figures/JwsUnit.h"
#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "picture/DrawingPicture.h"
#include "util/FileUtils.h"

namespace veltrano::cli {
namespace {

using TJson = nlohmann::ordered_json;

// Reports what drawings and figure files hold, as text or as one JSON array. AddInfoCommand binds
// the options to a shared argument struct and stores a closure in run; that closure calls RunInfo,
// which gathers the paths, probes each file and picks its reader. The readers fill the same
// TDrawingInfo or throw a runtime_error, so ToJson and PrintText work from that struct and not
// from the file formats. Fields a reader leaves at their defaults, such as empty vectors or a
// BlockDefs of -1, tell the printers what to leave out.
struct TInfoArgs {
  bool Json = false;
  bool Layers = false;
  TFileArgs Files;
};

// The mask keeps the index within 0 to 15, so group 10 takes kHexDigits[10] and a value of 16
// would wrap round to index 0.
std::string Hex(int n) { return std::string(1, kHexDigits[n & 15]); }

// One row of the entity tally. The order of the rows in the vector is the order in the report, and
// in the JSON too, as ordered_json keeps insertion order.
struct TEntityCount {
  std::string Key;  // the JSON name, "lines"
  TCliTextId Label;    // the word in the report
  long long Count = 0;
};

// The facts of one drawing, gathered the same way for both formats. A figure file (JWS,
// JWK) fills only what its header probe reads.
struct TDrawingInfo {
  std::string Format;   // "JWW", "JWC", "JWS" or "JWK"
  std::string Version;  // "700" or "DOS"
  // Set for JWS and JWK. Both outputs stop after the memo and counts when it is true, so names,
  // blocks and images are not consulted.
  bool Figure = false;
  bool HasMemo = true;  // a JWS header holds none
  Text Memo;
  // Layers is one flat list: layer l of group g sits at g * 16 + l, so layer 3 of group 2 is entry
  // 35.
  std::vector<Text> Groups, Layers;
  // The number in a pair is the index in the drawing's own table. It has to be stored because
  // unnamed entries are skipped, which makes the position here meaningless.
  std::vector<std::pair<int, Text>> SxfColors, SxfLineTypes;  // the named entries
  std::vector<TEntityCount> Entities;
  // The printers test just BlockDefs >= 0, and that test also decides whether the bound images are
  // shown. A reader that sets BlockDefs must therefore set UsedBlockDefs as well; a count of 0 is
  // still printed.
  long long BlockDefs = -1, UsedBlockDefs = -1;               // -1: the format has none
  std::vector<Text> Images;
  // In the same flat order as Layers. The printers compare the size with exactly 256 before they
  // index it.
  std::vector<long long> LayerCounts;  // 256 with --layers, else empty
  std::vector<std::int32_t> GroupStates, LayerStates;  // 16 and 256 with --layers for JWW, else empty
};

// The text becomes the what() of the exception. It leaves the path out because RunInfo puts the
// path in front when it reports the failure.
std::string LoadError(const std::string& message, const std::string& detail) {
  return Say(TCliTextId::CliCouldNotRead) + ErrorSuffix(message, detail);
}

// Shared by the readers that have counts, so these four kinds have the same keys, labels and order
// in JWW, JWC and JWK. ReadJww appends its further kinds behind them.
std::vector<TEntityCount> FourCounts(long long lines, long long arcs, long long points, long long texts) {
  return {{"lines", TCliTextId::CliLines, lines},
          {"arcs", TCliTextId::CliArcs, arcs},
          {"points", TCliTextId::CliPoints, points},
          {"texts", TCliTextId::CliTexts, texts}};
}

TDrawingInfo ReadJww(const Text& path, bool layers) {
  auto jww = std::make_unique<TJwwData>();
  // Both flags are set ahead of FileIn, the call they steer.
  jww->BindImageExp = false;  // list the bound images without copying them out
  jww->BindImageExr = true;
  // The error texts are taken while jww is still alive; the exception holds its own copy of the
  // message once unwinding frees the data.
  if (!jww->FileIn(path)) throw std::runtime_error(LoadError(jww->LastError(), jww->LastErrorDetail()));
  TDrawingInfo info;
  info.Format = "JWW";
  info.Version = std::to_string(jww->Enthd.jwVer);
  info.Memo = jww->Enthd.strMemo;
  const TConvertSettings names = NamesOfDrawing(*jww);
  info.Groups = names.GroupNames;
  info.Layers = names.LayerNames;
  // If just entry 3 has a name, the result is the single pair (3, name). The line types below are
  // gathered the same way.
  for (std::size_t n = 0; n < jww->EntColS.size(); ++n)
    if (!jww->EntColS[n].astrUDColorName.empty()) info.SxfColors.emplace_back(static_cast<int>(n), jww->EntColS[n].astrUDColorName);
  for (std::size_t n = 0; n < jww->EntLtpS.size(); ++n)
    if (!jww->EntLtpS[n].astrUDLTypeName.empty()) info.SxfLineTypes.emplace_back(static_cast<int>(n), jww->EntLtpS[n].astrUDLTypeName);
  info.Entities = FourCounts(jww->EntLineN, jww->EntEnkoN, jww->EntTenN, jww->EntMojiN);
  info.Entities.push_back({"dimensions", TCliTextId::CliDimensions, jww->EntSunpoN});
  info.Entities.push_back({"solids", TCliTextId::CliSolids, jww->EntSolidN});
  // Inserts count toward the entity total. The block definitions below are kept apart and do not.
  info.Entities.push_back({"block inserts", TCliTextId::CliBlockInserts, jww->EntBlockN});
  info.BlockDefs = jww->EntBlockDefN;
  info.UsedBlockDefs = jww->EntBlockNum;
  // Bounded by the stated count and by the vector's real size, so a count larger than the vector
  // cannot index past its end.
  for (int i = 0; i < jww->BindImageN && i < static_cast<int>(jww->BindImage.size()); ++i)
    info.Images.push_back(jww->BindImage[i].Fname);
  // The picture is built just for --layers. Without it the three vectors stay empty, which is how
  // the printers know to leave counts and states out.
  if (layers) {
    const TDrawingPicture picture = BuildPicture(*jww);
    info.LayerCounts.assign(picture.LayerCounts.begin(), picture.LayerCounts.end());
    info.GroupStates.assign(picture.GroupStates.begin(), picture.GroupStates.end());
    info.LayerStates.assign(picture.LayerStates.begin(), picture.LayerStates.end());
  }
  return info;
}

TDrawingInfo ReadJwc(const Text& path, bool layers) {
  auto jwc = std::make_unique<TJwcData>();
  if (!jwc->FileIn(path)) throw std::runtime_error(LoadError(jwc->LastError(), jwc->LastErrorDetail()));
  TDrawingInfo info;
  info.Format = "JWC";
  info.Version = "DOS";
  info.Memo = jwc->Enthd.comment1;
  // Comments "A" and "B" give "A\r\nB", which JSON keeps and PrintText shows as "A / B". The test
  // avoids a trailing line break when the second comment is empty.
  if (!jwc->Enthd.comment2.empty()) info.Memo += u"\r\n" + jwc->Enthd.comment2;
  const TConvertSettings names = NamesOfDrawing(*jwc);
  info.Groups = names.GroupNames;
  info.Layers = names.LayerNames;
  info.Entities = FourCounts(jwc->lineN, jwc->arcN, jwc->tenN, jwc->mojiN);
  if (layers) {
    // Only the counts are taken over for JWC. The state vectors stay empty and BlockDefs stays -1,
    // so neither states nor blocks nor images appear in the output.
    const TDrawingPicture picture = BuildPicture(*jwc);
    info.LayerCounts.assign(picture.LayerCounts.begin(), picture.LayerCounts.end());
  }
  return info;
}

// Fills neither memo nor entities, so the text report is the heading line alone and the JSON
// object has no "memo" or "entities" key.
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

// Joins the two comments as ReadJwc does, and takes its counts from header fields instead of from
// entities read.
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
  info.Entities = FourCounts(jwk->Enthd.lineCount, jwk->Enthd.arcCount, jwk->Enthd.tenCount, jwk->Enthd.mojiCount);
  return info;
}

// A file that is neither drawing may still be a figure file, which only its header tells.
TDrawingInfo ReadFigure(const Text& path) {
  {
    // JWS is tried first, so a file that passed both checks would be shown as JWS. The inner block
    // destroys this object before the JWK check begins.
    TJwsData jws;
    if (jws.FileCheck(path)) return ReadJws(path);
  }
  TJwkData jwk;
  if (jwk.FileCheck(path)) return ReadJwk(path);
  // The catch in RunInfo turns this into a message for the one file, and the remaining files are
  // still handled.
  throw std::runtime_error(Say(TCliTextId::CliNotDrawingOrFigure));
}

// The total is the sum of the rows present, so 3 lines and 2 arcs with nothing else give a total
// of 5. It is added last and therefore stands last in the JSON. An empty tally would give a total
// of 0, which is why ToJson tests for that before calling this for a figure.
TJson EntitiesJson(const TDrawingInfo& info) {
  TJson entities;
  long long total = 0;
  for (const TEntityCount& e : info.Entities) {
    entities[e.Key] = e.Count;
    total += e.Count;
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
  // An empty memo is written as an empty string, while a format without one has no key at all, so
  // a consumer can tell the two apart.
  if (info.HasMemo) out["memo"] = U8(info.Memo);
  if (info.Figure) {
    if (!info.Entities.empty()) out["entities"] = EntitiesJson(info);
    return out;
  }
  TJson groups = TJson::array();
  for (std::size_t g = 0; g < info.Groups.size(); ++g) {
    TJson layers = TJson::array();
    // Stops at 16 layers or at the end of the list. A list of 20 names would give group 1 entries
    // 16 to 19, and group 2 an empty array.
    for (std::size_t l = 0; l < 16 && g * 16 + l < info.Layers.size(); ++l) layers.push_back(U8(info.Layers[g * 16 + l]));
    TJson group = {{"group", Hex(static_cast<int>(g))}, {"name", U8(info.Groups[g])}, {"layers", layers}};
    // LayerStates is indexed here without a size test of its own. That relies on ReadJww filling
    // both vectors together, 16 groups and 256 layers.
    if (info.GroupStates.size() == 16) {
      group["state"] = info.GroupStates[g];
      TJson states = TJson::array();
      for (std::size_t l = 0; l < 16; ++l) states.push_back(info.LayerStates[g * 16 + l]);
      group["layerStates"] = states;
    }
    // The group's count is the sum over its 16 layers; for group 1 these are entries 16 to 31.
    if (info.LayerCounts.size() == 256) {
      TJson counts = TJson::array();
      long long total = 0;
      for (std::size_t l = 0; l < 16; ++l) {
        counts.push_back(info.LayerCounts[g * 16 + l]);
        total += info.LayerCounts[g * 16 + l];
      }
      group["entityCount"] = total;
      group["layerEntityCounts"] = counts;
    }
    groups.push_back(group);
  }
  out["groups"] = groups;
  if (info.Format == "JWW") {
    // Created as objects so that a JWW drawing without named entries shows {} and not null. For
    // JWC the two keys are absent.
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
  const TLanguage language = CliLanguage();
  const auto labelled = [](const std::string& label, const std::string& value) {
    return Say(TCliTextId::CliLabelled, {label, value});
  };
  std::cout << Say(info.Figure ? TCliTextId::CliFigureHeading : TCliTextId::CliDrawingHeading,
                   {U8(path), info.Format, info.Version})
            << "\n";
  if (info.HasMemo) {
    Text memo = info.Memo;
    // Works on a copy, so info keeps the memo as read. The search resumes at the replaced spot,
    // and as the replacement holds no line break the loop moves on and ends.
    for (std::size_t p = 0; (p = memo.find(u"\r\n", p)) != Text::npos;) memo.replace(p, 2, u" / ");
    std::cout << Say(TCliTextId::CliMemo, {Quoted(memo)}) << "\n";
  }
  // A JWS figure has no counts, so its report ends here.
  if (info.Entities.empty()) return;
  long long total = 0;
  std::string parts;
  for (const TEntityCount& e : info.Entities) {
    total += e.Count;
    // The separator goes in front of each part but the first, so the list has none at its end.
    parts += (parts.empty() ? "" : Say(TCliTextId::CliListSeparator)) + Say(e.Label) + " " + std::to_string(e.Count);
  }
  std::cout << Say(TCliTextId::CliEntities, {std::to_string(total), parts}) << "\n";
  if (info.Figure) return;  // its header holds no names
  if (info.BlockDefs >= 0) {
    std::cout << Say(TCliTextId::CliBlockDefinitions, {std::to_string(info.BlockDefs), std::to_string(info.UsedBlockDefs)})
              << "\n";
    std::string images;
    for (const Text& name : info.Images) images += (images.empty() ? "" : Say(TCliTextId::CliListSeparator)) + U8(Escaped(name));
    // The number of images is shown even when it is 0; the names follow only when there is some
    // text to show.
    std::cout << Say(TCliTextId::CliBoundImages, {std::to_string(info.Images.size())})
              << (images.empty() ? "" : Say(TTextId::Detail, {images})) << "\n";
  }
  std::cout << Say(TCliTextId::CliGroupsAndLayers) << "\n";
  for (std::size_t g = 0; g < info.Groups.size(); ++g) {
    const int group = static_cast<int>(g);
    std::string groupCount;
    if (info.LayerCounts.size() == 256) {
      long long total = 0;
      for (std::size_t l = 0; l < 16; ++l) total += info.LayerCounts[g * 16 + l];
      groupCount = "  " + SayCount(TCliTextId::CliEntityCount, total);
    }
    // An index past the end gives an empty string. One output line can thus serve JWC, and JWW
    // without --layers, where the state vectors are empty.
    const auto state = [&](const std::vector<std::int32_t>& states, std::size_t i) {
      return i < states.size() ? "  " + U8(LayerStateText(states[i], language)) : std::string();
    };
    std::cout << "    " << labelled(U8(NameLabel(TNameKind::Group, group, language)), Quoted(info.Groups[g])) << groupCount
              << state(info.GroupStates, g) << "\n";
    for (std::size_t l = 0; l < 16 && g * 16 + l < info.Layers.size(); ++l) {
      // The label is made from the flat number 0 to 255, not from the position within the group.
      const int layer = static_cast<int>(g * 16 + l);
      std::cout << "      " << labelled(U8(NameLabel(TNameKind::Layer, layer, language)), Quoted(info.Layers[layer]))
                << (info.LayerCounts.size() == 256
                        ? "  " + SayCount(TCliTextId::CliEntityCount, info.LayerCounts[static_cast<std::size_t>(layer)])
                        : std::string())
                << state(info.LayerStates, static_cast<std::size_t>(layer)) << "\n";
    }
  }
  if (info.Format == "JWW") {
    std::cout << Say(TCliTextId::CliSxfColorNames) << (info.SxfColors.empty() ? Say(TCliTextId::CliNone) : "") << "\n";
    for (const auto& [n, name] : info.SxfColors) std::cout << "    " << labelled(std::to_string(n), Quoted(name)) << "\n";
    std::cout << Say(TCliTextId::CliSxfLineTypeNames) << (info.SxfLineTypes.empty() ? Say(TCliTextId::CliNone) : "") << "\n";
    for (const auto& [n, name] : info.SxfLineTypes)
      std::cout << "    " << labelled(std::to_string(n), Quoted(name)) << "\n";
  }
}

// GatherFiles is called outside the try block, so an error in the arguments leaves this function
// and ends the command, while an error in reading one file is caught inside the loop.
int RunInfo(const TInfoArgs& args) {
  std::vector<Text> paths;
  // A file given wrong is found before the first file is shown (exit 2).
  for (const TGatheredFile& file : GatherFiles(args.Files, HasJwListExtension)) paths.push_back(file.Path);
  // Changes at most from kExitOk to kExitSomeFailed and is not set back, so one bad file among
  // many decides the exit status although the others are shown.
  int status = kExitOk;
  // Starts as an array so that a run in which no file could be read still prints [] and not null.
  TJson all = TJson::array();
  for (const Text& path : paths) {
    try {
      TDrawingInfo info;
      // None means not a drawing, which leaves the figure formats to try. ReadFigure throws if
      // those do not match either.
      switch (ProbeDrawing(path)) {
        case TDrawingKind::Jww:
          info = ReadJww(path, args.Layers);
          break;
        case TDrawingKind::Jwc:
          info = ReadJwc(path, args.Layers);
          break;
        case TDrawingKind::None:
          info = ReadFigure(path);
          break;
      }
      // JSON objects are collected, while text is printed file by file. A file that fails adds no
      // object, so the array can be shorter than the list of paths.
      if (args.Json)
        all.push_back(ToJson(path, info));
      else
        PrintText(path, info);
    } catch (const std::exception& e) {
      std::cerr << "veltrano-cli: " << Say(TCliTextId::CliLabelled, {U8(path), e.what()}) << "\n";
      status = kExitSomeFailed;
    }
  }
  // Written once after the loop, so that stdout holds a single JSON document.
  if (args.Json) std::cout << all.dump(2) << "\n";
  return status;
}

}  // namespace

// The options write into args when the command line is parsed, after this function has returned,
// so the struct is shared with the closures to keep it alive. run is captured by reference and
// must outlive the parsing.
void AddInfoCommand(CLI::App& app, TCommandRun& run) {
  auto args = std::make_shared<TInfoArgs>();
  CLI::App* cmd = app.add_subcommand("info", "Show the version, memo, names and contents of drawings and figure files");
  cmd->footer(
      "Show what each drawing holds: format and version, memo, the 16 layer-group names and 256 layer\n"
      "names, the named SXF user colours and line types (JWW), how many entities of each kind, and the\n"
      "block definitions (JWW). For a figure file (JWS, JWK), what its header holds: version, and for\n"
      "JWK the memo and counts. Other files are reported on stderr (exit status 1); a missing file\n"
      "or a folder stops the command before the first file (exit status 2).");
  cmd->add_flag("--json", args->Json, "Print a JSON array with one object per file");
  cmd->add_flag("--layers", args->Layers,
                "Add the number of entities on each layer and group (a block insert counts once, on its own layer)\n"
                "and, for JWW, each one's display state: hidden, shown only, editable, write (JSON: state 0 to 3)");
  cmd->add_option("FILE", args->Files.Paths, "JWW or JWC drawings, JWS or JWK figure files, or folders of them (*.jw?)")
      ->type_name("");
  AddFileOptions(*cmd, args->Files);
  // The callback does no work itself; it stores the call to RunInfo for the caller to run later.
  cmd->callback([&run, args] { run = [args] { return RunInfo(*args); }; });
}

}  // namespace veltrano::cli
