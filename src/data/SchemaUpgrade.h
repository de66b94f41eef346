#pragma once
// Schema versions. A database records the version of its schema; opening an older one
// upgrades it step by step in one transaction, after a copy of the file has been kept
// in the data directory's "upgrade-copies" folder. A newer one is refused untouched.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kv {

class Database;

// The schema this program creates and expects.
int CurrentSchemaVersion();

// The version a database records; databases made before versions were kept count as 1.
int StoredSchemaVersion(Database& db);
void SetStoredSchemaVersion(Database& db, int version);

struct SchemaStep {
    int to;                   // the version after the step
    const char* what;         // one line for logs and the admin tool
    std::function<void(Database&)> run;
};
const std::vector<SchemaStep>& SchemaSteps();
// Every step on a new database: steps are written so that running one on a schema
// that has its change already does nothing.
void RunSchemaSteps(Database& db);
// Every table, index and look-up index of the current schema and its version, without
// the reference rows (a new shop gets those too: Database::createSchema).
void CreateEmptySchema(Database& db);

struct SchemaUpgradeResult {
    int from = 0;
    int to = 0;
    QString copyPath;         // the copy kept before upgrading, empty when nothing ran
    QStringList done;         // what each step did
};

// Brings the open database to the current version. Throws DatabaseError when the
// database is newer than the program or a step fails; then nothing has changed.
SchemaUpgradeResult UpgradeSchema(Database& db);

// Replaces every password still kept in clear in SYS_USER_TABLE by its hash; hashes
// are recognised and left alone, so it never hashes twice. A null password stays null
// (it never matched). Returns how many were hashed.
int HashPlainPasswords(Database& db);

// The covering indexes of the sales and purchase lines that the two goods reports
// read in goods order; nothing happens when they are there.
void CreateGoodsReportIndexes(Database& db);
// Kept ticket lines gain their ticket's date, filled from the tickets, with the indexes
// of the date-range sums.
void CreateLineDateColumn(Database& db);
// Program rows of the reference rows that a stored group lacks, granted to the system users.
void AddMissingPrograms(Database& db);

// The message for a database newer than the program.
QString SchemaTooNewText(int stored, int current);
// The first line when an upgrade is due but others use the shop.
QString SchemaUpgradeBlockedText(int stored, int current);

}  // namespace kv
