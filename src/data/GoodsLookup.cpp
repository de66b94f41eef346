#include "data/GoodsLookup.h"

#include "data/Database.h"
#include "data/Engine.h"

#include <algorithm>

namespace kv {
namespace {

const char* const kColumns =
    "ENDPRODUCT_TYPE_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE,"
    "ENDPRODUCT_RECORD_ID";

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
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

QList<GoodsForSale> LookupGoodsForSale(Database& db, const QString& text) {
    // The index finds names by three characters and more; one or two characters (the
    // most typed: 可乐, 牛奶) are matched over the names alone. Either way instr() keeps
    // exactly the rows that contain the text, as typed.
    QString sql;
    if (db.engine().kind() == EngineKind::Postgres) {
        // The server's trigram index serves LIKE; instr() keeps exactly the rows that
        // contain the text (the typed text may hold % or _).
        sql = QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :T OR (ENDPRODUCT_NAME LIKE :P AND "
                             "instr(ENDPRODUCT_NAME, :T) > 0) ORDER BY ENDPRODUCT_NAME")
                  .arg(QLatin1String(kColumns));
        Statement st = db.prepare(sql);
        st.bind(QStringLiteral("T"), text);
        st.bind(QStringLiteral("P"), QLatin1Char('%') + text + QLatin1Char('%'));
        return readRows(st);
    }
    if (text.toUcs4().size() >= 3) {
        sql = QStringLiteral(
                  "SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE rowid IN ("
                  "SELECT rowid FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :T "
                  "UNION SELECT rowid FROM GOODS_NAME_INDEX WHERE GOODS_NAME_INDEX MATCH :P) "
                  "AND (ENDPRODUCT_ID = :T OR instr(ENDPRODUCT_NAME, :T) > 0) ORDER BY ENDPRODUCT_NAME")
                  .arg(QLatin1String(kColumns));
    } else {
        sql = QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :T OR instr(ENDPRODUCT_NAME, :T) > 0 "
                             "ORDER BY ENDPRODUCT_NAME")
                  .arg(QLatin1String(kColumns));
    }
    Statement st = db.prepare(sql);
    st.bind(QStringLiteral("T"), text);
    if (st.parameters().contains(QStringLiteral("P"))) st.bind(QStringLiteral("P"), phrase(text));
    return readRows(st);
}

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
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM BOM_ENDPRODUCT_TABLE WHERE ((ENDPRODUCT_ID = :T) OR "
                                             "(instr(ENDPRODUCT_NAME, :T) > 0)) ORDER BY ENDPRODUCT_NAME")
                                  .arg(QLatin1String(kColumns)));
    st.bind(QStringLiteral("T"), text);
    return readRows(st);
}

void CreateGoodsNameIndex(Database& db) {
    if (db.engine().kind() == EngineKind::Postgres) {
        db.engine().exec(QStringLiteral("CREATE INDEX IF NOT EXISTS GOODS_NAME_TRGM ON BOM_ENDPRODUCT_TABLE USING gin "
                                        "(ENDPRODUCT_NAME gin_trgm_ops)"));
        return;
    }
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
    RebuildGoodsNameIndex(db);
}

void RebuildGoodsNameIndex(Database& db) {
    if (db.engine().kind() == EngineKind::Postgres) return;  // the server keeps its index itself
    db.execute(QStringLiteral("INSERT INTO GOODS_NAME_INDEX(GOODS_NAME_INDEX) VALUES ('rebuild')"));
}

bool GoodsNameIndexIsSound(Database& db) {
    if (db.engine().kind() == EngineKind::Postgres) return true;
    try {
        db.execute(QStringLiteral("INSERT INTO GOODS_NAME_INDEX(GOODS_NAME_INDEX, rank) VALUES ('integrity-check', 1)"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kv
