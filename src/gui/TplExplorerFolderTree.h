// The folder tree on the left of the main window: folders only, from the top of the file
// system, loaded as they are opened. The window reads the user's last selection through
// SelectFolder(); setting it preselects and reveals a folder without reporting it.
// Folders are listed through their bytes, so names that are not UTF-8 keep working.
#pragma once

#include <QWidget>

#include "util/TextUtils.h"

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QModelIndex;

namespace veltrano::gui {

class TplExplorerFolderTree : public QWidget {
  Q_OBJECT

 public:
  explicit TplExplorerFolderTree(QWidget* parent = nullptr);

  const Text& RootFolder() const { return FRootFolder; }
  void SetRootFolder(const Text& folder);  // empty: the top of the file system
  // The folder the user last selected; empty until the user selects one.
  const Text& SelectFolder() const { return FSelectFolder; }
  // Selects and reveals an existing folder below the root, not as a user's selection.
  void SetSelectFolder(const Text& path);

  QTreeView* Tree() const { return tree_; }
  // The tree item's index for a folder, loading the folders on the way; invalid when absent.
  QModelIndex IndexOf(const Text& path);

 private:
  void Populate(QStandardItem* item);
  QStandardItem* MakeItem(const Text& path, const QString& name);
  void CurrentChanged(const QModelIndex& current);

  Text FRootFolder;
  Text FSelectFolder;
  Text FCurrentFolder;  // the folder selected last, by the user or by SetSelectFolder
  QStandardItemModel* model_;
  QTreeView* tree_;
  bool selecting_ = false;
};

}  // namespace veltrano::gui
