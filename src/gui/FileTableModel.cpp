/*
 * Answers Qt's questions about cells and headings straight from the rows it refers to, without a
 * copy of its own. The owner of the rows must therefore announce each change first, alter the
 * rows, then call the matching closing method. Sorting follows the same pattern, with a table of
 * new places that carries the selection along.
 */
#include "gui/FileTableModel.h"

#include "gui/QtText.h"

namespace veltrano::gui {

QVariant TFileTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  // Shown replaces the undecodable bytes of a file name for display only; the row keeps its text
  // unchanged.
  if (role == Qt::DisplayRole) return Shown(rows_[static_cast<std::size_t>(index.row())].Column(index.column()));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (index.column() == ColSize || index.column() == ColCheck ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

QVariant TFileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kFileViewColumnCount) return {};
  if (role == Qt::DisplayRole)
    return section == ColCheck ? Q(TTextId::CheckColumn) : Q(FileColumnCaptions()[static_cast<std::size_t>(section)]);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (section == ColSize || section == ColCheck ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

// Must run before the rows grow, because the first new index is the current size. Qt takes an
// inclusive range: 3 rows and a count of 2 announce 3 to 4, so count must be at least 1.
void TFileTableModel::RowsAboutToBeAppended(std::size_t count) {
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(count) - 1);
}

// newPlace is indexed by the old row and gives the new one: with {2, 0, 1} a selection on row 0
// moves to row 2. An index whose row lies beyond the table becomes invalid and leaves the
// selection.
void TFileTableModel::RowsMoved(const std::vector<std::size_t>& newPlace) {
  // The selection and the current row are persistent indices: they go with their rows.
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& index : from) {
    const auto row = static_cast<std::size_t>(index.row());
    to.append(row < newPlace.size() ? this->index(static_cast<int>(newPlace[row]), index.column()) : QModelIndex());
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace veltrano::gui
