#include "desktop/AppSession.h"

#include "app/BatchConvert.h"
#include "figures/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "names/ExampleSets.h"
#include "names/NameSets.h"
#include "settings/AppPaths.h"
#include "util/BinaryStream.h"
#include "util/FileUtils.h"

namespace veltrano {

TAppSession::TAppSession() : ProgramFolder(veltrano::ProgramFolder()) {
  // An installed copy (its desktop entry beside it in ../share) keeps its settings in the
  // user's configuration folder, wherever it was installed.
  portable_ = IsPortableFolder(ProgramFolder) &&
              !IsFile(ProgramFolder + u"../share/applications/veltrano.desktop");
}

TAppSession::TAppSession(Text programFolder, bool portable)
    : ProgramFolder(std::move(programFolder)), portable_(portable) {}

TAppSession::~TAppSession() { FreeDocuments(); }

TAppSession::TFileStamp TAppSession::StampOf(const Text& path) {
  TFileStamp stamp;
  try {
    if (!IsFile(path)) return stamp;
    TFileSource file(path);
    stamp.Exists = true;
    // FNV-1a over the bytes, as far as the settings file is ever read.
    stamp.Hash = 0xcbf29ce484222325ull;
    std::uint8_t chunk[1 << 16];
    for (std::size_t got; stamp.Size <= kSettingsFileReadLimit && (got = file.ReadSome(chunk, sizeof chunk)) > 0;) {
      for (std::size_t i = 0; i < got; ++i) stamp.Hash = (stamp.Hash ^ chunk[i]) * 0x100000001b3ull;
      stamp.Size += got;
    }
  } catch (...) {
    stamp.Exists = true;  // there, but unreadable: matches no stamp taken of a readable file
    stamp.Size = ~std::uint64_t{0};
  }
  return stamp;
}

bool TAppSession::SettingsChanged() {
  settingsChanged_ = true;
  if (SettingsPath.empty()) return false;
  TWindowState window = Window;
  if (FileChangedElsewhere()) {
    // Another program's window state stays; the names are ours, confirmed last.
    TConvertSettings theirs;
    TWindowState theirWindow;
    if (LoadSettingsFile(SettingsPath, theirWindow, theirs) == TSettingsLoad::Read) window = theirWindow;
  }
  if (!WriteSettingsFile(SettingsPath, window, Settings)) return false;
  stamp_ = StampOf(SettingsPath);
  return true;
}

void TAppSession::Start() {
  WorkFolder = MakeWorkFolderFor(ProgramFolder, portable_);
  SettingsPath = SettingsPathFor(ProgramFolder, portable_);
  // Taken before reading: a write in between makes the file look changed, and its names,
  // which are then the ones loaded, are kept.
  stamp_ = SettingsPath.empty() ? TFileStamp() : StampOf(SettingsPath);
  Loaded = SettingsPath.empty() ? TSettingsLoad::NoFile : LoadSettingsFile(SettingsPath, Window, Settings);
  if (SettingsPath.empty()) ResetConversionSettings(Settings);
  NameOptions = {};
  NameOptionsFault.clear();
  View = {};
  if (!SettingsPath.empty()) {
    CopyExampleSets(SetsFolderFor(SettingsPath), ProgramFolder);
    NameOptionsFault = LoadNameOptions(SettingsPath, NameOptions);
    View = LoadViewSettings(ViewSettingsPathFor(SettingsPath));
  }
  CreateDocuments();
  started_ = true;
  settingsChanged_ = false;
}

bool TAppSession::SetNameOptions(const TNameOptions& options) {
  const bool rulesChanged = options.Rules != NameOptions.Rules;
  if (options == NameOptions) return true;
  NameOptions = options;
  if (rulesChanged) NameOptionsFault.clear();  // the user's rules replace the unreadable file
  return !SettingsPath.empty() && SaveNameOptions(SettingsPath, NameOptions, rulesChanged);
}

bool TAppSession::SetView(const TViewSettings& view) {
  if (view == View) return true;
  View = view;
  return !SettingsPath.empty() && SaveViewSettings(ViewSettingsPathFor(SettingsPath), View);
}

void TAppSession::CreateDocuments() {
  Documents = std::make_unique<TJwDocuments>();
  ProbeDocuments = std::make_unique<TJwDocuments>();
  // Images bound into a JWW drawing are copied out while it is read for a conversion and
  // written back from there; without a work folder they cannot be, and such a drawing is
  // refused by the batch rather than written without its images.
  Documents->JWW->BindImageExp = !WorkFolder.empty();
  Documents->JWW->BindImageExr = true;
  Documents->JWW->BindImageFolder = WorkFolder;
  Documents->JWS->BindImageFolder = WorkFolder;
  Documents->JWS->BindImageExp = false;
  Documents->JWS->BindImageExr = false;
}

void TAppSession::FreeDocuments() {
  if (Documents) TFileConverter::JwwDataFree(*Documents->JWW);
  Documents.reset();
  ProbeDocuments.reset();
}

void TAppSession::Shutdown(const TWindowState& window) {
  if (!started_) return;
  started_ = false;
  FreeDocuments();
  RemoveWorkFolder(WorkFolder);
  // A file that could not be read whole still holds what the user stored; writing the
  // defaults read in its place over it would lose that, unless the user set new names.
  const bool keepFile = Loaded == TSettingsLoad::ReadFailed && !settingsChanged_;
  Saved = false;
  if (!keepFile && !SettingsPath.empty()) {
    if (FileChangedElsewhere() && IsFile(SettingsPath)) {
      // Newer names than ours: keep them, and write the window state only. A file that
      // cannot now be read whole is left as it is.
      TConvertSettings newer;
      TWindowState theirWindow;
      if (LoadSettingsFile(SettingsPath, theirWindow, newer) == TSettingsLoad::Read)
        Saved = WriteSettingsFile(SettingsPath, window, newer);
    } else {
      Saved = WriteSettingsFile(SettingsPath, window, Settings);
    }
  }
  ReleaseConversionSettings(Settings);
}

}  // namespace veltrano
