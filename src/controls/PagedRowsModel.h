#pragma once
// A list too long to read at once: the number of rows is asked first, and the rows
// themselves are read a page at a time when a view first shows them. A narrowing text
// asks the source again for the rows that also hold it.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

namespace kv {

struct PagedRows {
    // How many rows there are for a narrowing text (empty: all).
    std::function<int(const QString& narrow)> count;
    // Rows from offset on, each with every value (shown columns first, then hidden ones).
    std::function<QList<QStringList>(const QString& narrow, int offset, int count)> rows;
};

class PagedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 100;

    // One title per shown column; columns listed in rightAligned hold numbers.
    PagedRowsModel(QStringList titles, QList<int> rightAligned, QObject* parent = nullptr);
    void setSource(PagedRows source);
    void setNarrow(const QString& text);
    const QString& narrow() const { return narrow_; }
    // Every value of a row, hidden columns included; empty outside the rows.
    QStringList row(int r) const;
    // How many rows were read from the source since it was set or narrowed.
    int rowsRead() const { return rowsRead_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    void reload();
    const QList<QStringList>& page(int p) const;
    QStringList titles_;
    QList<int> rightAligned_;
    PagedRows source_;
    QString narrow_;
    int count_ = 0;
    mutable QHash<int, QList<QStringList>> pages_;
    mutable QList<int> recent_;  // pages by last use, the oldest first
    mutable int rowsRead_ = 0;
};

}  // namespace kv
