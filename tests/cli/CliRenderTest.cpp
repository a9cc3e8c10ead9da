/*
 * Checks the SVG that the command line's render command draws and the entity counts and layer
 * states that info reports. One small drawing, built byte by byte, feeds the tests on synthetic
 * input; a caller can alter its header before the bytes are made, or learn where the header ends
 * so as to cut the file there. Each run goes through the built program, and the SVG text is then
 * searched by layer group. Two tests go over real drawings as well, comparing the picture with
 * line counts read through the library, one with outside tools and one with a small XML checker
 * kept here.
 */
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "CliRun.h"
#include "JwwEntityBytes.h"
#include "JwwHeaderLayout.h"
#include "TestKit.h"
#include "app/DrawingNames.h"
#include "jww/JwwUnit.h"

using namespace veltrano;
using namespace veltrano::clitest;
using namespace veltrano::testkit;

namespace {

// Lines on layer 3-A (one of them through a block inserted there), a text with markup
// characters on 3-A and a line on 0-1.
TBytes LayeredDrawing(std::size_t* headerEnd = nullptr, const std::function<void(THeaderSample&)>& change = {}) {
  // The entity list must follow the header bytes directly: a count of 4, then exactly four tagged
  // entities, then the list of block definitions. Adding an entity means raising the count, and
  // the numbers expected by the tests below change with it.
  THeaderSample sample = MakeHeaderSample(700);
  // Layers are stored flat, 16 to a group, so layer A of group 3 is 3 * 16 + 10 = 58. The "<" in
  // the name is there to be escaped in the SVG title.
  sample.layers[3 * 16 + 10].aStrLayName = u"A<B";
  // Runs after the name is set and before the header is turned into bytes, so a test can override
  // any header value, this name included.
  if (change) change(sample);
  TByteBuilder b;
  const THeaderBytes header = BuildHeader(sample);
  // The offset just past the header, where the entity count begins; a file cut to this size has a
  // whole header and no list at all.
  if (headerEnd) *headerEnd = header.end;
  b.Bytes(header.bytes);
  TArchiveBytes arc(700);
  TAttrVals on3A;
  on3A.glayer = 3, on3A.layer = 10, on3A.color = 2;
  TAttrVals on01;
  on01.layer = 1, on01.color = 3;
  PutCount(b, 4);
  arc.Tag(b, "CDataSen");
  PutLine(b, 700, {on3A, 0, 0, 100, 0});
  arc.Tag(b, "CDataSen");
  PutLine(b, 700, {on01, 0, 0, 0, 50});
  arc.Tag(b, "CDataMoji");
  TMojiVals moji;
  moji.att = on3A;
  moji.x1 = 10, moji.y1 = 10, moji.sizeX = 5, moji.sizeY = 5, moji.angle = 90;
  moji.text = "x<y & \"z\"";
  PutMoji(b, 700, moji);
  arc.Tag(b, "CDataBlock");
  // The final 4 is the number that the block definition below is given too; the insert and its
  // definition have to keep the same one.
  PutBlock(b, 700, {on3A, 50, 50, 1, 1, 0, 4});
  PutCount(b, 1);
  arc.Tag(b, "CDataList");
  PutBlockDefHead(b, 700, on01, 4, 1, 1, "B");
  PutCount(b, 1);
  arc.Tag(b, "CDataSen");
  // The line inside the block carries layer 0-1 while its insert lies on 3-A. The picture must
  // show it on the insert's layer, which is why the tests expect two lines on 3-A and only one on
  // 0-1.
  PutLine(b, 700, {on01, 0, 0, 10, 10});
  b.I32(0);
  return b.Get();
}

// Counts occurrences that do not overlap, since the search resumes after each match. The part must
// not be empty: the step would be zero and the loop would not end.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = 0; (p = text.find(part, p)) != std::string::npos; p += part.size()) ++n;
  return n;
}

