/*
 * Runs the cashier's goods look-up against BOM_ENDPRODUCT_TABLE and keeps the name index it uses.
 * lookupWhere picks the filter by engine kind, and lookupStatement binds T, P and N only where
 * that filter names them. readRows turns each result row into a GoodsForSale by column position,
 * using the order in kColumns. The index functions create, rebuild and check an fts5 trigram table
 * with its triggers on the file engine; on Postgres they only create a gin trigram index or return
 * at once.
 */
#include "data/GoodsLookup.h"

#include "data/Database.h"
#include "data/Engine.h"

#include <algorithm>

namespace kv {
namespace {

// readRows reads these columns by position, so adding or moving a column here means changing
// readRows to match.
const char* const kColumns =
    "ENDPRODUCT_TYPE_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE,"
    "ENDPRODUCT_RECORD_ID";

// Reads until the statement runs out of rows; no rows gives an empty list.
QList<GoodsForSale> readRows(Statement& st) {
    QList<GoodsForSale> rows;
    while (st.next()) {
        GoodsForSale g;
        g.typeId = st.value(0).toString();
        g.code = st.value(1).toString();
        g.name = st.value(2).toString();
        g.unit = st.value(3).toString();
        g.sellPrice = st.value(4).toDouble();
        g.memberPrice = st.value(5).toDouble();
        g.costPrice = st.value(6).toDouble();
        g.recordId = st.value(7).toString();
        rows.append(g);
    }
    return rows;
}

// A phrase of the trigram index: the text in double quotes, inner quotes doubled.
QString phrase(const QString& text) {
    // Example: ab"c becomes "ab""c", so MATCH takes the whole text as one phrase and not as query
    // syntax.
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The goods the look-up finds. On the file the index finds names by three characters
// and more; one or two characters (the most typed: 可乐, 牛奶) are matched over the names
// alone. On the server its trigram index serves LIKE. Either way instr() keeps exactly
// the rows that contain the text, as typed (it may hold % or _).
QString lookupWhere(Database& db, const QString& text, const QString& narrow) {
    QString where;
    // LIKE with %text% lets the trigram index narrow the rows, but a typed % or _ is a wildcard
    // there; instr then keeps only names that hold the text literally.
    if (db.engine().kind() == EngineKind::Postgres)
        where = QStringLiteral("(ENDPRODUCT_ID = :T OR (ENDPRODUCT_NAME LIKE :P AND instr(ENDPRODUCT_NAME, :T) > 0))");
    else {
        // toUcs4 counts characters, not UTF-16 units. Example: 可乐 counts 2, so there is no index
        // prefilter and only the instr test runs; 可口可乐 counts 4 and first goes through the index.
        if (text.toUcs4().size() >= 3)
            where = QStringLiteral("rowid IN (SELECT rowid FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :T "
                                   "UNION SELECT rowid FROM GOODS_NAME_INDEX WHERE GOODS_NAME_INDEX MATCH :P) AND ");
        where += QStringLiteral("(ENDPRODUCT_ID = :T OR instr(ENDPRODUCT_NAME, :T) > 0)");
    }
    // The :N clause is only added when narrow is non-empty, so N appears as a parameter only then.
    if (!narrow.isEmpty()) where += QStringLiteral(" AND (instr(ENDPRODUCT_ID, :N) > 0 OR instr(ENDPRODUCT_NAME, :N) > 0)");
    return where;
}

Statement lookupStatement(Database& db, const QString& sql, const QString& text, const QString& narrow) {
    Statement st = db.prepare(sql);
    st.bind(QStringLiteral("T"), text);
    // P exists only in the Postgres filter or in the file filter for three or more characters, so
    // it is bound only when the prepared statement lists it.
    if (st.parameters().contains(QStringLiteral("P")))
        st.bind(QStringLiteral("P"), db.engine().kind() == EngineKind::Postgres ? QLatin1Char('%') + text + QLatin1Char('%')
                                                                                 : phrase(text));
    if (st.parameters().contains(QStringLiteral("N"))) st.bind(QStringLiteral("N"), narrow);
    return st;
}

}  // namespace

QList<GoodsForSale> LookupGoodsForSale(Database& db, const QString& text) {
    // The two-argument arg fills %1 and %2 in a single pass, so a % in the filled-in text is not
    // taken as a placeholder.
    Statement st = lookupStatement(db, QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE %2 ORDER BY ENDPRODUCT_NAME")
                                           .arg(QLatin1String(kColumns), lookupWhere(db, text, {})),
                                   text, {});
    return readRows(st);
}

int CountGoodsForSale(Database& db, const QString& text, const QString& narrow) {
    Statement st = lookupStatement(db, QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ") + lookupWhere(db, text, narrow),
                                   text, narrow);
    // COUNT(*) gives one row; the 0 is only used when no row is read.
    return st.next() ? st.value(0).toInt() : 0;
}

// The code and record id break ties between equal names, so pages neither repeat nor skip a row.
QList<GoodsForSale> GoodsForSalePage(Database& db, const QString& text, const QString& narrow, int offset, int count) {
    // A negative count or offset is clamped to 0; count 0 gives LIMIT 0 and so an empty page.
    Statement st = lookupStatement(db,
                                   QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE %2 ORDER BY ENDPRODUCT_NAME, ENDPRODUCT_ID, ENDPRODUCT_RECORD_ID "
                                                  "LIMIT %3 OFFSET %4")
                                       .arg(QLatin1String(kColumns), lookupWhere(db, text, narrow))
                                       .arg(qMax(0, count))
                                       .arg(qMax(0, offset)),
                                   text, narrow);
    return readRows(st);
}

// Runs one query per code and appends the results in the list's order. A duplicate code adds its
// rows twice, and each code's rows are ordered by name.
QList<GoodsForSale> LookupGoodsByCodes(Database& db, const QStringList& codes) {
    QList<GoodsForSale> rows;
    for (const QString& code : codes) {
        Statement st = db.prepare(QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :C ORDER BY ENDPRODUCT_NAME")
                                      .arg(QLatin1String(kColumns)));
        st.bind(QStringLiteral("C"), code);
        rows += readRows(st);
    }
    return rows;
}

QList<GoodsForSale> LookupGoodsForSaleByScan(Database& db, const QString& text) {
    // This is the lookupWhere filter without any index prefilter, so every row of the table is
    // tested.
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE ((ENDPRODUCT_ID = :T) OR "
                                             "(instr(ENDPRODUCT_NAME, :T) > 0)) ORDER BY ENDPRODUCT_NAME")
                                  .arg(QLatin1String(kColumns)));
    st.bind(QStringLiteral("T"), text);
    return readRows(st);
}

