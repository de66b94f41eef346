#pragma once
// Many rows with few statements: work that would send one statement per row (a
// settlement's thousands of goods) sends its computed rows in multi-row INSERTs of a few
// hundred rows into a temporary table, and changes the real table with one statement
// joining it. On a server each statement is a round trip; here they are a handful.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

class Database;

// A temporary table of this connection, empty: made when missing, emptied otherwise.
// `columns` as in CREATE TABLE ("ID TEXT, N DOUBLE PRECISION").
void FreshTempTable(Database& db, const QString& name, const QString& columns);

// Every row into the table, its values bound as parameters, in the columns' order.
void InsertRows(Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

}  // namespace kv
