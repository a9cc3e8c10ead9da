// The folder tree on the left of the main window: folders only, loaded as they are opened.
// Its top level is the user's places (home, the desktop's folders, the mounted volumes and
// the whole file system), or one folder when a root is set. The window reads the user's
// last selection through SelectFolder(); setting it preselects and reveals a folder without
// reporting it. Folders are listed through their bytes, so names that are not UTF-8 keep working.
#pragma once

#include <QWidget>

#include <vector>

#include "desktop/FolderTreeModel.h"
#include "util/TextUtils.h"

class QIcon;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QModelIndex;
class QFileSystemWatcher;

namespace veltrano::gui {

class TplExplorerFolderTree : public QWidget {
  Q_OBJECT

 public:
  explicit TplExplorerFolderTree(QWidget* parent = nullptr);

  void SetRootFolder(const Text& folder);  // empty: the user's places
  // The places at the top, empty when a root folder is set.
  const std::vector<TPlace>& Places() const { return places_; }
  // The folder the user last selected; empty until the user selects one.
  const Text& SelectFolder() const { return FSelectFolder; }
  // Selects and reveals an existing folder below the root, not as a user's selection.
  void SetSelectFolder(const Text& path);

  // Reads a shown folder's subfolders again (made, removed or renamed since), keeping the
  // branches that stay; F5 does it for the selected folder, a change on disk for every open one.
  void Refresh(const Text& folder);
  void RefreshSelected();

  QTreeView* Tree() const { return tree_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // The tree item's index for a folder, loading the folders on the way; invalid when absent.
  QModelIndex IndexOf(const Text& path);

 private:
  void Populate(QStandardItem* item);
  void Reread(QStandardItem* item);
  QStandardItem* ShownItem(const Text& path) const;  // loaded items only; none reads the disk
  QStandardItem* MakeItem(const Text& path, const Text& name, const QString& shown, const QIcon& icon);
  void CurrentChanged(const QModelIndex& current);

  Text FRootFolder;
  Text FSelectFolder;
  Text FCurrentFolder;  // the folder selected last, by the user or by SetSelectFolder
  std::vector<TPlace> places_;
  std::vector<Text> tops_;  // the paths of the top-level items
  QStandardItemModel* model_;
  QTreeView* tree_;
  QFileSystemWatcher* watcher_;  // the open folders
  bool selecting_ = false;
};

}  // namespace veltrano::gui