// The body of <g id="layer-G-L">, empty when there is none.
std::string LayerGroup(const std::string& svg, const std::string& id) {
  // The closing quote is part of the search, so an id that merely begins with the wanted one does
  // not match. The result starts at the opening tag, which lets tests look for attributes such as
  // opacity in it, and stops at the first "</g>", so a group nested inside would cut it short.
  const std::size_t start = svg.find("<g id=\"" + id + "\"");
  if (start == std::string::npos) return {};
  return svg.substr(start, svg.find("</g>", start) - start);
}

// A program of the system's search path, or empty. The checks that need one skip without it
// (the Windows build); on Debian tools/install-deps.sh installs them.
std::string Tool(const std::string& name) {
  // PATH is split at each colon and the first folder holding a regular file of that name wins. An
  // unset PATH behaves like an empty one, and empty entries are passed over.
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    // With an error code, a folder that cannot be looked into counts as not holding the program,
    // where the other overload would throw and end the test.
    std::error_code ec;
    if (!dir.empty() && std::filesystem::is_regular_file(dir + "/" + name, ec)) return dir + "/" + name;
  }
  return {};
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave the helper only, and the test would go on without the tool. Checks placed before it have
// already run when it skips.
#define REQUIRE_TOOL(name)                                                               \
  do {                                                                                   \
    if (Tool(name).empty()) GTEST_SKIP() << name << " not found (tools/install-deps.sh installs it)"; \
  } while (0)

// Needs xmllint to be present, so callers put REQUIRE_TOOL first. With --noout the document is not
// echoed, and the parser's complaints on stderr become the reason.
bool WellFormed(const std::string& file, std::string& why) {
  const TRun run = RunProgram(Tool("xmllint"), {"--noout", file});
  why = run.Err;
  return run.Status == 0;
}


// The line entities of a JWW drawing per layer, by the SVG group id of their layer.
std::map<std::string, int> LinesPerLayer(const std::string& path) {
  std::map<std::string, int> lines;
  TJwwData doc;
  // A drawing that cannot be read gives an empty map, and a loop over that map then checks
  // nothing.
  if (!doc.FileIn(FromUtf8(path))) return lines;
  const char* hex = "0123456789ABCDEF";
  for (int i = 0; i < doc.EntLineN; ++i) {
    const TEntJwwAttr& a = doc.EntLine[i].att;
    // The group and layer numbers are cut to four bits and written as one hexadecimal digit each,
    // in the form of the SVG ids: group 3, layer 10 becomes "layer-3-A". Lines inside block
    // definitions are not counted here, as the last test shows with 1 against the 2 drawn.
    ++lines[std::string("layer-") + hex[a.nGLayer & 15] + "-" + hex[a.nLayer & 15]];
  }
  return lines;
}

