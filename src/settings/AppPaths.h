// Where the program keeps its settings file and its work folder.
//
// A portable copy (an unpacked folder, the build tree) keeps both beside the program:
// "veltrano.dat" and the work folder "TEMP". An installed copy, whose folder the user
// cannot write, which lies in a system folder or which the installer marked, uses the user's settings folder
// ($XDG_CONFIG_HOME/veltrano/, ~/.config/veltrano/ when unset; %APPDATA%\veltrano\ on
// Windows) and a private work folder under $XDG_RUNTIME_DIR (or $TMPDIR, or /tmp;
// %LOCALAPPDATA%\veltrano\ on Windows). The desktop program and the
// command-line tool share one settings file, so its name does not follow the
// executable's name.
#pragma once

#include "util/TextUtils.h"

namespace veltrano {

// The folder of the running executable, ending with "/"; empty when it cannot be found.
Text ProgramFolder();

// True when settings and work files belong beside a program in this folder: the folder
// is writable for this process, is not one of the system's program folders
// (/usr, /bin, /sbin, /lib, /lib64, /opt; Program Files and the Windows folder), where
// even an administrator should not drop files, and holds no "veltrano.installed" (the
// installer's mark on a per-user install folder).
bool IsPortableFolder(std::u16string_view programFolder);

// $XDG_CONFIG_HOME/veltrano/veltrano.dat, or $HOME/.config/veltrano/veltrano.dat when
// XDG_CONFIG_HOME is unset, empty or relative (%APPDATA%\veltrano\veltrano.dat on
// Windows). Empty when none gives a folder.
Text UserSettingsPath();

// The settings file for a program in `programFolder`.
Text SettingsPathFor(std::u16string_view programFolder, bool portable);
// The settings file of this program.
Text SettingsPath();

// Creates this process's own work folder (mode 0700) and returns it ending with "/";
// empty when no folder could be made. Portable: "TEMP" beside the program, or, when a
// "TEMP" is already there (another running copy, a leftover), "TEMP-XXXXXX" beside it.
// Otherwise a fresh "veltrano-XXXXXX" in the runtime or temporary folder.
Text MakeWorkFolderFor(std::u16string_view programFolder, bool portable);
Text MakeWorkFolder();

// Removes the work folder when it is empty; one that still holds files stays.
// Returns whether it was removed.
bool RemoveWorkFolder(std::u16string_view WorkFolder);

}  // namespace veltrano
