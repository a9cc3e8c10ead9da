// The user's folders and the drives on Windows: what the explorer shows at the top of its tree.
#include "util/win32/Win32Common.h"

#include <objbase.h>
#include <shlobj.h>

#include <cwchar>

namespace veltrano::platform {

namespace {

Text KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  Text folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) folder = win32::FromWide(path, std::wcslen(path));
  ::CoTaskMemFree(path);
  return folder;
}

}  // namespace

TUserFolders UserFolders() {
  TUserFolders folders;
  folders.Home = KnownFolder(FOLDERID_Profile);
  if (folders.Home.empty()) folders.Home = EnvironmentValue("USERPROFILE");
  folders.Desktop = KnownFolder(FOLDERID_Desktop);
  folders.Documents = KnownFolder(FOLDERID_Documents);
  return folders;
}

std::vector<TVolume> MountedVolumes() {
  std::vector<TVolume> volumes;
  wchar_t drives[512];
  const DWORD length = ::GetLogicalDriveStringsW(511, drives);
  if (length == 0 || length >= 512) return volumes;
  // A drive without its medium must not make the system ask for one.
  DWORD oldMode = 0;
  const bool quiet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode) != 0;
  for (const wchar_t* d = drives; *d; d += std::wcslen(d) + 1) {
    TVolume volume;
    volume.Path = win32::FromWide(d, std::wcslen(d));
    switch (::GetDriveTypeW(d)) {
      case DRIVE_REMOVABLE: volume.Kind = TVolumeKind::Removable; break;
      case DRIVE_REMOTE: volume.Kind = TVolumeKind::Network; break;
      case DRIVE_CDROM: volume.Kind = TVolumeKind::Optical; break;
      default: volume.Kind = TVolumeKind::Fixed; break;
    }
    // Only a fixed drive's label is asked for: the others may wait on a medium or a server.
    wchar_t label[MAX_PATH + 1] = {};
    if (volume.Kind == TVolumeKind::Fixed && ::GetVolumeInformationW(d, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
      volume.Label = win32::FromWide(label, std::wcslen(label));
    volumes.push_back(std::move(volume));
  }
  if (quiet) ::SetThreadErrorMode(oldMode, nullptr);
  return volumes;
}

}  // namespace veltrano::platform
