#pragma once
// The engine's whole-file work behind one small interface (the table utility of the
// old engine): a consistent copy of a live database, packing, verifying a table or the
// whole file against the schema, and rebuilding a damaged file from what can be read.
// Business code calls these and never the engine's own statements.

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// Writes the open database as one consistent state into a new file (never the live
// file and its journal). Throws EngineError.
void TUSnapshot(Database& db, const QString& targetFile);

// Rewrites the database file without its free pages (every table at once). Throws EngineError.
void TUPack(Database& db);

// The engine's integrity check of one table (with its indexes), or of the whole file
// when the table is empty: then also the file against its own header and every row of
// every table read to its end. Empty when sound; otherwise the findings.
QStringList TUVerifyTable(Database& db, const QString& table = {});

// The cheap part of the whole file's check: the file's length, page count and free
// pages against its header (what a copy of the file would silently fill with zeros).
// Empty when sound, and on a database server.
QStringList TUVerifyFileShape(Database& db);

// The integrity check of a database file that is not open (a snapshot); empty when sound.
QStringList TUVerifyFile(const QString& file);

// What the schema expects and the file lacks: missing tables and columns.
QStringList TUVerifySchema(Database& db);

// Integrity and schema together, as one list of problems (empty when sound).
QStringList TUVerifyDatabase(Database& db);

struct RebuildResult {
    QString table;
    qint64 rowsCopied = 0;
    qint64 rowsRefused = 0;  // key violations in the rebuilt table
    QString error;           // the read stopped here; empty when the table was read to its end
    bool complete() const { return error.isEmpty() && rowsRefused == 0; }
};

// Creates a fresh database file in the empty directory newDataDir from the schema and
// copies into it, table by table and row by row, what the damaged database still gives.
// The damaged file is only read.
std::vector<RebuildResult> TURebuildDatabase(Database& damaged, const QString& newDataDir);

}  // namespace kv