// A well-formedness check of its own, for where xmllint is missing (the Windows build): one
// root element, tags closed in order, attribute values quoted and not repeated, only the
// predefined and numeric character references, no "<" or "&" loose in text or values.
bool XmlWellFormed(const std::string& x, std::string& why) {
  // Position of the construct being read. Inside a tag only p and n move ahead, so a fault there
  // is reported at the byte of the tag's "<".
  std::size_t i = 0;
  const auto fail = [&](const std::string& what) {
    why = what + " at byte " + std::to_string(i);
    return false;
  };
  const auto isName = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
  };
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // At '&': moves past the reference; false for an unknown one.
  const auto reference = [&](std::size_t& p) {
    const std::size_t semi = x.find(';', p);
    // Bounds the name to nine characters, enough for the longest code point, "&#x10FFFF;". A loose
    // "&" in plain text is refused here, either because no semicolon follows or because it is too
    // far off.
    if (semi == std::string::npos || semi - p > 10) return false;
    const std::string name = x.substr(p + 1, semi - p - 1);
    // Moved before the name is judged, so for an unknown reference in text the byte reported is
    // the one after its semicolon.
    p = semi + 1;
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hexRef = name[1] == 'x';
    // For "#60" the digits are "60", for "#x3C" they are "3C"; a bare "#x" leaves none and is
    // refused. Only a small x marks hexadecimal, as XML has it.
    const std::string digits = name.substr(hexRef ? 2 : 1);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](char c) {
      return hexRef ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
  };
  // The names of the elements still open, innermost last; an end tag may close only the last one.
  std::vector<std::string> open;
  // Set once the first start tag is complete and never cleared. With the stack empty it means that
  // the root has ended, so another element is an error.
  bool root = false;
  while (i < x.size()) {
    if (x[i] == '&') {
      if (!reference(i)) return fail("bad reference");
      continue;
    }
    if (x[i] != '<') {
      // Outside the root only white space may stand, which is what refuses "text<svg/>".
      if (open.empty() && !isSpace(x[i])) return fail("text outside the root");
      ++i;
      continue;
    }
    // The order matters: "<!" also matches the start of a comment, and if it were tried first, a
    // comment such as "<!-- a>b -->" would end at the ">" inside it.
    static const std::pair<const char*, const char*> kSkipped[] = {{"<?", "?>"}, {"<!--", "-->"}, {"<!", ">"}};
    for (const auto& [start, end] : kSkipped)
      if (x.compare(i, std::strlen(start), start) == 0) {
        const std::size_t e = x.find(end, i);
        if (e == std::string::npos) return fail("unclosed " + std::string(start));
        i = e + std::strlen(end);
        // A continue here would only go on with the inner loop over the three markers. The block
        // that follows keeps its variables in a scope of their own, so that the jump to the label
        // crosses no initialisation.
        goto next;
      }
    {
      const bool closing = i + 1 < x.size() && x[i + 1] == '/';
      // From here p marks the start of a name and n its end; an empty name, as in "< a", is a
      // fault.
      std::size_t p = i + (closing ? 2 : 1), n = p;
      while (n < x.size() && isName(x[n])) ++n;
      if (n == p) return fail("no element name");
      const std::string name = x.substr(p, n - p);
      p = n;
      while (p < x.size() && isSpace(x[p])) ++p;
      if (closing) {
        if (p >= x.size() || x[p] != '>') return fail("bad end tag");
        // For "<svg><g></svg>" the last open element is g, so the end tag of svg is refused at
        // this point.
        if (open.empty() || open.back() != name) return fail("</" + name + "> does not close the open element");
        open.pop_back();
        i = p + 1;
        continue;
      }
      if (open.empty() && root) return fail("a second root");
      // Fresh for each start tag, because a name may be repeated in different elements but not
      // within one.
      std::vector<std::string> seen;
      for (;;) {
        while (p < x.size() && isSpace(x[p])) ++p;
        if (p >= x.size()) return fail("unclosed start tag");
        // The only way out of the attribute loop without a fault. Both endings mark the root as
        // seen, but only ">" leaves an element open; "/>" is opened and closed at once and never
        // reaches the stack.
        if (x[p] == '>' || x.compare(p, 2, "/>") == 0) {
          root = true;
          if (x[p] == '>') open.push_back(name);
          i = p + (x[p] == '>' ? 1 : 2);
          break;
        }
        n = p;
        while (n < x.size() && isName(x[n])) ++n;
        // Catches whatever is neither an ending nor a name character, such as a stray "<" inside
        // the tag.
        if (n == p) return fail("bad attribute");
        const std::string attribute = x.substr(p, n - p);
        if (std::find(seen.begin(), seen.end(), attribute) != seen.end()) return fail("repeated " + attribute);
        seen.push_back(attribute);
        p = n;
        while (p < x.size() && isSpace(x[p])) ++p;
        if (p >= x.size() || x[p] != '=') return fail("attribute without value");
        ++p;
        while (p < x.size() && isSpace(x[p])) ++p;
        if (p >= x.size() || (x[p] != '"' && x[p] != '\'')) return fail("unquoted value");
        // The value runs to the same kind of quote that opened it, so the other kind may stand
        // inside.
        const char quote = x[p++];
        while (p < x.size() && x[p] != quote) {
          if (x[p] == '<') return fail("'<' in a value");
          if (x[p] == '&') {
            // The reference moves p past its own semicolon, which is why only the other branch
            // steps forward.
            if (!reference(p)) return fail("bad reference in a value");
          } else {
            ++p;
          }
        }
        if (p >= x.size()) return fail("unclosed value");
        ++p;
      }
    }
  next:;
  }
  // Reached at the end of the text: "<svg><g></g>" still has svg on the stack. An empty or blank
  // text has nothing open and is caught by the next check instead.
  if (!open.empty()) return fail("<" + open.back() + "> not closed");
  if (!root) return fail("no element");
  return true;
}
}  // namespace

