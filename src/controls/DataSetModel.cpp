/*
 * Presents a TDataSet as a flat Qt table model and observes the data set, so views follow its
 * reloads, row edits, scrolling and field visibility. columns_ maps each model column to a data
 * set field index. rows_ caches the row count the views were last told, so a reload can be
 * reported as rows inserted or removed at the end.
 */
#include "controls/DataSetModel.h"

namespace kv {

DataSetModel::DataSetModel(TDataSet* ds, QObject* parent) : QAbstractTableModel(parent), dataSet_(ds) {
    // The model registers before its first read, so no change is missed. The destructor removes it
    // unless the data set was destroyed first and cleared dataSet_.
    dataSet_->addObserver(this);
    columns_ = wantedColumns();
    rows_ = dataSet_->recordCount();
}

DataSetModel::~DataSetModel() {
    if (dataSet_) dataSet_->removeObserver(this);
}

void DataSetModel::dataSetDestroyed(TDataSet&) {
    beginResetModel();
    dataSet_ = nullptr;
    columns_.clear();
    rows_ = 0;
    endResetModel();
}

QList<int> DataSetModel::wantedColumns() const {
    QList<int> columns;
    if (!dataSet_) return columns;
    for (int i = 0; i < dataSet_->fieldCount(); ++i)
        if (allFields_ || dataSet_->field(i)->visible) columns << i;
    return columns;
}

void DataSetModel::setAllFields(bool all) {
    if (allFields_ == all) return;
    beginResetModel();
    allFields_ = all;
    columns_ = wantedColumns();
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    endResetModel();
}

TField* DataSetModel::fieldAt(int column) const {
    // Also checks the field index against the live field count, so a stale mapping gives null
    // instead of a bad field.
    return dataSet_ && column >= 0 && column < columns_.size() && columns_[column] < dataSet_->fieldCount()
               ? dataSet_->field(columns_[column])
               : nullptr;
}

int DataSetModel::columnOf(const QString& fieldName) const {
    for (int c = 0; c < columns_.size(); ++c)
        if (fieldAt(c)->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    TField* f = fieldAt(index.column());
    // Rows are checked against the data set's current count, not rows_, in case the count changed
    // before the views were told.
    if (!f || index.row() >= dataSet_->recordCount()) return {};
    if (role == Qt::DisplayRole) return ValueText(dataSet_->valueAt(index.row(), f->index()), f->dataType());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(f->isNumeric() ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        if (TField* f = fieldAt(section)) return f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel;
    return QAbstractTableModel::headerData(section, o, role);
}

// Same columns: rows are inserted or removed at the end and the rest repainted, so the
// views keep their column widths and hidden columns; other columns: a full reset.
void DataSetModel::dataSetChanged(TDataSet& ds) {
    const QList<int> columns = wantedColumns();
    const int rows = ds.recordCount();
    if (columns != columns_) {
        beginResetModel();
        columns_ = columns;
        rows_ = rows;
        endResetModel();
        Q_EMIT dataSetReloaded();
        return;
    }
    // Going from 5 to 8 rows inserts rows 5 to 7; going from 8 to 3 removes rows 3 to 7.
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // Every remaining cell and the headers are repainted, since existing rows may hold new values.
    if (rows_ > 0 && !columns_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
    if (!columns_.isEmpty()) Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
    Q_EMIT dataSetReloaded();
}

void DataSetModel::recordChanged(TDataSet&, int row) {
    if (row >= 0 && row < rowCount()) Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::scrolled(TDataSet& ds) { Q_EMIT currentRowChanged(ds.recNo()); }

// A model of the visible fields gains or loses the column; a model of every field keeps
// it and tells its view to show or hide it.
void DataSetModel::fieldShown(TDataSet& ds, TField& f) {
    if (!allFields_) return dataSetChanged(ds);
    const int c = int(columns_.indexOf(f.index()));
    if (c >= 0) Q_EMIT columnShown(c, f.visible);
}

}  // namespace kv
