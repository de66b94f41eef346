#pragma once
// A table model over a data set's visible fields, for the list grids.

#include "data/DataSet.h"

#include <QAbstractTableModel>

namespace kv {

class DataSetModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(TDataSet* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;
    TDataSet* dataSet() const { return dataSet_; }
    TField* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;  // -1 when not a column
    // Every field becomes a column (the grids hide columns themselves).
    void setAllFields(bool all);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void currentRowChanged(int row);
    // The data set opened, closed or gained or lost rows.
    void dataSetReloaded();
    // A field of this column was shown or hidden (models of every field only).
    void columnShown(int column, bool shown);

private:
    void dataSetChanged(TDataSet&) override;
    void recordChanged(TDataSet&, int row) override;
    void scrolled(TDataSet&) override;
    void dataSetDestroyed(TDataSet&) override;
    void fieldShown(TDataSet&, TField& f) override;
    QList<int> wantedColumns() const;

    TDataSet* dataSet_;
    QList<int> columns_;  // field indexes of the shown fields
    int rows_ = 0;        // the row count the views were last told
    bool allFields_ = false;
};

}  // namespace kv