TEST(CliRender, LayersBecomeGroupsWithTitlesLinesAndTexts) {
  TTempDir dir;
  const std::string drawing = dir.NativeFile("d.jww");
  WriteFileBytes(drawing, LayeredDrawing());

  const TRun all = Cli({"render", drawing});
  ASSERT_EQ(all.Status, 0) << all.Err;
  const std::string svg = all.Out;
  const std::string layer3A = LayerGroup(svg, "layer-3-A");
  ASSERT_FALSE(layer3A.empty()) << svg;
  // The title joins the layer's name and, in brackets, its group's name, with the "<" escaped.
  EXPECT_TRUE(Contains(layer3A, "<title>A&lt;B (G3)</title>")) << layer3A;
  EXPECT_EQ(Count(layer3A, "<line "), 2);  // its own line and the block's, drawn where inserted
  EXPECT_TRUE(Contains(layer3A, ">x&lt;y &amp; &quot;z&quot;</text>")) << layer3A;
  // The text stands at 90 degrees counter-clockwise in the drawing; the y axis of SVG points down,
  // so the same turn has the opposite sign.
  EXPECT_TRUE(Contains(layer3A, "rotate(-90 ")) << layer3A;
  EXPECT_EQ(Count(LayerGroup(svg, "layer-0-1"), "<line "), 1);
  EXPECT_TRUE(Contains(svg, "fill=\"#FFFFFF\""));  // light background by default
  EXPECT_TRUE(Contains(svg, "width=\"1024\""));

  // The digit is given in lower case on purpose: "3-a" must select the group whose id is
  // "layer-3-A".
  const TRun one = Cli({"render", drawing, "--layer", "3-a", "--background", "dark", "--width", "300"});
  ASSERT_EQ(one.Status, 0) << one.Err;
  EXPECT_FALSE(LayerGroup(one.Out, "layer-3-A").empty());
  EXPECT_TRUE(LayerGroup(one.Out, "layer-0-1").empty());
  EXPECT_TRUE(Contains(one.Out, "fill=\"#000000\""));
  EXPECT_TRUE(Contains(one.Out, "width=\"300\""));

  // Highlighting keeps the layers that were not chosen and fades them, so 3-A is still there at
  // opacity 0.2 while the chosen group carries no opacity.
  const TRun group0 = Cli({"render", drawing, "--group", "0", "--highlight"});
  ASSERT_EQ(group0.Status, 0) << group0.Err;
  EXPECT_TRUE(Contains(group0.Out, "<g id=\"layer-3-A\" opacity=\"0.2\""));
  EXPECT_FALSE(Contains(LayerGroup(group0.Out, "layer-0-1"), "opacity"));

  const std::string out = dir.NativeFile("out.svg");
  ASSERT_EQ(Cli({"render", drawing, "-o", out}).Status, 0);
  // The file must hold the same bytes as standard output did, with no line ends changed on the
  // way.
  EXPECT_EQ(ReadFileBytes(out), TBytes(svg.begin(), svg.end()));
  // Last, so that a system without xmllint still runs everything above and loses only this check.
  REQUIRE_TOOL("xmllint");
  std::string why;
  EXPECT_TRUE(WellFormed(out, why)) << why;
}

