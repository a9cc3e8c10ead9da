// Writes the seed inputs of the fuzz targets with the program's own writers, and copies
// the real drawings and the inputs of earlier findings when their folders are given.
//
//   make_seeds <corpus folder> [<real drawings folder> [<earlier findings folder>]]
//
// Seeds go to <corpus folder>/<target>/ under fixed names, so running it again
// refreshes them without piling up copies.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "jwc/JwcUnit.h"
#include "jww/JwwUnit.h"
#include "settings/ConvertSettings.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"

using namespace veltrano;

namespace {

// Set once by main before any seed function runs; WriteSeed builds its paths from it.
std::string corpusRoot;
// Counts the successful WriteSeed calls, for the closing line main prints.
int written = 0;

// Makes the corpus folder and the target's folder on each call. The mkdir results are ignored
// because an existing folder is the usual case. Only these two levels are made, so the parent of
// the corpus folder must exist.
void WriteSeed(const std::string& target, const std::string& name, const void* data, std::size_t size) {
  const std::string folder = corpusRoot + "/" + target;
  ::mkdir(corpusRoot.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A stream that failed to open is caught here too, since writing to it does nothing and leaves
  // it failed. The seed is then reported and not counted, and the run goes on.
  if (!out) {
    std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    return;
  }
  ++written;
}

void WriteSeed(const std::string& target, const std::string& name, const TBytes& bytes) {
  WriteSeed(target, name, bytes.data(), bytes.size());
}

// Names of every kind the writers meet: empty, ASCII, kanji, half-width katakana,
// a character code page 932 lacks, separators and quotes.
TConvertSettings SampleSettings(int variant) {
  TConvertSettings s;
  ResetConversionSettings(s);
  // Variant 0 keeps the reset settings. It must leave before the layer loop, whose step is the
  // variant: a step of 0 would never end.
  if (variant == 0) return s;
  static const char* const samples[] = {"Walls", "通り芯", "ｶﾀｶﾅ", "a,b\"c", "line\r\nbreak", "Ω≠😀", "", "X"};
  // The variant rotates the samples: with variant 1, group 0 gets the second sample, group 5 the
  // empty one and group 7 "Walls".
  for (int g = 0; g < kGroupCount; ++g) s.GroupNames[g] = FromUtf8(samples[(g + variant) % 8]);
  // Variant 1 names every layer, variant 2 only the even ones. The appended number keeps repeated
  // samples apart: layer 0 becomes "Walls0", layer 8 "Walls8", and layer 6, whose sample is empty,
  // just "6".
  for (int l = 0; l < kLayerCount; l += variant) s.LayerNames[l] = FromUtf8(samples[l % 8]) + IntToText(l);
  // The switches alternate: variant 1 turns the colour names on and the line type names and
  // Unicode off, variant 2 the reverse.
  s.SxfColorNamesOn = variant % 2;
  s.SxfColorNamePrefix = FromUtf8("色");
  s.SxfLineTypeNamesOn = 1 - variant % 2;
  s.SxfLineTypeNamePrefix = FromUtf8("LT");
  s.UseUnicode = variant % 2 == 0;
  return s;
}

// Each variant's settings are written in two forms, as a settings file and as a names CSV, so both
// readers start from the same names.
void SettingsSeeds() {
  for (int variant = 0; variant < 3; ++variant) {
    TWindowState window;
    window.preFolder = FromUtf8("/home/user/図面");
    window.DestFolder = FromUtf8("/home/user/out");
    window.FilterIndex = variant;
    const TConvertSettings settings = SampleSettings(variant);
    WriteSeed("settings_file", "seed-" + std::to_string(variant) + ".dat", SettingsFileBytes(window, settings));
    const std::string csv = NamesCsvText(settings);
    WriteSeed("names_csv", "seed-" + std::to_string(variant) + ".csv", csv.data(), csv.size());
  }
  // The second rule exercises the quoting: its fields read as a,? and *"x, with a comma inside
  // quotes and a doubled quote. A hex escape runs on while hex digits follow, so the * after the
  // last one ends it.
  const std::string rules = "scope,from,to\r\nlayer,D-*,C-*\r\nall,\"a,?\",\"*\"\"x\"\r\ngroup,\xE5\xA3\x81*,*\r\n";
  WriteSeed("rename_rules", "seed-0.csv", rules.data(), rules.size());
  // Mixes CRLF and LF line ends, a key with and without a space after the #, a note with no value,
  // a line without a colon and a blank last line.
  const std::string header = "# title: \xE5\xA3\x81\r\n#Source: template.jww\n# note: a\n# note:\n# other\n\n";
  WriteSeed("set_header", "seed-0.txt", header.data(), header.size());
}

// Reads in binary, so line ends stay as they are. A file that cannot be opened gives empty bytes,
// just as an empty file does.
TBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Attributes derived from a small number, so that entity kinds differ in pen, layer and group.
// Kind 4 gets style 5, colour 5, width 4, and layer 4 of group 4. Kind 6, used for solids, is the
// exception with colour 10.
TEntJwwAttr Attr(int kind) {
  TEntJwwAttr a;
  a.lGroup = 0;
  a.nPenStyle = static_cast<std::uint8_t>(1 + kind % 9);
  a.nPenColor = static_cast<std::uint16_t>(kind == 6 ? 10 : 1 + kind);
  a.nPenWidth = static_cast<std::uint16_t>(kind);
  a.nLayer = static_cast<std::uint16_t>(kind % 16);
  a.nGLayer = static_cast<std::uint16_t>(kind % 16);
  a.sFlg = 0;
  return a;
}

TEntJwwMoji Moji(const Text& text) {
  TEntJwwMoji m;
  m.att = Attr(4);
  m.start_x = 1;
  m.end_x = 20;
  m.nMojiShu = 1;
  m.dSizeX = m.dSizeY = 3;
  m.dKankaku = 0.5;
  m.strFontName = FromUtf8("ＭＳ ゴシック");
  m.str = text;
  return m;
}

// One entity of every kind, appended to the lists given (the drawing's or a definition's).
template <class Add>
void AddEveryKind(Add&& add, int salt) {
  // The caller's add receives a kind code and a record, and the two must match, because the
  // record's type is lost behind a void pointer further on. One call adds 12 entities.
  TEntJwwLine line;
  line.att = Attr(1);
  // The salt sets the line's length apart: 100 in the drawing, 101 to 103 in the three
  // definitions.
  line.end_x = 100 + salt;
  line.end_y = 50;
  add(kJwwKindLine, line);
  TEntJwwEnko arc;
  arc.att = Attr(2);
  arc.dHankei = 10;
  arc.radEnkoKaku = 1.5;
  arc.dHenpeiRitsu = 1;
  add(kJwwKindEnko, arc);
  // The same variable is changed and added again, here and for the points and solids below. This
  // works because add copies the record into its list.
  arc.bZenEnFlg = 1;  // a full circle
  add(kJwwKindEnko, arc);
  TEntJwwTen point;
  point.att = Attr(3);
  point.start_x = 5;
  add(kJwwKindTen, point);
  point.att.nPenStyle = 100;  // a point with its code, angle and scale
  point.nCode = 3;
  point.dBairitsu = 2;
  add(kJwwKindTen, point);
  add(kJwwKindMoji, Moji(FromUtf8("通り芯 X1 ｶﾅ")));
  // The image named here is the plan.bmp that JwwSeeds registers as a bound image.
  add(kJwwKindMoji, Moji(FromUtf8("^@BM%temp%plan.bmp,100,50,0")));
  TEntJwwSunpo dim;
  dim.att = Attr(5);
  // Each part of the dimension has its own attributes: those of lines (1) or points (3), and of
  // texts (4) through Moji, while the dimension itself uses 5.
  dim.Sen.att = Attr(1);
  dim.Sen.end_x = 30;
  dim.Moji = Moji(FromUtf8("30"));
  dim.bSxfMode = 1;
  dim.Ho1.att = dim.Ho2.att = Attr(1);
  dim.Te1.att = dim.Te2.att = dim.Kt1.att = dim.Kt2.att = Attr(3);
  add(kJwwKindSunpo, dim);
  TEntJwwSolid solid;
  solid.att = Attr(6);  // colour 10: the solid's own colour follows
  solid.end_x = solid.DPoint2_x = 10;
  solid.DPoint3_y = 10;
  solid.Color = 0x336699;
  add(kJwwKindSolid, solid);
  // The same shape with an ordinary pen colour, to cover the other branch of the colour 10 case.
  solid.att.nPenColor = 3;
  add(kJwwKindSolid, solid);
  // An arc solid: centre, radius, flattening, tilt, start, sweep and the usual last value.
  solid.att.nPenStyle = 101;
  // With pen style 101 the corner fields carry the arc's numbers instead: end_x is the radius 4,
  // end_y the flattening 0.5, and DPoint3_x the sweep.
  solid.start_x = 5, solid.start_y = 5, solid.end_x = 4, solid.end_y = 0.5;
  solid.DPoint2_x = 0.3, solid.DPoint2_y = 0.2, solid.DPoint3_x = 2, solid.DPoint3_y = 100;
  add(kJwwKindSolid, solid);
  solid.DPoint3_x = 2 * 3.141592653589793;  // the whole ellipse
  add(kJwwKindSolid, solid);
}

// Appends a copy of the record to the list of its kind and notes its place in EntNo, which keeps
// the order across kinds. The record must be of the type that belongs to the kind, since the cast
// cannot check it. An unknown kind adds nothing.
void AddToDrawing(TJwwData& d, std::int32_t kind, const void* record) {
  auto push = [&](auto& vec, std::int32_t& n) {
    using T = typename std::remove_reference_t<decltype(vec)>::value_type;
    vec.push_back(*static_cast<const T*>(record));
    // The old count is the new record's index in its own list: the second arc is noted as index 1
    // and the count becomes 2.
    d.EntNo.push_back({kind, n++});
  };
  switch (kind) {
    case kJwwKindLine: push(d.EntLine, d.EntLineN); break;
    case kJwwKindEnko: push(d.EntEnko, d.EntEnkoN); break;
    case kJwwKindTen: push(d.EntTen, d.EntTenN); break;
    case kJwwKindMoji: push(d.EntMoji, d.EntMojiN); break;
    case kJwwKindSunpo: push(d.EntSunpo, d.EntSunpoN); break;
    case kJwwKindSolid: push(d.EntSolid, d.EntSolidN); break;
    case kJwwKindBlock: push(d.EntBlock, d.EntBlockN); break;
  }
}

// Works as AddToDrawing does, but on the definition's own lists, so indexes start again in each
// definition.
void AddToDef(TEntJwwBlockDef& def, std::int32_t kind, const void* record) {
  auto push = [&](auto& vec, std::int32_t& n) {
    using T = typename std::remove_reference_t<decltype(vec)>::value_type;
    vec.push_back(*static_cast<const T*>(record));
    def.mNo.push_back({kind, n++});
  };
  switch (kind) {
    case kJwwKindLine: push(def.mLine, def.mLineN); break;
    case kJwwKindEnko: push(def.mEnko, def.mEnkoN); break;
    case kJwwKindTen: push(def.mTen, def.mTenN); break;
    case kJwwKindMoji: push(def.mMoji, def.mMojiN); break;
    case kJwwKindSunpo: push(def.mSunpo, def.mSunpoN); break;
    case kJwwKindSolid: push(def.mSolid, def.mSolidN); break;
    case kJwwKindBlock: push(def.mBlock, def.mBlockN); break;
  }
  // Kept equal to the length of mNo after each add, so the definition's total is right whenever it
  // is copied.
  def.N = static_cast<std::int32_t>(def.mNo.size());
}

// The number refers to the definition with the same nNumber; the scale is 1 both ways.
TEntJwwBlock Insert(std::uint32_t number) {
  TEntJwwBlock b;
  b.att = Attr(7);
  b.dBairitsuX = b.dBairitsuY = 1;
  b.nNumber = number;
  return b;
}

// A drawing with every entity kind, names of every kind, three block definitions (one
// nested in another, one unused) and a bound image, written in every version.
void JwwSeeds(const std::string& scratch) {
  TJwwData d;
  d.BindImageFolder = FromUtf8(scratch + "/");
  d.BindImageExp = d.BindImageExr = true;
  d.Enthd.jwVer = 700;
  d.Enthd.strMemo = FromUtf8("seed drawing 図面");
  // The tables must have their full size before the loops below index into them.
  d.EntLgrp.resize(16);
  d.EntLay.resize(256);
  // Variant 1 is the one that gives every layer a name.
  const TConvertSettings names = SampleSettings(1);
  for (int g = 0; g < 16; ++g) d.EntLgrp[g].aStrGLayName = names.GroupNames[g];
  for (int l = 0; l < 256; ++l) d.EntLay[l].aStrLayName = names.LayerNames[l];
  // Every display state, some layers (the dimension's among them) and the last group hidden.
  for (int g = 0; g < 16; ++g) d.EntLgrp[g].anGLay = g == 15 ? 0 : 2;
  // Every fifth layer is 0 and the others cycle through 0 to 3: layer 6 gets 2, layer 7 gets 3,
  // layer 85 gets 0.
  for (int l = 0; l < 256; ++l) d.EntLay[l].aanLay = l % 5 == 0 ? 0 : l % 4;
  // The record's address is good only during the call, which is enough because AddToDrawing copies
  // it at once.
  AddEveryKind([&](std::int32_t kind, const auto& r) { AddToDrawing(d, kind, &r); }, 0);
  const TEntJwwBlock insert = Insert(1);
  AddToDrawing(d, kJwwKindBlock, &insert);
  for (std::uint32_t number = 1; number <= 3; ++number) {
    TEntJwwBlockDef def;
    def.att = Attr(8);
    def.nNumber = number;
    def.strName = FromUtf8(number == 1 ? "DEF@@1" : number == 2 ? "部品ｶﾅ" : "unused");
    AddEveryKind([&](std::int32_t kind, const auto& r) { AddToDef(def, kind, &r); }, static_cast<int>(number));
    if (number == 1) {
      // The drawing inserts 1 and definition 1 inserts 2, so the inserts nest two deep without a
      // cycle; nothing inserts 3.
      const TEntJwwBlock nested = Insert(2);
      AddToDef(def, kJwwKindBlock, &nested);
    }
    d.EntBlockDef.push_back(def);
  }
  // The header's counts must follow the lists: 3 definitions here, and below 13 entities, the 12
  // of AddEveryKind and the insert.
  d.EntBlockDefN = d.Enthd.n2 = static_cast<std::int32_t>(d.EntBlockDef.size());
  d.Enthd.n1 = static_cast<std::int32_t>(d.EntNo.size());
  // The size given must match the 3000 bytes written to the file below.
  d.BindImage.push_back({FromUtf8("plan.bmp"), 3000, false});
  d.BindImageN = 1;
  {
    // The enclosing block closes the stream, so the image is complete on disk before the first
    // save.
    std::ofstream image(scratch + "/plan.bmp", std::ios::binary);
    for (int i = 0; i < 3000; ++i) image.put(static_cast<char>(i * 7));
  }
  // Comes after all definitions and inserts are in place, and before any save.
  d.MakeBlockTree();
  for (std::int32_t version : {220, 230, 250, 300, 351, 400, 420, 500, 600, 699, 700}) {
    // Only version 700 is written twice, once per string form, which makes 12 files for each of
    // the three targets.
    for (int unicode = 0; unicode < (version >= 700 ? 2 : 1); ++unicode) {
      d.SetFileOutOption(unicode ? 32 : 0);
      const std::string path = scratch + "/seed.jww";
      if (!d.FileOut(FromUtf8(path), version)) {
        std::fprintf(stderr, "make_seeds: JWW %d not written: %s %s\n", version, d.LastError().c_str(),
                     d.LastErrorDetail().c_str());
        continue;
      }
      const std::string name = "seed-" + std::to_string(version) + (unicode ? "-unicode" : "") + ".jww";
      const TBytes bytes = ReadFile(path);
      WriteSeed("jww_load_save", name, bytes);
      WriteSeed("jww_header", name, bytes);
      WriteSeed("picture_build", name, bytes);
      ::unlink(path.c_str());
    }
  }
  ::unlink((scratch + "/plan.bmp").c_str());
}

// A JWC drawing with lines, arcs, texts and points and names of every length.
void JwcSeeds(const std::string& scratch) {
  TJwcData d;
  // The fixed tables get their full size first, as the loops below assign by index.
  d.EntVten.resize(kJwcVtenCount);
  d.EntMjtp.resize(kJwcMojiTypeCount);
  d.EntLgrp.resize(kJwcGroupCount);
  d.EntLay.resize(kJwcLayerCount);
  d.Enthd.comment1 = FromUtf8("seed");
  d.Enthd.comment2 = FromUtf8("図面 ｶﾅ");
  for (int g = 0; g < kJwcGroupCount; ++g) {
    // Alternates a 16-character ASCII name with a short kanji one; the layers below do the same
    // with 8 characters.
    d.EntLgrp[g].name = FromUtf8(g % 2 ? "通り芯" : "GROUP-NAME-16CHR");
    d.EntLgrp[g].scale = 1.0f + static_cast<float>(g);
  }
  for (int l = 0; l < kJwcLayerCount; ++l) d.EntLay[l].name = FromUtf8(l % 3 ? "壁" : "LAYER8CH");
  for (int i = 0; i < 5; ++i) {
    TEntJwcLine line;
    line.x2 = 10.0f * static_cast<float>(i);
    line.typ = line.col = static_cast<std::uint8_t>(1 + i);
    line.lay = static_cast<std::uint8_t>(i);
    d.EntLine.push_back(line);
    TEntJwcArc2 arc;
    arc.r = 5;
    arc.h = 1;
    arc.et = 3.14f;
    arc.col = 2;
    d.EntArc.push_back(arc);
    TEntJwcMoji2 moji;
    moji.x2 = 10;
    moji.no = static_cast<std::uint8_t>(i);
    moji.s = FromUtf8(i % 2 ? "通り芯" : "TEXT,with comma");
    d.EntMoji.push_back(moji);
    TEntJwcTen ten;
    ten.x = static_cast<float>(i);
    d.EntTen.push_back(ten);
  }
  // The counts are kept apart from the lists, so they must be set to the five records the loop
  // added to each.
  d.lineN = d.arcN = d.mojiN = d.tenN = 5;
  const std::string path = scratch + "/seed.jwc";
  if (!d.FileOut(FromUtf8(path))) {
    std::fprintf(stderr, "make_seeds: JWC not written: %s %s\n", d.LastError().c_str(), d.LastErrorDetail().c_str());
    return;
  }
  WriteSeed("jwc_load_save", "seed.jwc", ReadFile(path));
  WriteSeed("picture_build", "seed.jwc", ReadFile(path));
  // A JWK header is built like a JWC header: a close relative to start from.
  WriteSeed("jwk_probe", "seed-from-jwc.jwk", ReadFile(path));
  // Only the counts go to zero; the names and header texts stay, which gives a drawing without
  // entities.
  d.lineN = d.arcN = d.mojiN = d.tenN = 0;
  if (d.FileOut(FromUtf8(path))) WriteSeed("jwc_load_save", "seed-empty.jwc", ReadFile(path));
  ::unlink(path.c_str());
}

// Files of a folder (real drawings, earlier findings) go to the targets that read their kind.
void FolderSeeds(const std::string& folder, const std::string& prefix) {
  // An extension without its dot, and the targets that receive files with it.
  struct Route {
    const char* ext;
    std::vector<const char*> targets;
  };
  const Route routes[] = {
      {"jww", {"jww_load_save", "jww_header", "picture_build"}},
      {"jwc", {"jwc_load_save", "jwk_probe", "picture_build"}},
      {"jws", {"jws_probe"}},
      {"jwk", {"jwk_probe"}},
      {"csv", {"names_csv"}},
      {"dat", {"settings_file"}},
  };
  // Takes the folder's own files only and does not descend into subfolders.
  for (const TFileField& f : ListFolder(FromUtf8(folder), u"*")) {
    if (f.dirf) continue;
    const Text ext = LowerExtOf(f.name);
    for (const Route& r : routes) {
      // The extension is compared in lower case and with its dot, so PLAN.JWW matches the jww
      // route. A file is read only after a match.
      if (ext != FromUtf8(std::string(".") + r.ext)) continue;
      const TBytes bytes = ReadFile(folder + "/" + ToUtf8(f.name));
      // The prefix keeps these files apart from the generated seeds and from the other folder's:
      // plan.jww becomes real-plan.jww or found-plan.jww.
      for (const char* target : r.targets) WriteSeed(target, prefix + ToUtf8(f.name), bytes);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder> [<real drawings folder> [<earlier findings folder>]]\n");
    return 2;
  }
  corpusRoot = argv[1];
  // Must run before the scratch folder is made: its first WriteSeed creates the corpus folder, and
  // mkdtemp does not make missing parents.
  SettingsSeeds();
  std::string scratch = corpusRoot + "/.scratch-XXXXXX";
  // mkdtemp replaces the six X's in the string itself, so scratch then holds the real path. If it
  // fails, the JWW and JWC seeds are skipped and the rest still runs.
  if (::mkdtemp(scratch.data()) != nullptr) {
    JwwSeeds(scratch);
    JwcSeeds(scratch);
    ::rmdir(scratch.c_str());
  }
  // An argument that is not a folder is passed over without a message.
  if (argc > 2 && IsFolder(FromUtf8(argv[2]))) FolderSeeds(argv[2], "real-");
  if (argc > 3 && IsFolder(FromUtf8(argv[3]))) FolderSeeds(argv[3], "found-");
  std::printf("make_seeds: %d seed files in %s\n", written, corpusRoot.c_str());
  return 0;
}
