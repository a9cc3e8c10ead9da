// Loading and saving a whole drawing: the sections in file order over one stream.
#include <new>

#include "jww/JwwUnit.h"
#include "util/FileUtils.h"

namespace veltrano {

bool TJwwData::FileIn(std::u16string_view FName) {
  DataInit();
  ClearLastError();
  bool headerRead = false;
  bool result = false;
  std::uint64_t position = 0;
  try {
    TFileSource source(FName);
    TBinaryReader in(source);
    if (!ReadHeaderSection(in)) return false;  // the block tree is not built after a failed header
    headerRead = true;
    TJwwArchiveState state;
    if (ReadEntityList(in, state) && ReadBlockDefs(in, state)) {
      position = in.Position();
      const bool lastSectionRead = Enthd.jwVer < 700 || ReadImageSection(in);
      // Jw_cad writes nothing behind the last section. Bytes left there mean the sections
      // were not read as they were written (a damaged header can make a drawing read as
      // empty), and a conversion would silently drop them: the drawing is damaged.
      if (lastSectionRead && !in.AtEnd()) {
        SetLastError("File I/O Error", std::to_string(in.BytesLeft()) + " bytes left unread after the last section at byte " +
                                           std::to_string(in.Position()));
        throw EInOutError("File I/O Error");
      }
      result = true;
    }
  } catch (const EInOutError& e) {
    if (LastError().empty()) SetLastError(e.what(), headerRead ? "after byte " + std::to_string(position) : "opening the file");
  } catch (const std::bad_alloc&) {
    SetLastError("File I/O Error", "out of memory");
  } catch (const std::exception& e) {
    SetLastError("File I/O Error", e.what());
  }
  if (headerRead) {
    try {
      MakeBlockTree();
    } catch (const std::bad_alloc&) {
      SetLastError("File I/O Error", "out of memory building the block tree");
      result = false;
    }
  }
  if (result) ClearLastError();
  return result;
}

bool TJwwData::FileOut(std::u16string_view FName, std::int32_t version) {
  ClearLastError();
  if (version < 220 || version > 700) {
    SetLastError("JWW-Version Error", "no such format version to write: " + std::to_string(version));
    return false;
  }
  const char* section = "opening the file";
  try {
    // The drawing appears under its name only once it is complete: a failure leaves
    // whatever was there before, and no partial file.
    TAtomicFileSink sink(FName);
    TBinaryWriter out(sink);
    section = "header section";
    WriteHeaderSection(out, version);
    TJwwArchiveState state;
    section = "entity list";
    WriteEntityList(out, version, state);
    section = "block definitions";
    WriteBlockDefs(out, version, state);
    if (version >= 700) {
      section = "image section";
      WriteImageSection(out);
    }
    section = "closing the file";
    out.Flush();
    sink.Commit();
    return true;
  } catch (const EInOutError& e) {
    SetLastError(e.what(), std::string("writing: ") + section);
  } catch (const std::bad_alloc&) {
    SetLastError("File I/O Error", "out of memory");
  } catch (const std::exception& e) {
    SetLastError("File I/O Error", std::string("writing: ") + section + ": " + e.what());
  }
  return false;
}

}  // namespace veltrano