// Status 2 stands for a command that cannot be carried out as given, a missing drawing included;
// status 1 for a file that was opened but is no drawing. In each case standard output must stay
// empty, so that redirecting it leaves no partial picture.
TEST(CliRender, Faults) {
  TTempDir dir;
  const std::string drawing = dir.NativeFile("d.jww");
  WriteFileBytes(drawing, LayeredDrawing());
  const std::string note = dir.NativeFile("note.txt");
  WriteFileBytes(note, {'h', 'i'});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"render", drawing, "--layer", "3A"}, 2, "--layer takes group-layer"},
      {{"render", drawing, "--layer", "G-1"}, 2, "--layer takes group-layer"},
      {{"render", drawing, "--group", "10"}, 2, "--group takes one hexadecimal digit"},
      {{"render", drawing, "--layer", "1-1", "--group", "1"}, 2, "excludes"},
      {{"render", drawing, "--background", "grey"}, 2, "grey"},
      {{"render", drawing, "--width", "0"}, 2, "width"},
      {{"render", dir.NativeFile("missing.jww")}, 2, "missing.jww"},
      {{"render", note}, 1, "is not a Jw_cad drawing"},
      {{"render", drawing, "-o", dir.Native()}, 2, "is a folder"},
  };
  for (const Case& c : cases) {
    // The last argument is usually the faulty one, so it names the case in a failure.
    SCOPED_TRACE(c.args.back());
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.Status, c.status) << run.Err;
    EXPECT_TRUE(Contains(run.Err, c.says)) << run.Err;
    EXPECT_TRUE(run.Out.empty());
  }
}

// A drawing whose reading fails after its header is drawn as far as it was read, with a
// warning, and the exit says it is damaged.
TEST(CliRender, ADrawingCutShortIsDrawnAsFarAsItWasRead) {
  TTempDir dir;
  std::size_t headerEnd = 0;
  const TBytes whole = LayeredDrawing(&headerEnd);
  const std::string tag = "CDataMoji";
  // Finds the class name written before the text entity. Cutting there leaves the header, the
  // count of 4 and the two lines, so the reader is promised more entities than the file holds.
  const auto moji = std::search(whole.begin(), whole.end(), tag.begin(), tag.end());
  ASSERT_NE(moji, whole.end());
  struct Case {
    const char* name;
    std::size_t size;
    int lines;
  };
  const Case cases[] = {
      {"no entity list", headerEnd, 0},
      {"cut in the text, after its two lines", static_cast<std::size_t>(moji - whole.begin()), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.NativeFile("cut.jww");
    WriteFileBytes(file, TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)));
    const TRun run = Cli({"render", file});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "is damaged")) << run.Err;
    EXPECT_TRUE(Contains(run.Out, "</svg>")) << run.Out;
    // The block's line is missing from the second case as well: its insert comes after the text
    // and was never read.
    EXPECT_EQ(Count(run.Out, "<line"), c.lines) << run.Out;
    EXPECT_EQ(Count(run.Out, "<text"), 0) << run.Out;
  }
}

TEST(CliRender, InfoCountsEntitiesPerLayer) {
  TTempDir dir;
  const std::string drawing = dir.NativeFile("d.jww");
  WriteFileBytes(drawing, LayeredDrawing());
  const TRun json = Cli({"info", "--layers", "--json", drawing});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const auto info = nlohmann::json::parse(json.Out)[0];
  // Only entities of the drawing's own list count. The line inside the block definition adds
  // nothing, neither to 3-A nor to 0-1, although the picture draws it.
  EXPECT_EQ(info["groups"][3]["entityCount"], 3);  // line, text, insert
  EXPECT_EQ(info["groups"][3]["layerEntityCounts"][10], 3);
  EXPECT_EQ(info["groups"][0]["layerEntityCounts"][1], 1);
  EXPECT_EQ(info["groups"][1]["entityCount"], 0);
  // Counts appear only when --layers is given.
  EXPECT_FALSE(Cli({"info", "--json", drawing}).Out.find("entityCount") != std::string::npos);

  const TRun text = Cli({"info", "--layers", drawing});
  ASSERT_EQ(text.Status, 0) << text.Err;
  EXPECT_TRUE(Contains(text.Out, "\"A<B\"  3 entities")) << text.Out;
  EXPECT_TRUE(Contains(text.Out, "layer 0-1: \"\u4E9C\uFF71\"  1 entity  state 1")) << text.Out;
}

