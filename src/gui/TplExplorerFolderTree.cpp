/*
 * Shows folders as items that are filled from the disk when they are first opened. Each item
 * carries its path, its exact name and a loaded flag, and an unread folder gets an empty child so
 * that it can be expanded. Opening a folder goes through Populate the first time and Reread later,
 * and the watcher and F5 reach the same code through Refresh. A path is found by matching it to a
 * top-level item and then walking down one name per level. The selecting_ flag separates
 * selections made by the program from those of the user.
 */
#include "gui/TplExplorerFolderTree.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "desktop/FolderTreeModel.h"
#include "gui/QtText.h"
#include "util/FileUtils.h"

namespace veltrano::gui {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
// False until the subfolders have been read; such an item holds at most the one empty placeholder
// row.
constexpr int kLoadedRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;  // the folder's own name, exactly

// The desktop's icon of that name when its theme has one, else the style's own.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// Only a volume goes on to the second switch, where its kind decides; a fixed one ends at the hard
// disk icon below.
QIcon PlaceIcon(const TPlace& place) {
  switch (place.Kind) {
    case TPlaceKind::Home: return ThemeIcon("user-home", QStyle::SP_DirHomeIcon);
    case TPlaceKind::Desktop: return ThemeIcon("user-desktop", QStyle::SP_DesktopIcon);
    case TPlaceKind::Documents: return ThemeIcon("folder-documents", QStyle::SP_DirIcon);
    case TPlaceKind::FileSystem: return ThemeIcon("drive-harddisk", QStyle::SP_DriveHDIcon);
    case TPlaceKind::Volume: break;
  }
  switch (place.Volume) {
    case platform::TVolumeKind::Removable: return ThemeIcon("drive-removable-media", QStyle::SP_DriveHDIcon);
    case platform::TVolumeKind::Network: return ThemeIcon("folder-remote", QStyle::SP_DriveNetIcon);
    case platform::TVolumeKind::Optical: return ThemeIcon("drive-optical", QStyle::SP_DriveCDIcon);
    case platform::TVolumeKind::Fixed: break;
  }
  return ThemeIcon("drive-harddisk", QStyle::SP_DriveHDIcon);
}

QIcon FolderIcon() { return ThemeIcon("folder", QStyle::SP_DirIcon); }

}  // namespace

TplExplorerFolderTree::TplExplorerFolderTree(QWidget* parent)
    : QWidget(parent), model_(new QStandardItemModel(this)), tree_(new QTreeView(this)), watcher_(new QFileSystemWatcher(this)) {
  setObjectName(QStringLiteral("plExplorerFolderTree1"));
  resize(250, 300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->setObjectName(QStringLiteral("FolderTree"));
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The column grows to its widest name, so deep or long names can be scrolled to instead of being
  // cut off at the tree's width.
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  // An opened folder is read again each time, and watched while it is open.
  connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    QStandardItem* item = model_->itemFromIndex(index);
    if (item && item->data(kLoadedRole).toBool())
      Reread(item);
    else
      Populate(item);
    if (item) watcher_->addPath(item->data(kPathRole).toString());
  });
  connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    watcher_->removePath(index.data(kPathRole).toString());
  });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) { Refresh(T(path)); });
  tree_->installEventFilter(this);
  // The selection, not the focus: a tree that gets the focus moves its cursor to the
  // first folder without selecting it, which is no choice of the user's.
  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    // An emptied selection is passed over, so the user's last choice stays in FSelectFolder.
    if (!selected.isEmpty()) CurrentChanged(selected.front());
  });
  SetRootFolder(Text());
}

// The item has no owner yet; the caller must put it into the model, which then deletes it.
QStandardItem* TplExplorerFolderTree::MakeItem(const Text& path, const Text& name, const QString& shown, const QIcon& icon) {
  auto* item = new QStandardItem(icon, shown);
  item->setData(Q(path), kPathRole);
  item->setData(Q(name), kNameRole);
  item->setData(false, kLoadedRole);
  item->setEditable(false);
  item->appendRow(new QStandardItem());  // an expand button until the folder is read
  return item;
}

// Does nothing for a folder already read, so later changes on the disk come in through Reread
// alone. Removing the placeholder leaves a folder without subfolders with no rows and thus no
// expand button.
void TplExplorerFolderTree::Populate(QStandardItem* item) {
  if (!item || item->data(kLoadedRole).toBool()) return;
  item->setData(true, kLoadedRole);
  item->removeRows(0, item->rowCount());
  const QIcon folder = FolderIcon();
  for (const TSubFolder& sub : SubFolders(T(item->data(kPathRole).toString())))
    item->appendRow(MakeItem(sub.Path, sub.Name, Shown(sub.Name), folder));
}

// Needs a loaded item, because a placeholder row would count as a folder with an empty name. Only
// the differences are applied, so the items that stay keep their open branches and selection.
void TplExplorerFolderTree::Reread(QStandardItem* item) {
  std::vector<Text> shown;
  for (int r = 0; r < item->rowCount(); ++r) shown.push_back(T(item->child(r)->data(kNameRole).toString()));
  const TSubFolderChanges changes = SubFolderChanges(shown, SubFolders(T(item->data(kPathRole).toString())));
  if (changes.Empty()) return;
  // Rows are removed one at a time by number, so the order of Removed matters: a lower row taken
  // out first would shift those after it.
  for (std::size_t row : changes.Removed) {
    // A removed folder's open branches are no longer watched.
    std::vector<QStandardItem*> stack{item->child(static_cast<int>(row))};
    // The walk has to finish before removeRow, which deletes the items whose paths it reads.
    while (!stack.empty()) {
      QStandardItem* gone = stack.back();
      stack.pop_back();
      watcher_->removePath(gone->data(kPathRole).toString());
      for (int r = 0; r < gone->rowCount(); ++r) stack.push_back(gone->child(r));
    }
    item->removeRow(static_cast<int>(row));
  }
  const QIcon folder = FolderIcon();
  // Each row is a position in the list as it stands after the removals and the earlier insertions.
  // With a, b, c shown and a, c, d on disk, taking out row 1 leaves a, c, and d goes in at row 2.
  for (const auto& [row, sub] : changes.Added)
    item->insertRow(static_cast<int>(row), MakeItem(sub.Path, sub.Name, Shown(sub.Name), folder));
}

