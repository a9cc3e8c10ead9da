// veltrano-cli render: a drawing as SVG, one group per layer.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "app/PictureOfFile.h"
#include "cli/CliCommon.h"
#include "picture/PictureSvg.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano::cli {
namespace {

// Draws one drawing as SVG for the render command. AddRenderCommand only declares the options and
// leaves a closure in the caller's run; parsing fills a shared TRenderArgs, and RunRender reads it
// when the closure is called later. RunRender checks the layer, group and paths before it loads
// the drawing, so a bad argument is reported without reading it. Faults that stop the work are
// thrown as TCliError, while a damaged drawing is still drawn and changes just the exit status.
struct TRenderArgs {
  std::string File;
  std::string Output;
  std::string Layer;
  std::string Group;
  bool Highlight = false;
  bool AllLayers = false;
  bool ScreenColours = false;
  std::string Background;  // empty: the colours' own
  int Width = 1024;
};

int RunRender(const TRenderArgs& args) {
  TSvgOptions options;
  // A dark background alone asks for the screen colours, as before.
  options.ScreenColours = args.ScreenColours || args.Background == "dark";
  // Without --background the option stays unset. The option's IsMember check lets through only
  // dark and light, so the white branch stands for "light".
  if (!args.Background.empty()) options.Background = args.Background == "dark" ? 0x000000 : 0xFFFFFF;
  options.Width = args.Width;
  options.Highlight = args.Highlight;
  if (!args.Layer.empty()) {
    const std::string& v = args.Layer;
    // A wrong length or separator becomes -1, so the one test below refuses it together with a
    // character that is no hexadecimal digit. The length is tested before v is indexed.
    const int g = v.size() == 3 && v[1] == '-' ? HexDigitValue(v[0]) : -1;
    const int l = v.size() == 3 ? HexDigitValue(v[2]) : -1;
    if (g < 0 || l < 0) throw TCliError(Say(TCliTextId::CliBadLayer, {v}));
    // Group and layer share one number from 0 to 255: "3-A" gives 3 * 16 + 10 = 58.
    options.Layer = g * 16 + l;
  }
  if (!args.Group.empty()) {
    const int g = args.Group.size() == 1 ? HexDigitValue(args.Group[0]) : -1;
    if (g < 0) throw TCliError(Say(TCliTextId::CliBadGroup, {args.Group}));
    options.Group = g;
  }
  const Text path = ArgPath(args.File);
  RequireFile(path, TCliTextId::CliWhatDrawing);
  // Stays empty without -o, which is what later selects standard output.
  Text output;
  if (!args.Output.empty()) {
    output = ArgPath(args.Output);
    if (IsFolder(output)) throw TCliError(Say(TCliTextId::CliOutputIsFolder, {args.Output}));
    RequireWritableFolder(FolderOf(output));
  }

  TPictureLimits limits;
  limits.AllLayers = args.AllLayers;
  const TPictureOfFile drawing = LoadPictureOfFile(path, nullptr, nullptr, nullptr, limits);
  // Tested before Ok, so that a file of another kind is called no drawing rather than an
  // unreadable one.
  if (drawing.Kind == TJwFileKind::None) throw TCliError(Say(TCliTextId::CliNotADrawing, {U8(path)}), kExitSomeFailed);
  if (!drawing.Ok)
    throw TCliError(Say(TCliTextId::CliDrawingUnreadable, {U8(path)}) + ErrorSuffix(drawing.Error, drawing.ErrorDetail),
                    kExitSomeFailed);
  // Drawn as far as it was read, but the exit says the drawing is damaged.
  if (drawing.Damaged)
    std::cerr << "veltrano-cli: " << Say(TCliTextId::CliDrawingDamaged, {U8(path)})
              << ErrorSuffix(drawing.Error, drawing.ErrorDetail) << "\n";
  // Kept until the end: the picture of a damaged drawing is written in full, and the caller still
  // gets a failure status.
  const int status = drawing.Damaged ? kExitSomeFailed : kExitOk;
  // Warnings go to standard error, because standard output may be carrying the SVG. They leave the
  // status as it is.
  for (const std::string& w : drawing.Picture.Warnings)
    std::cerr << "veltrano-cli: " << Say(TCliTextId::CliPictureWarning, {w}) << "\n";
  options.GroupNames = drawing.Names.GroupNames;
  options.LayerNames = drawing.Names.LayerNames;
  const std::string svg = PictureToSvg(drawing.Picture, options);
  if (output.empty()) {
    std::cout << svg;
    std::cout.flush();
    // The flush above comes first so that a failed write shows in the stream's state here; such a
    // failure overrides the drawing's own status.
    return std::cout ? status : kExitSomeFailed;
  }
  if (!WriteFileAtomically(output, svg)) throw TCliError(Say(TCliTextId::CliCannotWrite, {args.Output}), kExitSomeFailed);
  return status;
}

}  // namespace

void AddRenderCommand(CLI::App& app, TCommandRun& run) {
  auto args = std::make_shared<TRenderArgs>();
  CLI::App* cmd = app.add_subcommand("render", "Write a drawing as an SVG picture, one SVG group per layer");
  cmd->footer(
      "Writes the picture of a JWW or JWC drawing as SVG (to standard output without -o). Each layer\n"
      "is one <g> whose id names it (layer-3-A: group 3, layer A) and whose title is the layer's name;\n"
      "each line segment is a <line>, each text a <text> holding the drawing's string. Block inserts\n"
      "are drawn on the layer of the insert. Hidden layers and groups (JWW) are left out, as Jw_cad\n"
      "shows the drawing, unless --all-layers is given; the picture is fitted to what is drawn.\n"
      "With --layer or --group only those entities are drawn, fitted to them, or with --highlight\n"
      "all of them, the rest dimmed. Colours are the drawing's own: print colours on white by\n"
      "default; with --screen-colours the screen colours on the drawing's own screen background\n"
      "(its pen 0). --background forces black or white (dark alone means the screen colours on\n"
      "black); a colour too close to the background is then drawn in its opposite.");
  cmd->add_option("FILE", args->File, "The JWW or JWC drawing")->required()->type_name("");
  cmd->add_option("-o,--output", args->Output, "The SVG file to write")->type_name("OUT.svg");
  auto* layer = cmd->add_option("--layer", args->Layer, "Draw one layer: group-layer in hexadecimal, 3-A")->type_name("G-L");
  // The exclusion means that RunRender gets a layer or a group, not both.
  cmd->add_option("--group", args->Group, "Draw one layer group: 0 to F")->type_name("G")->excludes(layer);
  cmd->add_flag("--all-layers", args->AllLayers, "Draw the hidden layers and groups too");
  cmd->add_flag("--highlight", args->Highlight, "Draw everything, the chosen layer or group over the rest dimmed");
  cmd->add_flag("--screen-colours", args->ScreenColours, "Draw in the screen colours, on the drawing's own background");
  cmd->add_option("--background", args->Background, "Force the background: light (white) or dark (black, screen colours)")
      ->check(CLI::IsMember({"dark", "light"}))
      ->type_name("dark|light");
  cmd->add_option("--width", args->Width, "Width of the picture in pixels (default 1024)")
      ->check(CLI::Range(16, 100000))
      ->type_name("PX");
  // Runs during parsing and does no drawing. The closure shares ownership of args, which the
  // options write into after this function has returned; run is held by reference and must outlive
  // the parse.
  cmd->callback([&run, args] { run = [args] { return RunRender(*args); }; });
}

}  // namespace veltrano::cli
