// TJwwData: one Jw_cad for Windows drawing in memory, and its reader and writer.
// The methods are spread over one source file per section of the file:
// JwwUnit.cpp (life cycle), JwwArchive.cpp (strings, counts, tags, probe),
// JwwHeader.cpp (header section and tables), JwwAttr.cpp, JwwEntities.cpp,
// JwwBlocks.cpp, JwwImages.cpp and JwwLoadSave.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jww/jwwtype.h"
#include "util/BinaryStream.h"

namespace veltrano {

class TJwwData : public TLastError {
 public:
  TJwwData();   // Create
  ~TJwwData();  // Destroy
  TJwwData(const TJwwData&) = delete;
  TJwwData& operator=(const TJwwData&) = delete;

  // ---- document fields, in declaration order
  TEntJwwHeader Enthd;
  std::vector<TEntJwwLayerGroup> EntLgrp;
  std::vector<TEntJwwLayer> EntLay;
  std::vector<TEntJwwColorNo> EntCol;
  std::vector<TEntJwwLineTypeNo> EntLtp1;
  std::vector<TEntJwwRandomLineNo> EntLtp2;
  std::vector<TEntJwwLineTypeNo> EntLtp3;
  std::vector<TEntJwwColorExNo> EntColS;
  std::vector<TEntJwwLineTypeExNo> EntLtpS;
  std::vector<TEntJwwMojiType> EntMoj;
  std::vector<TEntJwwNo> EntNo;
  std::vector<TEntJwwLine> EntLine;
  std::int32_t EntLineN = 0;
  std::vector<TEntJwwEnko> EntEnko;
  std::int32_t EntEnkoN = 0;
  std::vector<TEntJwwTen> EntTen;
  std::int32_t EntTenN = 0;
  std::vector<TEntJwwMoji> EntMoji;
  std::int32_t EntMojiN = 0;
  std::vector<TEntJwwSunpo> EntSunpo;
  std::int32_t EntSunpoN = 0;
  std::vector<TEntJwwSolid> EntSolid;
  std::int32_t EntSolidN = 0;
  std::vector<TEntJwwBlock> EntBlock;
  std::int32_t EntBlockN = 0;
  std::vector<TEntJwwBlockDef> EntBlockDef;
  std::int32_t EntBlockDefN = 0;
  std::vector<TEntJwwBlockTree> EntBlockTree;
  std::int32_t EntBlockTreeN = 0;
  std::int32_t EntBlockNum = 0;
  Text BindImageFolder;  // ends with a separator; an image name is appended directly
  std::vector<TBindImageType> BindImage;
  std::int32_t BindImageN = 0;
  bool BindImageExp = false;
  bool BindImageExr = false;
  std::int32_t FileOutOpt = 0;
  std::int32_t FontNameN = 0;
  std::vector<Text> FontNames;
  bool MojiEncode = false;
  // After a FileIn that failed past the header: what was read before the failure is kept,
  // whole entities and their block tree, and can be shown (never written).
  bool ReadInPart = false;
  double myMinWx = 0, myMinWy = 0, myMaxWx = 0, myMaxWy = 0;

  // ---- public operations
  void DataInit();
  void DataFree();
  bool FileCheck(std::u16string_view FName) const;
  bool FileHeaderIn(std::u16string_view FName);
  bool FileIn(std::u16string_view FName);
  // Writes the file under a temporary name and gives it its name only once it is complete.
  bool FileOut(std::u16string_view FName, std::int32_t version);
  // The same over an open source or sink, which the caller owns (the reading or writing
  // position is left wherever the operation stopped).
  bool FileCheck(TByteSource& source) const;
  bool FileHeaderIn(TByteSource& source);
  bool FileIn(TByteSource& source);
  bool FileOut(TByteSink& sink, std::int32_t version);
  // What a file list shows of a drawing: its version and memo. One pass over the header
  // section, which must be whole, true exactly where FileCheck and FileHeaderIn would both
  // succeed; the names and settings are stepped over, not kept, and no document changes.
  static bool ProbeHeader(TByteSource& source, std::int32_t& version, Text& memo);
  // The same pass, keeping the 256 layer names and the 16 group names (arrays of that many)
  // as a full read of the header would give them, and whether the drawing keeps its texts
  // in the Unicode form (MojiEncode).
  static bool ProbeNames(TByteSource& source, std::int32_t& version, Text* layerNames, Text* groupNames,
                         bool* unicode = nullptr);
  void MakeBlockTree();
  void SetFileOutOption(std::int32_t n);
  std::uint32_t ChangeBlockNo(std::uint32_t blockNo) const;
  void BindImageInit();
  void BindImageDeleteGzFile();
  void BindImageDeleteNonGzFile();