void CreateGoodsNameIndex(Database& db) {
    if (db.engine().kind() == EngineKind::Postgres) {
        // No pending list: after an import every scan would read it until a vacuum came.
        db.engine().exec(QStringLiteral("CREATE INDEX IF NOT EXISTS GOODS_NAME_TRGM ON BOM_ENDPRODUCT_TABLE USING gin "
                                        "(ENDPRODUCT_NAME gin_trgm_ops) WITH (fastupdate = off)"));
        return;
    }
    // The triggers keep the external-content table in step: delete passes the old name with the
    // 'delete' command; update, fired only when ENDPRODUCT_NAME changes, deletes the old entry and
    // then inserts the new one.
    for (const char* sql : {
             "CREATE VIRTUAL TABLE IF NOT EXISTS GOODS_NAME_INDEX USING fts5(ENDPRODUCT_NAME, "
             "content='BOM_ENDPRODUCT_TABLE', content_rowid='rowid', tokenize='trigram')",
             "CREATE TRIGGER IF NOT EXISTS GOODS_NAME_INDEX_INSERT AFTER INSERT ON BOM_ENDPRODUCT_TABLE BEGIN "
             "INSERT INTO GOODS_NAME_INDEX(rowid, ENDPRODUCT_NAME) VALUES (new.rowid, new.ENDPRODUCT_NAME); END",
             "CREATE TRIGGER IF NOT EXISTS GOODS_NAME_INDEX_DELETE AFTER DELETE ON BOM_ENDPRODUCT_TABLE BEGIN "
             "INSERT INTO GOODS_NAME_INDEX(GOODS_NAME_INDEX, rowid, ENDPRODUCT_NAME) "
             "VALUES ('delete', old.rowid, old.ENDPRODUCT_NAME); END",
             "CREATE TRIGGER IF NOT EXISTS GOODS_NAME_INDEX_UPDATE AFTER UPDATE OF ENDPRODUCT_NAME ON BOM_ENDPRODUCT_TABLE BEGIN "
             "INSERT INTO GOODS_NAME_INDEX(GOODS_NAME_INDEX, rowid, ENDPRODUCT_NAME) "
             "VALUES ('delete', old.rowid, old.ENDPRODUCT_NAME); "
             "INSERT INTO GOODS_NAME_INDEX(rowid, ENDPRODUCT_NAME) VALUES (new.rowid, new.ENDPRODUCT_NAME); END",
         })
        db.execute(QString::fromLatin1(sql));
    // The triggers only cover later changes, so rows that are already in the table are indexed
    // here.
    RebuildGoodsNameIndex(db);
}

void RebuildGoodsNameIndex(Database& db) {
    if (db.engine().kind() == EngineKind::Postgres) return;  // the server keeps its index itself
    // The fts5 'rebuild' command drops the index contents and reads every row of the content table
    // again.
    db.execute(QStringLiteral("INSERT INTO GOODS_NAME_INDEX(GOODS_NAME_INDEX) VALUES ('rebuild')"));
}

bool GoodsNameIndexIsSound(Database& db) {
    if (db.engine().kind() == EngineKind::Postgres) return true;
    try {
        // With rank 1 the integrity check also compares the index with the content table. Any
        // exception, including a failure unrelated to the index, gives false.
        db.execute(QStringLiteral("INSERT INTO GOODS_NAME_INDEX(GOODS_NAME_INDEX, rank) VALUES ('integrity-check', 1)"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kv