// Layer 0-1 hidden, group 3 shown only: the picture leaves the hidden layer out unless all
// layers are asked for; info says each state.
TEST(CliRender, HiddenLayersAreLeftOutUnlessAllAreAsked) {
  TTempDir dir;
  const std::string drawing = dir.NativeFile("d.jww");
  WriteFileBytes(drawing, LayeredDrawing(nullptr, [](THeaderSample& s) {
                   // Everything is first set to state 2, so that the exceptions below are the only
                   // differences, whatever the sample header holds by itself.
                   for (auto& g : s.groups) g.anGLay = 2;
                   for (auto& l : s.layers) l.aanLay = 2;
                   // Index 1 is group 0, layer 1, the layer with a line of its own; hiding an
                   // empty layer would prove nothing.
                   s.layers[1].aanLay = 0;
                   s.groups[3].anGLay = 1;
                   s.layers[3 * 16 + 10].aanLay = 3;
                 }));
  const TRun shown = Cli({"render", drawing, "--width", "216"});
  ASSERT_EQ(shown.Status, 0) << shown.Err;
  EXPECT_TRUE(LayerGroup(shown.Out, "layer-0-1").empty());
  // A group that is shown only and a layer being written to are both drawn; only the hidden layer
  // goes.
  EXPECT_FALSE(LayerGroup(shown.Out, "layer-3-A").empty());
  const TRun all = Cli({"render", drawing, "--all-layers", "--width", "216"});
  ASSERT_EQ(all.Status, 0) << all.Err;
  EXPECT_EQ(Count(LayerGroup(all.Out, "layer-0-1"), "<line "), 1);

  const auto info = nlohmann::json::parse(Cli({"info", "--layers", "--json", drawing}).Out)[0];
  EXPECT_EQ(info["groups"][0]["state"], 2);
  EXPECT_EQ(info["groups"][0]["layerStates"][1], 0);
  EXPECT_EQ(info["groups"][3]["state"], 1);
  EXPECT_EQ(info["groups"][3]["layerStates"][10], 3);
  EXPECT_EQ(info["groups"][0]["layerEntityCounts"][1], 1);  // still counted
  const std::string text = Cli({"info", "--layers", drawing}).Out;
  // The words for the states: 0 hidden, 1 shown only, 2 editable, 3 write. The line end in each
  // expected text makes sure that nothing follows the state.
  EXPECT_TRUE(Contains(text, "layer 0-1: \"\u4E9C\uFF71\"  1 entity  hidden\n")) << text;
  EXPECT_TRUE(Contains(text, "group 3: \"G3\"  3 entities  shown only\n")) << text;
  EXPECT_TRUE(Contains(text, "\"A<B\"  3 entities  write\n")) << text;
  EXPECT_TRUE(Contains(text, "layer 0-0: \"L0-0\"  0 entities  editable\n")) << text;
}

// One layer or group drawn alone is fitted to what it draws; highlighted, to the whole drawing.
TEST(CliRender, ALayerAloneIsFittedToItself) {
  TTempDir dir;
  const std::string drawing = dir.NativeFile("d.jww");
  WriteFileBytes(drawing, LayeredDrawing());
  // Layer 0-1 holds one line from (0, 0) to (0, 50): no width, so a drawing four times as
  // tall as wide, 200 pixels inside the margins: 16 pixels a unit.
  const TRun alone = Cli({"render", drawing, "--layer", "0-1", "--width", "216"});
  ASSERT_EQ(alone.Status, 0) << alone.Err;
  // 50 units at 16 pixels are 800, and a margin of 8 above and below gives 816. The point (0, 0)
  // therefore lands at y 808 and (0, 50) at y 8, both at the left margin.
  EXPECT_TRUE(Contains(alone.Out, "height=\"816\"")) << alone.Out.substr(0, 300);
  EXPECT_TRUE(Contains(alone.Out, "<line x1=\"8\" y1=\"808\" x2=\"8\" y2=\"8\"")) << alone.Out;
  // Group 0 holds nothing but that one line, so choosing the group gives the same fit as choosing
  // the layer.
  const TRun group = Cli({"render", drawing, "--group", "0", "--width", "216"});
  EXPECT_TRUE(Contains(group.Out, "height=\"816\"")) << group.Out.substr(0, 300);
  const TRun highlighted = Cli({"render", drawing, "--layer", "0-1", "--highlight", "--width", "216"});
  ASSERT_EQ(highlighted.Status, 0) << highlighted.Err;
  EXPECT_FALSE(Contains(highlighted.Out, "height=\"816\""));
  EXPECT_FALSE(Contains(highlighted.Out, "y1=\"808\""));
}

