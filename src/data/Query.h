#pragma once
// A query over the database named by its database name: SQL text in the local
// dialect, :NAME parameters, all rows read on open, or, for a long list, read as they
// are shown. A detail query takes its parameters from the same-named fields of its
// master and follows its cursor.

#include "data/DataSet.h"

#include <QHash>
#include <QVariantHash>

namespace kv {

class Database;
class Statement;

class TQuery : public TDataSet, private DataSetObserver {
public:
    explicit TQuery(QString databaseName = QString::fromUtf8("RORareDidoZuvi"));
    ~TQuery() override;

    bool paramCheck = true;  // false: a colon in the text is no parameter

    const QString& sql() const { return sql_; }
    void setSql(const QString& text);
    QStringList paramNames() const;
    void setParam(const QString& name, const QVariant& value) { params_.insert(name, value); }
    QVariant param(const QString& name) const { return params_.value(name); }
    const QVariantHash& params() const { return params_; }

    void open() override;
    // Opens with the columns but no rows: a query that only appends never reads a
    // whole history table. Stays so for later opens until set back.
    void openForAppend() {
        appendOnly = true;
        open();
    }
    bool appendOnly = false;

    // A long list read as it is shown: on open the rows are counted and the first page
    // read; every other page when a view or the cursor first needs it, and only a few
    // thousand rows are held at a time. Footers sum the rows not held on the engine.
    // Needs columns that order the rows completely (`orderKey`, a table's key): they
    // follow the statement's own order, so a page always holds the same rows. Before
    // the first row is changed through the list, every row's key is read, and rows are
    // read by their keys from then on (the statement's rows may shift; the list's stay).
    bool rowsAsShown = false;
    QStringList orderKey;
    static constexpr int kPageRows = 100;
    static constexpr int kRowsHeld = 6000;  // beyond this, pages read longest ago are let go
    // A long statistic: read on the database's second connection in a thread of its own,
    // so the program stays responsive and the user may stop it (ReadAside.h).
    bool readAside = false;
    // How many statements read rows since the last open (count, pages, sums).
    int reads() const { return reads_; }
    // How many rows are held in memory now.
    int rowsHeld() const { return recordCount() - unreadRows_; }

    bool locate(const QStringList& fieldNames, const QVariantList& values) override;
    std::vector<double> fieldSums(const std::vector<int>& fields) override;

    // Runs the text as a statement; rows changed.
    int execSql();

    // Master/detail: parameters named like master fields take their values.
    void setMaster(TDataSet* master);
    TDataSet* master() const { return master_; }

    Database& database() const;

protected:
    void fetchRows(int row) override;
    void beforeRowsChange() override;

private:
    Statement prepared(const QString& sql);
    QVector<QVariant> readRow(const Statement& st, int columns) const;
    // The statement's rows in the list's order; with `ordered` false, in any order.
    QString rowsSql(bool ordered) const;
    // The statement reading only the fields marked (when it reads "*"); `column` maps
    // each result column to its field (-1: none).
    QString narrowed(const QString& sql, std::vector<char> need, QList<int>& column) const;
    // A row's key as one text, from the values of its fields.
    QString keyText(const QVector<QVariant>& fieldValues) const;
    QString keyText(const Statement& st, const QList<int>& column) const;
    void readKeys();
    void fetchByKeys(int row);
    // The row of each key, the rows still to be read included (keyed lists).
    QHash<QString, int> rowOfKey() const;
    void letGo();
    void scrolled(TDataSet& master) override;
    void dataSetChanged(TDataSet& master) override;
    void dataSetDestroyed(TDataSet&) override { master_ = nullptr; }
    void followMaster();

    QString sql_;
    QVariantHash params_;
    TDataSet* master_ = nullptr;
    // The columns of the last append-only open, and the text they came from.
    QList<FieldDef> appendColumns_;
    QString appendSql_;
    int sources_ = 0;       // rows the statement had at the open
    int nextSource_ = 0;    // where the last read ended: a walk down the list reads longer runs
    int run_ = kPageRows;
    struct Held {
        int first, end, near;  // sources [first, end), read into rows around `near`
    };
    QList<Held> held_;      // runs read, the oldest first
    int reads_ = 0;
    bool changed_ = false;                 // a row was edited, appended or deleted since the open
    bool keyed_ = false;                   // rows are read by their keys
    std::vector<QVector<QVariant>> keys_;  // by source, once keyed
    QList<int> keyFields_;
};

}  // namespace kv
