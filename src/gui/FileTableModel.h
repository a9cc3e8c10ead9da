// The file list's rows as a Qt table: a read-only view over the main window model's rows.
// The model's row count follows the notifications, so the view always sees a count that
// matches what it was told.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "app/FileListing.h"

namespace veltrano::gui {

class TFileTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TFileTableModel(const std::vector<TFileRow>& rows, QObject* parent = nullptr) : QAbstractTableModel(parent), rows_(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kFileColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void RowsReset();
  void RowsInserted(const std::vector<std::size_t>& at);

 private:
  const std::vector<TFileRow>& rows_;
  int shown_ = 0;
};

}  // namespace veltrano::gui
