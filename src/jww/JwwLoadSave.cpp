// Loading and saving a whole drawing: the sections in file order over one stream.
#include <optional>
#include <string>

#include "jww/JwwFormat.h"
#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

namespace veltrano {

bool TJwwData::FileIn(std::u16string_view FName) { return FileInFrom(nullptr, FName); }

bool TJwwData::FileIn(TByteSource& source) { return FileInFrom(&source, {}); }

bool TJwwData::FileOut(std::u16string_view FName, std::int32_t version) { return FileOutTo(nullptr, FName, version); }

bool TJwwData::FileOut(TByteSink& sink, std::int32_t version) { return FileOutTo(&sink, {}, version); }

bool TJwwData::FileInFrom(TByteSource* source, std::u16string_view FName) {
  DataInit();
  ReadInPart = false;
  bool headerRead = false;
  std::string where = "opening the file";
  const bool loaded = Guard([&] {
    TSourceOrFile from(source, FName);
    TBinaryReader in(from.Source());
    if (!ReadHeaderSection(in)) return false;  // the block tree is not built after a failed header
    headerRead = true;
    TJwwArchiveState state;
    if (!ReadEntityList(in, state) || !ReadBlockDefs(in, state)) return false;
    where = "after byte " + std::to_string(in.Position());
    {
      const bool lastSectionRead = Enthd.jwVer < jwwformat::kFirstImageVersion || ReadImageSection(in);
      // Jw_cad writes nothing behind the last section. Bytes left there mean the sections
      // were not read as they were written (a damaged header can make a drawing read as
      // empty), and a conversion would silently drop them: the drawing is damaged.
      if (lastSectionRead && !in.AtEnd()) {
        SetLastError(TFailureKind::FileIO, std::to_string(in.BytesLeft()) +
                                               " bytes left unread after the last section at byte " +
                                               std::to_string(in.Position()));
        throw EInOutError(TFailureKind::FileIO);
      }
    }
    return true;
  }, where);
  bool result = loaded;
  if (headerRead) {
    try {
      MakeBlockTree();
      ReadInPart = !loaded;
    } catch (const std::bad_alloc&) {
      SetLastError(TFailureKind::OutOfMemory, "building the block tree");
      result = false;
    }
  }
  return result;
}

bool TJwwData::FileOutTo(TByteSink* sink, std::u16string_view FName, std::int32_t version) {
  std::string section = "opening the file";
  return Guard([&] {
    if (!jwwformat::IsReadableVersion(version)) {
      SetLastError(TFailureKind::JwwVersion, "no such format version to write: " + std::to_string(version));
      return false;
    }
    // The drawing appears under its name only once it is complete: a failure leaves
    // whatever was there before, and no partial file.
    TSinkOrFile to(sink, FName);
    TBinaryWriter out(to.Sink());
    section = "writing: header section";
    WriteHeaderSection(out, version);
    TJwwArchiveState state;
    section = "writing: entity list";
    WriteEntityList(out, version, state);
    section = "writing: block definitions";
    WriteBlockDefs(out, version, state);
    if (version >= jwwformat::kFirstImageVersion) {
      section = "writing: image section";
      WriteImageSection(out);
    }
    section = "writing: closing the file";
    out.Flush();
    to.Commit();
    return true;
  }, section);
}

}  // namespace veltrano
