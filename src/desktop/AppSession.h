// Start-up and shutdown of the desktop program without its window: where the program,
// its work folder and its settings file are, the settings and window state loaded at the
// start and saved at the end, and the documents the windows use for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/DrawingNames.h"
#include "desktop/ConvertConfirmModel.h"
#include "desktop/NameOptions.h"
#include "settings/ConvertSettings.h"
#include "util/TextUtils.h"

namespace veltrano {

class TAppSession {
 public:
  // This program's own folder, portable or installed as the folder says.
  TAppSession();
  // A given program folder (tests, a front end that knows better).
  TAppSession(Text programFolder, bool portable);
  ~TAppSession();
  TAppSession(const TAppSession&) = delete;
  TAppSession& operator=(const TAppSession&) = delete;

  // Sets the folders, creates the work folder (a failure is ignored), loads the settings
  // file and creates the documents.
  void Start();
  // Frees the documents (deleting images copied out), removes the work folder when it is
  // empty and saves the settings file with `window` (the windows' current state). When the
  // file changed since this session read or wrote it (another window's OK, `names import`),
  // its names are the newer ones: they stay, and only `window` is written with them.
  void Shutdown(const TWindowState& window);

  void CreateDocuments();
  void FreeDocuments();

  // The settings dialog's OK changed the settings: they are written at once (through a
  // temporary file renamed into place), the last names anyone confirmed. The window state
  // written with them is the file's own when another program changed the file since. A
  // settings file that could not be read whole at the start is then saved over all the same.
  // False when the file could not be written.
  bool SettingsChanged();

  Text ProgramFolder;
  Text WorkFolder;    // empty when it could not be created
  Text SettingsPath;
  TWindowState Window;        // as loaded; the front end applies it to its windows
  TConvertSettings Settings;  // the names the conversion applies
  TSettingsLoad Loaded = TSettingsLoad::NoFile;
  bool Saved = false;  // the last Shutdown wrote the settings file

  // The rules, their switch and keep-empty, loaded at Start from their own files. When the
  // rules file could not be read, NameOptionsFault says why and the file stays untouched
  // until the user changes the rules.
  TNameOptions NameOptions;
  Text NameOptionsFault;
  // The settings dialog's OK: keeps `options` and writes their files at once (the rules file
  // only when the rules changed). False when a file could not be written.
  bool SetNameOptions(const TNameOptions& options);
  // Why the window may not convert now (rules switched on whose file could not be read); empty otherwise.
  Text ConvertRefusal() const { return NameOptions.RulesOn ? NameOptionsFault : Text(); }
  TViewSettings View;  // the window's own settings, veltrano-view.ini
  bool SetView(const TViewSettings& view);

  // The documents of the run: `Documents` convert (images copied out into the work
  // folder), `ProbeDocuments` read headers for the list. Null outside Start..Shutdown.
  std::unique_ptr<TJwDocuments> Documents;
  std::unique_ptr<TJwDocuments> ProbeDocuments;

 private:
  // What the settings file held when this session last read or wrote it, to tell whether
  // another program has written it since.
  struct TFileStamp {
    bool Exists = false;
    std::uint64_t Size = 0, Hash = 0;
    bool operator==(const TFileStamp&) const = default;
  };
  static TFileStamp StampOf(const Text& path);
  bool FileChangedElsewhere() const { return !SettingsPath.empty() && StampOf(SettingsPath) != stamp_; }

  bool portable_;
  bool started_ = false;
  bool settingsChanged_ = false;
  TFileStamp stamp_;
};

}  // namespace veltrano
