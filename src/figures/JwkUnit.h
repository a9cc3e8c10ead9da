// TJwkData: the header probe of JWK figure files (JW_CAD for DOS). The file list
// needs only the memo; nothing else of a JWK file is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/BinaryStream.h"

namespace veltrano {

struct TEntJwkHeader {
  Text jwID;
  Text comment1;
  Text comment2;
  std::int32_t lineCount = 0;
  std::int32_t arcCount = 0;
  std::int32_t tenCount = 0;
  std::int32_t mojiCount = 0;
  float org_x = 0, org_y = 0;
  float dispScale = 1.0f;
  std::int32_t strSpace = 0;
  float scale = 1.0f;
  std::vector<Text> para;  // item texts of header block 2 while it is read
};

class TJwkData : public TLastError {
 public:
  TJwkData();   // Create
  ~TJwkData();  // Destroy
  TJwkData(const TJwkData&) = delete;
  TJwkData& operator=(const TJwkData&) = delete;

  // The first 20 bytes of every JWK file.
  static constexpr char16_t Signature[] = u"jw_cad(c)sym........";
  static constexpr int SignatureBytes = 20;

  TEntJwkHeader Enthd;

  void DataInit();
  void DataFree();
  bool FileCheck(std::u16string_view FName) const;
  bool FileHeaderIn(std::u16string_view FName);
  // The same over an open source, which the caller owns.
  bool FileCheck(TByteSource& source) const;
  bool FileHeaderIn(TByteSource& source);

  // LastError(): the short message of the last failed operation ("File I/O Error", ...).

 private:
  // The public operations over the caller's source or, when it is null, over the file
  // FName, opened inside the operation so that its failure is the operation's.
  bool FileCheckFrom(TByteSource* source, std::u16string_view FName) const;
  bool FileHeaderInFrom(TByteSource* source, std::u16string_view FName);
  bool ReadHeaderBlocks(TBinaryReader& in);
  void SplitCommaList(std::u16string_view text, int count);
};

}  // namespace veltrano