// A drawing carries its screen background in pen 0: the screen colours are drawn on it, the
// print colours on white; a forced background turns a pen too close to it into its opposite.
TEST(CliRender, BackgroundsAndColours) {
  struct Case {
    const char* what;
    std::uint32_t pen0, pen2;  // screen colours, COLORREF; pen 2's print colour is black
    std::vector<std::string> options;
    const char* background;
    const char* line;  // the colour of the line on layer 3-A
  };
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is written as "#FF0000". That case also
  // shows that a dark background takes the screen colours without being asked, as the print colour
  // is black; a light one needs --screen-colours for the white pen to come into play.
  const Case cases[] = {
      {"print colours by default", 0xFFFFFF, 0x000000, {}, "#FFFFFF", "#000000"},
      {"screen colours on the drawing's white", 0xFFFFFF, 0x000000, {"--screen-colours"}, "#FFFFFF", "#000000"},
      {"screen colours on the drawing's black", 0x000000, 0xFFFFFF, {"--screen-colours"}, "#000000", "#FFFFFF"},
      {"black pens forced onto black", 0xFFFFFF, 0x000000, {"--background", "dark"}, "#000000", "#FFFFFF"},
      {"white pens forced onto white", 0x000000, 0xFFFFFF, {"--screen-colours", "--background", "light"}, "#FFFFFF",
       "#000000"},
      {"a colour far from the background kept", 0x000000, 0x0000FF, {"--background", "dark"}, "#000000", "#FF0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempDir dir;
    const std::string drawing = dir.NativeFile("d.jww");
    WriteFileBytes(drawing, LayeredDrawing(nullptr, [&](THeaderSample& s) {
                     s.pens[0].aPenColor = static_cast<std::int32_t>(c.pen0);
                     // Pen 2 is the one used by the entities on 3-A, the inserted block aside, so
                     // its colour is the one looked for in that group.
                     s.pens[2].aPenColor = static_cast<std::int32_t>(c.pen2);
                     s.pens[2].aPrtPenColor = 0;
                   }));
    std::vector<std::string> args = {"render", drawing};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TRun run = Cli(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, std::string("<rect width=\"100%\" height=\"100%\" fill=\"") + c.background))
        << run.Out.substr(0, 300);
    const std::string layer = LayerGroup(run.Out, "layer-3-A");
    EXPECT_TRUE(Contains(layer, std::string("stroke=\"") + c.line + "\"")) << layer;
  }
}

