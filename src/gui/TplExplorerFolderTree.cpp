#include "gui/TplExplorerFolderTree.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/FolderTreeModel.h"
#include "gui/QtText.h"
#include "util/FileUtils.h"

namespace veltrano::gui {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kLoadedRole = Qt::UserRole + 2;

std::vector<Text> Components(const Text& path) {
  std::vector<Text> parts;
  Text part;
  for (char16_t c : path) {
    if (c == u'/') {
      if (!part.empty() && part != u".") parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty() && part != u".") parts.push_back(part);
  return parts;
}

}  // namespace

TplExplorerFolderTree::TplExplorerFolderTree(QWidget* parent)
    : QWidget(parent), model_(new QStandardItemModel(this)), tree_(new QTreeView(this)) {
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
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) { Populate(model_->itemFromIndex(index)); });
  // The selection, not the focus: a tree that gets the focus moves its cursor to the
  // first folder without selecting it, which is no choice of the user's.
  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) CurrentChanged(selected.front());
  });
  SetRootFolder(Text());
}

QStandardItem* TplExplorerFolderTree::MakeItem(const Text& path, const QString& name) {
  auto* item = new QStandardItem(name);
  item->setData(Q(path), kPathRole);
  item->setData(false, kLoadedRole);
  item->setEditable(false);
  item->appendRow(new QStandardItem());  // an expand button until the folder is read
  return item;
}

void TplExplorerFolderTree::Populate(QStandardItem* item) {
  if (!item || item->data(kLoadedRole).toBool()) return;
  item->setData(true, kLoadedRole);
  item->removeRows(0, item->rowCount());
  for (const TSubFolder& sub : SubFolders(T(item->data(kPathRole).toString())))
    item->appendRow(MakeItem(sub.Path, Shown(sub.Name)));
}

void TplExplorerFolderTree::SetRootFolder(const Text& folder) {
  const Text root = folder.empty() ? Text(u"/") : folder;
  if (!folder.empty() && (folder == FRootFolder || !IsFolder(folder))) return;
  selecting_ = true;
  model_->clear();
  QStandardItem* item = MakeItem(root, Shown(root));
  model_->appendRow(item);
  Populate(item);
  tree_->expand(item->index());
  selecting_ = false;
  FRootFolder = folder;
  FCurrentFolder.clear();
}

QModelIndex TplExplorerFolderTree::IndexOf(const Text& path) {
  QStandardItem* item = model_->item(0);
  if (!item) return {};
  const Text root = T(item->data(kPathRole).toString());
  const std::vector<Text> rootParts = Components(root), parts = Components(path);
  if (parts.size() < rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), parts.begin())) return {};
  for (std::size_t k = rootParts.size(); k < parts.size(); ++k) {
    Populate(item);
    QStandardItem* next = nullptr;
    for (int r = 0; r < item->rowCount() && !next; ++r) {
      QStandardItem* child = item->child(r);
      if (Components(T(child->data(kPathRole).toString())).back() == parts[k]) next = child;
    }
    if (!next) return {};
    item = next;
  }
  return item->index();
}

void TplExplorerFolderTree::SetSelectFolder(const Text& path) {
  if (path.empty() || !IsFolder(path)) return;
  const QModelIndex index = IndexOf(path);
  if (!index.isValid()) return;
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
