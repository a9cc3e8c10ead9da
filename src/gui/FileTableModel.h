// The file list's rows as a Qt table: a read-only view over the main window model's rows.
// The main window model tells the view before and after each change of its rows, and this
// class turns those calls into Qt's begin/end pairs, so that a view (and its selection) never
// sees the rows changed before it was told.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "app/FileListing.h"

namespace veltrano::gui {

class TFileTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TFileTableModel(const std::vector<TFileRow>& rows, QObject* parent = nullptr) : QAbstractTableModel(parent), rows_(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kFileViewColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void RowsAboutToBeReset() { beginResetModel(); }
  void RowsReset() { endResetModel(); }
  void RowsAboutToBeAppended(std::size_t count);
  void RowsAppended() { endInsertRows(); }
  void RowsAboutToMove() { emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint); }
  void RowsMoved(const std::vector<std::size_t>& newPlace);
  void RowsChanged() {
    if (!rows_.empty()) emit dataChanged(index(0, ColCheck), index(static_cast<int>(rows_.size()) - 1, ColCheck));
  }

 private:
  const std::vector<TFileRow>& rows_;
};

}  // namespace veltrano::gui
