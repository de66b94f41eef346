#pragma once
// Numbers filled into new rows: time stamps and serials that continue the largest
// number stored, per year, month or day where the number carries a date.

#include <QDateTime>
#include <QString>
#include <optional>

namespace kv {

// "yymmddhhnnss" of the moment, for ids that carry a counter of their own.
QString TimeStampText(const QDateTime& now = QDateTime::currentDateTime());
// Prefix + "yymmddhhnnss", never repeated within this process for one prefix of one
// scope (the column it fills), and never waiting: a second id of one prefix and scope
// within the same second takes the next second (it runs ahead of the clock by as many
// seconds as ids were made in a burst). Ids made on other machines are told apart where
// the row is saved: a taken id is made again (TKVQuery, FreeTimeStampId).
QString TimeStampId(const QString& prefix = {}, const QDateTime& now = QDateTime::currentDateTime(),
                    const QString& scope = {});

// A record id for a row the caller writes itself, inside its transaction on `db`: the
// table's numbers are taken in turn with other processes (Database::serialize on the
// table's name) and an id that is stored already in `column` is made again.
class Database;
QString FreeTimeStampId(Database& db, const QString& prefix, const QString& table, const QString& column);

struct SerialRequest {
    QString kind;            // "C", "Y", "M", "D"
    QString field;
    QString table;
    QString prefix;
    int width = 0;
    QString extraCondition;  // SQL
    QString monthKey;        // YYYYMM
    QString dayKey;          // YYYYMMDD
};

// The statement that finds the largest stored serial.
QString SerialStatement(const SerialRequest& r);
// The next number, with prefix and date key; empty when the kind needs a key it lacks.
std::optional<QString> NextSerialNumber(const SerialRequest& r, const QString& databaseName);

}  // namespace kv
