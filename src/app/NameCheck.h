// The conformance check: which group and layer names of a drawing differ from what a
// conversion with the same names, plan and format limits would leave in it. It reads only
// what holds the names (a JWW drawing's header section; a JWC drawing keeps them at its end).
#pragma once

#include <vector>

#include "app/BatchConvert.h"
#include "app/DrawingNames.h"
#include "names/NamePlan.h"

namespace veltrano {

class TFileSource;

// What a conversion with given names and plan writes into each slot, worked out once for all
// the drawings a check reads: a slot that the configured name decides holds its written name
// for each format; one that keeps the drawing's own name is decided per drawing.
class TExpectedNames {
 public:
  TExpectedNames(const TConvertSettings& settings, const TNamePlan& plan);

  // The group and layer slots whose names a conversion of a drawing holding `drawing` would
  // change, in slot order (groups first), as the dry run reports them.
  std::vector<TNameChange> Differences(const TConvertSettings& drawing, TJwFileKind kind) const;

 private:
  struct TSlot {
    bool Own = false;  // the drawing's own name, through the rules
    // Else what is written, cut to each format's limit, as the drawing holds it: in Unicode
    // (Jww), or in code page 932 (Jww932, Jwc).
    Text Jww, Jww932, Jwc;
  };
  // How a conversion writes a drawing's names: in Unicode, in code page 932, or in code
  // page 932 unless the drawing has texts in the Unicode form (which its header alone may
  // not tell: either form then conforms).
  enum class TNameForm { Unicode, CodePage, EitherForm };
  void Compare(std::vector<TNameChange>& out, TNameKind kind, const std::vector<Text>& current, std::size_t first,
               std::size_t count, int limit, bool jwc, TNameForm form) const;

  TRenameRules rules_;
  bool unicode_ = false;  // every JWW drawing is written with Unicode texts
  std::vector<TSlot> slots_;  // 16 groups, then 256 layers
  // What the rules make of an empty name of a group and of a layer (empty where none applies).
  Text emptyGroup_, emptyLayer_;
};

struct TCheckResult {
  TJwFileKind Kind = TJwFileKind::None;  // Jww or Jwc once read
  TFailReason Reason;                    // why the names could not be read; empty when they were
  std::vector<TNameChange> Differences;
  bool Conforms() const { return Reason.empty() && Differences.empty(); }
};

// Checks the drawing at `path` (JWW or JWC, judged by its content).
TCheckResult CheckDrawing(TJwDocuments& docs, const Text& path, const TExpectedNames& expected);
TCheckResult CheckDrawing(TJwDocuments& docs, const Text& path, const TConvertSettings& settings, const TNamePlan& plan);

// The same for a file already open for reading from its start (a file list's own open file):
// nothing opens it a second time.
TCheckResult CheckDrawing(TJwDocuments& docs, TFileSource& file, const TExpectedNames& expected);
TCheckResult CheckDrawing(TJwDocuments& docs, TFileSource& file, const TConvertSettings& settings, const TNamePlan& plan);

// The names a drawing holds, read as the check reads them; false with `reason` when it cannot be.
bool ReadDrawingNamesOnly(TJwDocuments& docs, const Text& path, TJwFileKind& kind, TConvertSettings& names,
                          TFailReason& reason);
bool ReadDrawingNamesOnly(TJwDocuments& docs, TFileSource& file, TJwFileKind& kind, TConvertSettings& names,
                          TFailReason& reason);

// What a set of names would meet in a drawing: two slots of one group with one name, two groups
// with one name, and names that a JWC drawing would cut. Empty names are never duplicates.
struct TNameFaults {
  std::vector<bool> GroupDuplicate = std::vector<bool>(kGroupCount);
  std::vector<bool> LayerDuplicate = std::vector<bool>(kLayerCount);
  std::vector<bool> GroupTooLong = std::vector<bool>(kGroupCount);
  std::vector<bool> LayerTooLong = std::vector<bool>(kLayerCount);
  int Duplicates = 0;  // slots marked as duplicates
  int TooLong = 0;     // slots marked as too long
};
TNameFaults FindNameFaults(const TConvertSettings& names);

}  // namespace veltrano