// Gives null when the path lies under no top item, or when a folder on the way is unread or has no
// such child. The item found may itself be unread.
QStandardItem* TplExplorerFolderTree::ShownItem(const Text& path) const {
  const TTreeRoute route = RouteTo(tops_, path);
  QStandardItem* item = route.Top >= 0 ? model_->item(route.Top) : nullptr;
  for (const Text& step : route.Steps) {
    if (!item || !item->data(kLoadedRole).toBool()) return nullptr;
    QStandardItem* next = nullptr;
    for (int r = 0; r < item->rowCount() && !next; ++r)
      if (SameEntryName(T(item->child(r)->data(kNameRole).toString()), step)) next = item->child(r);
    item = next;
  }
  return item;
}

// For an unread folder only the expand button is brought up to date; its subfolders wait until it
// is opened.
void TplExplorerFolderTree::Refresh(const Text& folder) {
  QStandardItem* item = ShownItem(folder);
  if (!item) return;
  if (item->data(kLoadedRole).toBool()) {
    Reread(item);
  } else if (!HasSubFolder(folder)) {
    item->removeRows(0, item->rowCount());  // no expand button for an emptied folder
  } else if (item->rowCount() == 0) {
    // The folder has gained a subfolder. The loaded flag stays false, so opening it goes through
    // Populate.
    item->appendRow(new QStandardItem());
  }
}

bool TplExplorerFolderTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
    RefreshSelected();
    // The key is used up here and does not reach the tree.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TplExplorerFolderTree::RefreshSelected() {
  const QModelIndex current = tree_->currentIndex();
  if (current.isValid()) Refresh(T(current.data(kPathRole).toString()));
}

// A root that is already set or is not a folder changes nothing, while an empty one rebuilds the
// list of places each time. The user's last choice in FSelectFolder is kept.
void TplExplorerFolderTree::SetRootFolder(const Text& folder) {
  if (!folder.empty() && (folder == FRootFolder || !IsFolder(folder))) return;
  selecting_ = true;
  // The items are about to go without being collapsed, so their watches have to be ended here.
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  model_->clear();
  places_.clear();
  tops_.clear();
  if (folder.empty()) {
    places_ = SystemTopPlaces();
    for (const TPlace& place : places_) {
      model_->appendRow(MakeItem(place.Path, place.Path, Shown(place.Name), PlaceIcon(place)));
      // tops_ must keep the order of the model's top rows, because the Top that RouteTo finds in
      // it is used as a row number.
      tops_.push_back(place.Path);
    }
  } else {
    QStandardItem* item = MakeItem(folder, folder, Shown(folder), FolderIcon());
    model_->appendRow(item);
    tops_.push_back(folder);
    Populate(item);
    // Expanding also runs the handler set in the constructor, which starts the watch on the root.
    tree_->expand(item->index());
  }
  selecting_ = false;
  FRootFolder = folder;
  FCurrentFolder.clear();
}

// Unlike ShownItem this reads unread folders on the way down. A folder already loaded is not read
// again, so a subfolder made since is found only after a Refresh.
QModelIndex TplExplorerFolderTree::IndexOf(const Text& path) {
  const TTreeRoute route = RouteTo(tops_, path);
  QStandardItem* item = route.Top >= 0 ? model_->item(route.Top) : nullptr;
  if (!item) return {};
  for (const Text& step : route.Steps) {
    Populate(item);
    QStandardItem* next = nullptr;
    for (int r = 0; r < item->rowCount() && !next; ++r) {
      QStandardItem* child = item->child(r);
      if (SameEntryName(T(child->data(kNameRole).toString()), step)) next = child;
    }
    if (!next) return {};
    item = next;
  }
  return item->index();
}

// While selecting_ is set CurrentChanged returns at once, so FSelectFolder keeps the user's choice
// and FCurrentFolder has to be set here by hand. Only the parents are expanded, not the folder
// itself.
void TplExplorerFolderTree::SetSelectFolder(const Text& path) {
  if (path.empty() || !IsFolder(path)) return;
  const QModelIndex index = IndexOf(path);
  if (!index.isValid()) return;
  // The path stored in the item is compared, not the one passed in, which may be written
  // differently.
  if (T(index.data(kPathRole).toString()) == FCurrentFolder) return;
  selecting_ = true;
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) tree_->expand(parent);
  tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  tree_->scrollTo(index);
  selecting_ = false;
  FCurrentFolder = T(index.data(kPathRole).toString());
}

void TplExplorerFolderTree::CurrentChanged(const QModelIndex& current) {
  if (selecting_ || !current.isValid()) return;
  const Text path = T(current.data(kPathRole).toString());
  FCurrentFolder = path;
  FSelectFolder = path;
}

}  // namespace veltrano::gui