// Every real drawing renders to well-formed SVG in which each of its line entities appears on
// its layer, and a real SVG renderer draws more than a blank page from it.
TEST(CliRender, EveryRealDrawing) {
  VELTRANO_REQUIRE_CORPUS();
  // The three programs are asked for before the loop, so a system lacking one skips at once and
  // not halfway through the drawings.
  REQUIRE_TOOL("xmllint");
  REQUIRE_TOOL("rsvg-convert");
  REQUIRE_TOOL("convert");
  TTempDir dir;
  int drawings = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
    const std::string path = entry.path().string();
    // Files are chosen by their content, so other files in the folder are passed over and a
    // misleading extension does not matter.
    if (IdentifyJwFile(FromUtf8(path), TIdentifyBy::Content) != TJwFileKind::Jww &&
        IdentifyJwFile(FromUtf8(path), TIdentifyBy::Content) != TJwFileKind::Jwc)
      continue;
    SCOPED_TRACE(path);
    ++drawings;
    const std::string svg = dir.NativeFile("d" + std::to_string(drawings) + ".svg");
    const TRun run = Cli({"render", path, "-o", svg});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::string why;
    EXPECT_TRUE(WellFormed(svg, why)) << why;
    const TBytes bytes = ReadFileBytes(svg);
    const std::string text(bytes.begin(), bytes.end());

    // At least, not exactly: lines drawn through block inserts add to a layer's group but not to
    // the count read from the file.
    for (const auto& [id, n] : LinesPerLayer(path)) EXPECT_GE(Count(LayerGroup(text, id), "<line "), n) << id;

    const std::string png = svg + ".png";
    const TRun raster = RunProgram(Tool("rsvg-convert"), {"-o", png, svg});
    ASSERT_EQ(raster.Status, 0) << raster.Err;
    // The format "%k" prints the number of different colours in the picture; a page with nothing
    // visible on it has just one.
    const TRun colours = RunProgram(Tool("convert"), {png, "-format", "%k", "info:"});
    ASSERT_EQ(colours.Status, 0) << colours.Err;
    EXPECT_GT(std::stoi(colours.Out), 1) << "blank picture";
  }
  // Without this, a folder with no drawings would pass with nothing checked.
  EXPECT_GT(drawings, 0) << "no JWW or JWC drawing among the real drawings";
}

// Where xmllint and rsvg-convert are missing (the Windows build, under Wine), the SVG of the
// test drawing and of every real drawing is checked with what the test can do itself.
TEST(CliRender, WellFormedWithEveryLineWithoutOutsideTools) {
  // The checker is tried on faulty documents first; if it accepted everything, its verdict on the
  // real output below would mean nothing.
  for (const char* bad : {"<svg><g></svg>", "<svg a=1/>", "<svg>x & y</svg>", "<svg/><svg/>", "<svg a=\"1\" a=\"2\"/>",
                          "<svg><g></g>", "text<svg/>"}) {
    std::string why;
    EXPECT_FALSE(XmlWellFormed(bad, why)) << bad;
  }
  TTempDir dir;
  // The built drawing comes first and is always there, so the test has something to check without
  // the real drawings, and index 0 identifies it later.
  std::vector<std::string> drawings{dir.NativeFile("d.jww")};
  WriteFileBytes(drawings[0], LayeredDrawing());
  if (CorpusAvailable())
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
      const TJwFileKind kind = IdentifyJwFile(FromUtf8(entry.path().string()), TIdentifyBy::Content);
      if (kind == TJwFileKind::Jww || kind == TJwFileKind::Jwc) drawings.push_back(entry.path().string());
    }
  for (const std::string& path : drawings) {
    SCOPED_TRACE(path);
    const std::string svg = dir.NativeFile("out.svg");
    const TRun run = Cli({"render", path, "-o", svg});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TBytes bytes = ReadFileBytes(svg);
    const std::string text(bytes.begin(), bytes.end());
    std::string why;
    EXPECT_TRUE(XmlWellFormed(text, why)) << why;
    const std::map<std::string, int> lines = LinesPerLayer(path);
    for (const auto& [id, n] : lines) EXPECT_GE(Count(LayerGroup(text, id), "<line "), n) << id;
    if (path == drawings[0]) {
      // The file has one line of its own on 3-A and the picture two, the second coming from the
      // block. This pins down the difference that the comparison above allows for.
      EXPECT_EQ(lines.at("layer-3-A"), 1);
      EXPECT_EQ(Count(LayerGroup(text, "layer-3-A"), "<line "), 2);
      EXPECT_TRUE(Contains(text, ">x&lt;y &amp; &quot;z&quot;</text>"));
    }
  }
}
