#include "settings/AppPaths.h"

#include "util/FileUtils.h"
#include "util/Platform.h"

namespace veltrano {

namespace {

constexpr char16_t kSettingsFileName[] = u"veltrano.dat";
constexpr char16_t kPortableWorkFolderName[] = u"TEMP";
// Dropped beside the programs by the installers: a per-user install folder is writable,
// yet its settings belong to the user's folder, where upgrades and uninstalls leave them.
constexpr char16_t kInstalledMarkerName[] = u"veltrano.installed";

}  // namespace

Text ProgramFolder() { return FolderOf(platform::ExecutablePath()); }

bool IsPortableFolder(std::u16string_view programFolder) {
  if (programFolder.empty()) return false;
  if (IsFile(IncludeTrailingSeparator(programFolder) + kInstalledMarkerName)) return false;
  return platform::IsWritableProgramFolder(programFolder);
}

Text UserSettingsPath() {
  const Text folder = platform::UserSettingsFolder();
  return folder.empty() ? Text() : folder + kSettingsFileName;
}

Text SettingsPathFor(std::u16string_view programFolder, bool portable) {
  if (portable) return IncludeTrailingSeparator(programFolder) + kSettingsFileName;
  const Text user = UserSettingsPath();
  // Without a home folder the program folder is the only place left to try.
  if (user.empty() && !programFolder.empty()) return IncludeTrailingSeparator(programFolder) + kSettingsFileName;
  return user;
}

Text SettingsPath() {
  const Text folder = ProgramFolder();
  return SettingsPathFor(folder, IsPortableFolder(folder));
}

Text MakeWorkFolderFor(std::u16string_view programFolder, bool portable) {
  if (portable) {
    const Text temp = IncludeTrailingSeparator(programFolder) + kPortableWorkFolderName;
    // Use "TEMP" only when this process made it: a folder that is already there may be
    // another running copy's, whose image files we must not touch or delete.
    switch (platform::MakeOneFolder(temp, true)) {
      case platform::TMakeFolderResult::Created:
        return IncludeTrailingSeparator(temp);
      case platform::TMakeFolderResult::AlreadyThere:
        return platform::MakeUniqueFolder(temp + u"-");
      case platform::TMakeFolderResult::Failed:
        break;
    }
    return Text();
  }
  return platform::MakeUniqueFolder(platform::UserWorkBase() + u"veltrano-");
}

Text MakeWorkFolder() {
  const Text folder = ProgramFolder();
  return MakeWorkFolderFor(folder, IsPortableFolder(folder));
}

bool RemoveWorkFolder(std::u16string_view WorkFolder) {
  // Refused for a folder that still holds anything, which is what we want.
  return !WorkFolder.empty() && platform::DeleteEmptyFolder(WorkFolder);
}

}  // namespace veltrano