  // LastError(): the short message of the last failed operation ("JWW-Version Error", ...);
  // LastErrorDetail(): for loads, where it happened ("entity list at byte 1234").

  // ---- archive primitives (JwwArchive.cpp)
  Text ReadArchiveString(TBinaryReader& in);
  Text ReadArchiveStringClean(TBinaryReader& in);
  // The same; `complete` is false when the data ended before the whole string was read.
  Text ReadArchiveString(TBinaryReader& in, bool& complete);
  Text ReadArchiveStringClean(TBinaryReader& in, bool& complete);
  // Throws EInOutError when no archive form can hold the text.
  void WriteArchiveString(TBinaryWriter& out, std::u16string_view text) const;
  static void WriteArchiveCount(TBinaryWriter& out, std::uint32_t n);
  static void WriteClassIndexTag(TBinaryWriter& out, std::uint32_t classIndex);
  // A count: 16-bit, or 0xFFFF and 32-bit. False when the data ended.
  static bool ReadArchiveCount(TBinaryReader& in, std::uint32_t& n);

  // ---- header section and tables (JwwHeader.cpp)
  bool ReadHeaderSection(TBinaryReader& in);
  void WriteHeaderSection(TBinaryWriter& out, std::int32_t version);
  // True when extended line type i is one Jw_cad cannot draw: it is written as a plain
  // dashed line named "LType_i", whatever name it holds.
  bool WritesGenericLineTypeName(int i) const;

  // ---- attributes, entities, block definitions (JwwAttr.cpp, JwwEntities.cpp, JwwBlocks.cpp)
  // The load reads: header, ReadEntityList, ReadBlockDefs, [images], then MakeBlockTree; the
  // save writes: header, WriteEntityList, WriteBlockDefs, [images]. One TJwwArchiveState runs
  // from the entity list through the block definitions. The readers answer false after a
  // failure that ends the load (LastError says what and where); what was read before stays.

  // Reads an attribute in the form of Enthd.jwVer (13 bytes up to 350, else 15). False when
  // the data ended inside it; fields not obtained are 0.
  bool ReadEntityAttr(TBinaryReader& in, TEntJwwAttr& att) const;
  static void CopyEntityAttr(const TEntJwwAttr& source, TEntJwwAttr& dest);
  // Writes an attribute of an entity of `kind` (1..7, 8 block definition) for a target version:
  // newer codes translated below 420, codes the kind does not allow replaced, layer, group
  // and width out of range written as 0. The record itself is taken by value and not changed.
  static void WriteEntityAttr(TBinaryWriter& out, std::int32_t version, std::int32_t kind, TEntJwwAttr att);

  bool ReadEntityList(TBinaryReader& in, TJwwArchiveState& state);
  void WriteEntityList(TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state) const;
  bool ReadBlockDefs(TBinaryReader& in, TJwwArchiveState& state);
  // Writes the definitions marked by MakeBlockTree, renumbered.
  void WriteBlockDefs(TBinaryWriter& out, std::int32_t version, TJwwArchiveState& state) const;

  // ---- bound images (JwwImages.cpp)
  // A stored image name is used as a file name in the work folder only when it is plain:
  // not empty, not "." or "..", no separator, wildcard, quote, colon or control character.
  static bool IsPlainFileName(std::u16string_view name);
  // False when the section is not read (neither BindImageExp nor BindImageExr is set).
  // Throws EInOutError when the section ends before its entries and their bytes do.
  bool ReadImageSection(TBinaryReader& in);
  // Writes the images still referenced and present in the work folder. Throws
  // EInOutError when one of them cannot be read in full.
  void WriteImageSection(TBinaryWriter& out);
  // By list index: whether a text of the drawing (or of a block definition) shows the image.
  std::vector<bool> ShownImages() const;
  // The images a text shows that a save cannot write back, by list index: their names are
  // no plain file names, so they never had a work file.
  std::vector<int> ImagesNotWrittenBack() const;
  // The first image whose plain name an earlier image already has, in either case (one work
  // file on a system that ignores case, and the texts find images in either case), or -1.
  // The copy-out keeps the earlier image's bytes; a save would not write both.
  int ImageOfRepeatedName() const;

  // ---- load and save (JwwLoadSave.cpp)

 private:
  // The public operations over the caller's source or sink or, when it is null, over the
  // file FName, opened (or created) inside the operation so that its failure is the
  // operation's. A file is given its name only when all of it is written.
  bool FileCheckFrom(TByteSource* source, std::u16string_view FName) const;
  bool FileHeaderInFrom(TByteSource* source, std::u16string_view FName);
  bool FileInFrom(TByteSource* source, std::u16string_view FName);
  bool FileOutTo(TByteSink* sink, std::u16string_view FName, std::int32_t version);
};

}  // namespace veltrano
