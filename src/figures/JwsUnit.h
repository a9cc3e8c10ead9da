// TJwsData: the header probe of JWS figure files (Jw_cad for Windows). The file
// list needs only the format version; nothing else of a JWS file is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jww/jwwtype.h"
#include "util/BinaryStream.h"

namespace veltrano {

struct TEntJwsHeader {
  Text jwID;
  std::int32_t jwVer = 0;
  double BasePoint_x = 0, BasePoint_y = 0;
  std::int32_t dmy01 = 0, dmy02 = 0, dmy03 = 0, dmy04 = 0, dmy05 = 0, dmy06 = 0;
  double dmy11 = 0, dmy12 = 0, dmy13 = 0, dmy14 = 0, dmy15 = 0, dmy16 = 0;
  double Mx1 = 0, My1 = 0, Mx2 = 0, My2 = 0;
  std::int32_t n1 = 0, n2 = 0;  // not stored in the file
};

class TJwsData : public TLastError {
 public:
  // The format's facts: signature, where the version follows it, the versions probed.
  static constexpr char16_t Signature[] = u"JwsData";
  static constexpr int SignatureBytes = 7;
  static constexpr int VersionOffset = 200;
  static constexpr std::int32_t MinVersion = 230;
  static constexpr std::int32_t MaxVersion = 700;

  TJwsData();   // Create
  ~TJwsData();  // Destroy
  TJwsData(const TJwsData&) = delete;
  TJwsData& operator=(const TJwsData&) = delete;

  TEntJwsHeader Enthd;
  std::vector<TEntJwwLayerGroup> EntLgrp;
  Text BindImageFolder;
  std::vector<TBindImageType> BindImage;
  std::int32_t BindImageN = 0;
  bool BindImageExp = false;
  bool BindImageExr = false;

  void DataInit();
  void DataFree();
  void BindImageInit();
  bool FileCheck(std::u16string_view FName) const;
  bool FileHeaderIn(std::u16string_view FName);
  // The same over an open source, which the caller owns.
  bool FileCheck(TByteSource& source) const;
  bool FileHeaderIn(TByteSource& source);

  // LastError(): the short message of the last failed operation ("JWS-Version Error", ...).

 private:
  // The public operations over the caller's source or, when it is null, over the file
  // FName, opened inside the operation so that its failure is the operation's.
  bool FileCheckFrom(TByteSource* source, std::u16string_view FName) const;
  bool FileHeaderInFrom(TByteSource* source, std::u16string_view FName);
  bool ReadHeaderFields(TBinaryReader& in);
};

}  // namespace veltrano
