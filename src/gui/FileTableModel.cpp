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

void TFileTableModel::RowsInserted(const std::vector<std::size_t>& at) {
  if (at.empty()) return;
  if (static_cast<std::size_t>(shown_) + at.size() != rows_.size()) return RowsReset();
  // Each run of neighbouring indices is one insertion, the lowest first, so that every run's
  // place already counts the rows before it.
  for (std::size_t i = 0; i < at.size();) {
    std::size_t last = i;
    while (last + 1 < at.size() && at[last + 1] == at[last] + 1) ++last;
    beginInsertRows({}, static_cast<int>(at[i]), static_cast<int>(at[last]));
    shown_ += static_cast<int>(last - i + 1);
    endInsertRows();
    i = last + 1;
  }
}

}  // namespace veltrano::gui
