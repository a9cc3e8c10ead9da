#include "names/ExampleSets.h"

#include "util/FileUtils.h"

namespace veltrano {

int CopyExampleSets(std::u16string_view setsFolder, std::u16string_view programFolder) {
  if (setsFolder.empty() || programFolder.empty() || IsFolder(setsFolder)) return 0;
  for (const Text& shipped : {JoinPath(programFolder, u"sets"), JoinPath(programFolder, u"../share/veltrano/sets")}) {
    // (A portable copy's "sets" beside it is its sets folder itself, which exists.)
    if (!IsFolder(shipped)) continue;
    const std::vector<TFileField> files = ListFolder(shipped, u"*.csv");
    if (files.empty()) return 0;
    Text folder(setsFolder);
    while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
    MakeFolder(FolderOf(folder));  // the settings folder, before the first settings are written
    if (!MakeFolder(folder)) return 0;
    int copied = 0;
    for (const TFileField& file : files)
      if (!file.dirf) copied += CopyFileKeepTimes(JoinPath(shipped, file.name), JoinPath(folder, file.name)) ? 1 : 0;
    return copied;
  }
  return 0;
}

}  // namespace veltrano
