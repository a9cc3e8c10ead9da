// What a Jw_cad file is, and the names a drawing holds: read from a document, and the
// configured names applied to it within the format's limits. The batch, the file list and
// the command line all go through here, so the rules live in one place.
#pragma once

#include <memory>
#include <vector>

#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace veltrano {

class TJwwData;
class TJwsData;
class TJwcData;
class TJwkData;

enum class TJwFileKind { None, Jww, Jws, Jwc, Jwk };

// The kind a lower-cased extension (with its dot) stands for in a folder listing:
// ".jww", ".bak", ".jw$" and ".bk1" to ".bk9" (ordinal range, so ".bk10" too) are JWW
// drawings; ".jws", ".jwc", ".jwk" the other three; anything else None.
TJwFileKind JwKindOfExtension(const Text& lowerExt);

// One document of each kind, reused from file to file; the list's probe and the batch
// each hold a set. Header reads copy no image out.
struct TJwDocuments {
  TJwDocuments();
  ~TJwDocuments();
  TJwDocuments(const TJwDocuments&) = delete;
  TJwDocuments& operator=(const TJwDocuments&) = delete;
  std::unique_ptr<TJwwData> JWW;
  std::unique_ptr<TJwsData> JWS;
  std::unique_ptr<TJwcData> JWC;
  std::unique_ptr<TJwkData> JWK;
};

enum class TIdentifyBy {
  Extension,  // the extension names the kind, the content must confirm it
  Content     // any name: a JWW drawing, else a JWC drawing, by content alone
};

// What the file at `path` is. By extension: the kind its extension names when that
// document's check accepts the file (a supported version), else None. By content: Jww
// or Jwc when one of the two drawing checks accepts it, else None.
TJwFileKind IdentifyJwFile(TJwDocuments& docs, const Text& path, TIdentifyBy by = TIdentifyBy::Extension);
TJwFileKind IdentifyJwFile(const Text& path, TIdentifyBy by = TIdentifyBy::Extension);

// Name limits in half-width units.
constexpr int kJwwNameLimit = 254;
constexpr int kJwcGroupNameLimit = 16;
constexpr int kJwcLayerNameLimit = 8;

// BoundImage names no name but an image bound into a JWW drawing, for its warnings.
enum class TNameKind { Group, Layer, SxfColor, SxfLineType, BoundImage };

// One name of a drawing that a conversion changes (or would change).
struct TNameChange {
  TNameKind Kind = TNameKind::Group;
  int Index = 0;  // group 0..15, layer 0..255 (group * 16 + layer), colour 17..256, line type 17..32
  Text Old;
  Text New;
};

enum class TNameWarningKind {
  Cut,          // the configured name is longer than the format allows and is cut
  CodePageLoss,       // characters that code page 932 cannot hold will be written as "?"
  CodePageLookAlike,  // characters code page 932 holds only as look-alikes are written as those (〜 as ～)
  // A bound image a text shows is not written back: its name (Configured) is no plain file
  // name, so it never had a work file. Name is TNameKind::BoundImage, Index its list index.
  ImageNotWritten
};

struct TNameWarning {
  TNameWarningKind Kind = TNameWarningKind::Cut;
  TNameKind Name = TNameKind::Group;
  int Index = 0;
  Text Configured;  // the name as configured
  Text Written;     // what the drawing will hold
};

// What applying the names did to one drawing.
struct TNamesApplied {
  std::vector<TNameChange> Changes;    // names that differ from the drawing's
  std::vector<TNameWarning> Warnings;  // cuts, code-page losses and look-alikes
};

// The 16 group and 256 layer names a document holds, as a settings object (UseUnicode says
// whether a JWW drawing keeps its texts in the Unicode form; other fields at their
// defaults). Missing entries read as empty.
TConvertSettings NamesOfDrawing(const TJwwData& jww);
TConvertSettings NamesOfDrawing(const TJwcData& jwc);

// Writes the configured names into a loaded document, each cut to the format's limit,
// and for JWW the SXF names when they are switched on and the version has their tables.
// `unicodeOut` says whether the JWW file will be written with Unicode texts (a name that
// code page 932 cannot hold is warned of otherwise; JWC has no Unicode form).
TNamesApplied ApplyNames(TJwwData& jww, const TConvertSettings& settings, bool unicodeOut);
TNamesApplied ApplyNames(TJwcData& jwc, const TConvertSettings& settings);

// The name a drawing holds once `configured` is written into a field of this limit (0: none).
Text WrittenName(const Text& configured, int limit);

// The text as a drawing that keeps it in code page 932 reads it back: look-alikes in place
// of the characters the code page holds only as those, "?" for what it cannot hold.
Text HeldInCodePage932(const Text& text);

}  // namespace veltrano
