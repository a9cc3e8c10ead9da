#include "gui/FileTableModel.h"

#include "gui/QtText.h"

namespace veltrano::gui {

QVariant TFileTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_ || index.row() >= static_cast<int>(rows_.size())) return {};
  if (role == Qt::DisplayRole) return Shown(rows_[static_cast<std::size_t>(index.row())].Column(index.column()));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (index.column() == ColSize ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

QVariant TFileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kFileColumnCount) return {};
  if (role == Qt::DisplayRole) return Q(FileColumnCaptions()[static_cast<std::size_t>(section)]);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (section == ColSize ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

void TFileTableModel::RowsReset() {
  beginResetModel();
  shown_ = static_cast<int>(rows_.size());
  endResetModel();
}

void TFileTableModel::RowsAppended(std::size_t first, std::size_t count) {
  if (count == 0) return;
  if (static_cast<int>(first) != shown_) return RowsReset();
  beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
  shown_ = static_cast<int>(first + count);
  endInsertRows();
}

}  // namespace veltrano::gui
