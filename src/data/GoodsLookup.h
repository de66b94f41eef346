#pragma once
// The cashier's goods look-up: the goods whose code equals the text or whose name
// contains it, ordered by name. The text is literal (quotes, % and _ match themselves).
// Names are found through a trigram index kept in step with the goods table by
// triggers, so a scan never reads the whole catalogue.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kv {

class Database;

struct GoodsForSale {
    QString typeId, code, name, unit, recordId;
    double sellPrice = 0, memberPrice = 0, costPrice = 0;
};

QList<GoodsForSale> LookupGoodsForSale(Database& db, const QString& text);

// The same look-up read a page at a time, for a list that shows its rows as they come
// into view: how many goods it finds, and `count` of them from `offset` on, in its
// order (by name). A narrowing text keeps only goods whose code or name also holds it.
int CountGoodsForSale(Database& db, const QString& text, const QString& narrow = {});
QList<GoodsForSale> GoodsForSalePage(Database& db, const QString& text, const QString& narrow, int offset, int count);

// Goods whose code is one of the codes, ordered by code (a scale's PLU as printed and
// without its leading zeros).
QList<GoodsForSale> LookupGoodsByCodes(Database& db, const QStringList& codes);

// The same rows by the plain statement (a scan), for comparison in tests and benchmarks.
QList<GoodsForSale> LookupGoodsForSaleByScan(Database& db, const QString& text);

// Creates the index and its triggers when missing and fills it (schema step).
void CreateGoodsNameIndex(Database& db);
// Fills the index anew from the goods table: after the table was packed or rebuilt.
void RebuildGoodsNameIndex(Database& db);
// Whether the index matches the goods table row for row.
bool GoodsNameIndexIsSound(Database& db);

}  // namespace kv
