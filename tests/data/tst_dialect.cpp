// Translation of the local dialect into each engine's text.
#include "data/Dialect.h"

#include <QtTest>

using namespace kv;

// Checks TranslateSql's output for the file engine and for the server, the parameter names it
// collects, and the option that leaves parameters alone.
class TestDialect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // params lists each named parameter once, in order of first use. Its position is the number n
    // in ?n.
    void translates_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QStringList>("params");
        const QStringList none;
        QTest::newRow("bare table") << "SELECT * FROM KV_CLIENT_TABLE" << "SELECT * FROM KV_CLIENT_TABLE" << none;
        // The .DB suffix is removed after a table name, and the spacing around it is left as
        // written.
        QTest::newRow(".DB suffix") << "SELECT  *  FROM  KV_CLIENT_TABLE.DB WHERE A=1"
                                    << "SELECT  *  FROM  KV_CLIENT_TABLE WHERE A=1" << none;
        QTest::newRow("lower .db") << "select * from kv_client_table.db" << "select * from kv_client_table" << none;
        // Quotes around a suffixed table name are dropped too. An :OLD_ parameter is compared with
        // IS, so a stored null matches a null value.
        QTest::newRow("quoted .DB") << "update \"KV_CLIENT_TABLE.DB\" set A = :A where B = :OLD_B"
                                    << "update KV_CLIENT_TABLE set A = ?1 where B IS ?2"
                                    << QStringList{"A", "OLD_B"};
        // Here .DB follows an alias, so it is a column name and stays.
        QTest::newRow("alias.column kept") << "SELECT A.DB FROM T A" << "SELECT A.DB FROM T A" << none;
        // m/d/yyyy literals compared with a date column become zero-padded yyyy-mm-dd, as in
        // '2/1/2024' to '2024-02-01'. This holds on either side of the comparison and with an
        // alias prefix.
        QTest::newRow("date literal") << "WHERE SELL_DATE >= '01/31/2024' AND S.SELL_DATE < '2/1/2024'"
                                      << "WHERE SELL_DATE >= '2024-01-31' AND S.SELL_DATE < '2024-02-01'" << none;
        QTest::newRow("date on the left") << "WHERE '12/25/2026'<=A.BILL_DATE"
                                          << "WHERE '2026-12-25'<=A.BILL_DATE" << none;
        // Both BETWEEN bounds are converted, but the same literal compared with NOTE stays as
        // typed.
        QTest::newRow("between dates") << "WHERE BILL_DATE BETWEEN '1/1/2024' AND '12/31/2024' AND NOTE = '1/1/2024'"
                                       << "WHERE BILL_DATE BETWEEN '2024-01-01' AND '2024-12-31' AND NOTE = '1/1/2024'"
                                       << none;
        QTest::newRow("derived column") << "WHERE D >= '01/31/2024'" << "WHERE D >= '2024-01-31'" << none;
        // Month 13 and non-numeric parts are not dates and pass through unchanged.
        QTest::newRow("not a date") << "WHERE SELL_DATE = '13/01/2024' OR SELL_DATE = 'a/b'"
                                    << "WHERE SELL_DATE = '13/01/2024' OR SELL_DATE = 'a/b'" << none;
        // Text that looks like a date is stored and found as typed.
        QTest::newRow("text compared") << "WHERE ENDPRODUCT_NAME = '12/25/2026' OR G.NOTE<>'1/2/2024'"
                                       << "WHERE ENDPRODUCT_NAME = '12/25/2026' OR G.NOTE<>'1/2/2024'" << none;
        // In an UPDATE the target column decides: NOTE keeps the text and EDIT_DATE gets the
        // converted date.
        QTest::newRow("update sets text and date")
            << "UPDATE BOM_ENDPRODUCT_TABLE SET NOTE = '12/25/2026', EDIT_DATE = '12/25/2026'"
            << "UPDATE BOM_ENDPRODUCT_TABLE SET NOTE = '12/25/2026', EDIT_DATE = '2026-12-25'" << none;
        // In an INSERT each value is matched to its column by position, so only the CREATE_DATE
        // value changes.
        QTest::newRow("insert values by column")
            << "INSERT INTO BOM_ENDPRODUCT_TABLE.DB (ENDPRODUCT_NAME,NOTE,CREATE_DATE) VALUES ('12/25/2026', "
               "'1/2/2024','12/25/2026')"
            << "INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_NAME,NOTE,CREATE_DATE) VALUES ('12/25/2026', "
               "'1/2/2024','2026-12-25')"
            << none;
        // Every VALUES row is matched against the same column list.
        QTest::newRow("insert of several rows")
            << "INSERT INTO T (NOTE,CREATE_DATE) VALUES ('1/2/2024','1/2/2024'), ('3/4/2024', '3/4/2024')"
            << "INSERT INTO T (NOTE,CREATE_DATE) VALUES ('1/2/2024','2024-01-02'), ('3/4/2024', '2024-03-04')" << none;
        // Only a lone literal is converted; a concatenated expression stays as written.
        QTest::newRow("insert of a joined text") << "INSERT INTO T (CREATE_DATE) VALUES ('x' || '1/2/2024')"
                                                 << "INSERT INTO T (CREATE_DATE) VALUES ('x' || '1/2/2024')" << none;
        // Literals in the select list and inside function arguments are never converted.
        QTest::newRow("select list and function") << "SELECT '1/2/2024', UPPER('1/2/2024') FROM T"
                                                  << "SELECT '1/2/2024', UPPER('1/2/2024') FROM T" << none;
        // Text inside quotes is not scanned for parameters, so :X stays and no parameter is
        // listed.
        QTest::newRow("colon in literal") << "SELECT * FROM T WHERE S = '12:30 :X'"
                                          << "SELECT * FROM T WHERE S = '12:30 :X'" << none;
        // A doubled quote does not end the literal, so :P stays inside it.
        QTest::newRow("quote in literal") << "WHERE N = 'O''Brien :P'" << "WHERE N = 'O''Brien :P'" << none;
        QTest::newRow("old value matches null") << "where A = :OLD_A and B=:B" << "where A IS ?1 and B=?2"
                                                << QStringList{"OLD_A", "B"};
        // A repeated name reuses its first number and is listed only once.
        QTest::newRow("param once") << "WHERE A = :ID OR B = :ID" << "WHERE A = ?1 OR B = ?1" << QStringList{"ID"};
        // The keyword is matched regardless of case, and the strftime result is cast to INTEGER so
        // arithmetic on it works.
        QTest::newRow("extract") << "SELECT EXTRACT(YEAR FROM SELL_DATE)*100 + extract(month from SELL_DATE) FROM T"
                                 << "SELECT CAST(strftime('%Y', SELL_DATE) AS INTEGER)*100 + "
                                    "CAST(strftime('%m', SELL_DATE) AS INTEGER) FROM T"
                                 << none;
        QTest::newRow("extract day nested") << "WHERE EXTRACT(DAY FROM (D))= 5"
                                            << "WHERE CAST(strftime('%d', (D)) AS INTEGER)= 5" << none;
        // FROM becomes the second argument of substr and FOR the third, and the FOR part may be
        // left out.
        QTest::newRow("substring") << "SELECT SUBSTRING(BILL_ID FROM 1 FOR 4) FROM T"
                                   << "SELECT substr(BILL_ID, 1, 4) FROM T" << none;
        QTest::newRow("substring no for") << "SELECT SUBSTRING(A FROM 3) FROM T" << "SELECT substr(A, 3) FROM T"
                                          << none;
        // Nested rewrites compose: the EXTRACT inside the FROM part is translated first.
        QTest::newRow("substring of extract")
            << "SUBSTRING(X FROM EXTRACT(DAY FROM D) FOR (1+2))"
            << "substr(X, CAST(strftime('%d', D) AS INTEGER), (1+2))" << none;
        QTest::newRow("chinese text") << "WHERE STATUS ='未结帐'" << "WHERE STATUS ='未结帐'" << none;
    }
    void translates() {
        QFETCH(QString, local);
        QFETCH(QString, sqlite);
        QFETCH(QStringList, params);
        // The result carries both the rewritten text and the parameter names.
        const Translation tr = TranslateSql(local);
        QCOMPARE(tr.sql, sqlite);
        QCOMPARE(tr.parameters, params);
        // a second call answers from the cache with the same text
        QCOMPARE(TranslateSql(local).sql, sqlite);
    }

    // The server's text: what PostgreSQL needs for the same results as the file's engine.
    void translatesForTheServer_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        // Parameters become $n and reuse their number on repetition. IS NOT DISTINCT FROM takes
        // the place of IS, so nulls still match.
        QTest::newRow("parameters") << "update \"KV_CLIENT_TABLE.DB\" set A = :A where B = :OLD_B AND C = :A"
                                    << "update KV_CLIENT_TABLE set A = $1 where B IS NOT DISTINCT FROM $2 AND C = $1";
        // Unnamed expressions get their written text as their name, so result columns are named as
        // on the file engine. Plain and already-named columns are left alone, and DISTINCT_COL is
        // not taken for DISTINCT.
        QTest::newRow("expressions named as written")
            << "SELECT COUNT(*), SUM(SELL_MONEY), M.SELL_ID, SELL_ID AS X, MAX(Y) Z, DISTINCT_COL FROM T M"
            << "SELECT COUNT(*) AS \"COUNT(*)\", SUM(SELL_MONEY) AS \"SUM(SELL_MONEY)\", M.SELL_ID, SELL_ID AS X, MAX(Y) Z, "
               "DISTINCT_COL FROM T M";
        // SQLite sorts nulls first in ascending order, while PostgreSQL sorts them last by
        // default. Ascending keys therefore get NULLS FIRST and DESC keys get NULLS LAST.
        QTest::newRow("nulls sort first")
            << "SELECT A FROM T ORDER BY A, B DESC" << "SELECT A FROM T ORDER BY A NULLS FIRST, B DESC NULLS LAST";
        QTest::newRow("nulls in a sub-select")
            << "SELECT * FROM T WHERE A IN (SELECT A FROM U ORDER BY A) ORDER BY B"
            << "SELECT * FROM T WHERE A IN (SELECT A FROM U ORDER BY A NULLS FIRST) ORDER BY B NULLS FIRST";
        // The null order goes before FOR UPDATE so that clause stays last.
        QTest::newRow("rows locked in order")
            << "SELECT 1 FROM T G WHERE A = :A ORDER BY G.A, G.B FOR UPDATE"
            << "SELECT 1 FROM T G WHERE A = $1 ORDER BY G.A NULLS FIRST, G.B NULLS FIRST FOR UPDATE";
        // PostgreSQL treats backslash as LIKE's default escape, so ESCAPE '' keeps a backslash
        // literal as on the file engine. An existing ESCAPE clause is kept.
        QTest::newRow("like has no escape")
            << "WHERE N LIKE '%a\\b%' AND M NOT LIKE :P OR K LIKE 'x' ESCAPE '!'"
            << "WHERE N LIKE '%a\\b%' ESCAPE '' AND M NOT LIKE $1 ESCAPE '' OR K LIKE 'x' ESCAPE '!'";
        // The parenthesised expression and SELL_MONEY are cast to TEXT before LIKE, while N is
        // not.
        QTest::newRow("like on a number") << "WHERE (10 * A + B) Like '%2001%' AND SELL_MONEY LIKE '%5%' AND N LIKE 'a%'"
                                          << "WHERE CAST((10 * A + B) AS TEXT) Like '%2001%' ESCAPE '' AND CAST(SELL_MONEY AS TEXT) "
                                             "LIKE '%5%' ESCAPE '' AND N LIKE 'a%' ESCAPE ''";
        QTest::newRow("select without from") << "SELECT 1 WHERE 1 = 0" << "SELECT 1 WHERE 1 = 0";
        QTest::newRow("select and limit") << "SELECT 'k', 40+2 LIMIT 1" << "SELECT 'k' AS \"'k'\", 40+2 AS \"40+2\" LIMIT 1";
        // An unnamed sub-select in FROM gets the name kv_sub1, since PostgreSQL versions before 16
        // require one.
        QTest::newRow("sub-select named") << "SELECT * FROM (SELECT A FROM T) WHERE A = 1"
                                          << "SELECT * FROM (SELECT A FROM T) kv_sub1 WHERE A = 1";
        QTest::newRow("sub-select with a name") << "SELECT * FROM (SELECT A FROM T) X" << "SELECT * FROM (SELECT A FROM T) X";
        // The date text is cast to DATE, with an empty text turned into null first, and the
        // extracted part is cast to INTEGER.
        QTest::newRow("extract") << "WHERE EXTRACT(YEAR FROM SUM_DATE) <=2024"
                                 << "WHERE CAST(EXTRACT(YEAR FROM CAST(NULLIF(CAST(SUM_DATE AS TEXT), '') AS DATE)) AS "
                                    "INTEGER) <=2024";
        QTest::newRow("substring") << "SELECT SUBSTRING(BILL_ID FROM 1 FOR 4) FROM T"
                                   << "SELECT substr(CAST(BILL_ID AS TEXT), 1, 4) AS \"SUBSTRING(BILL_ID FROM 1 FOR 4)\" FROM T";
        QTest::newRow("instr and real") << "WHERE instr(N, :T) > 0 AND CAST(X AS REAL) > 1"
                                        << "WHERE strpos(N, $1) > 0 AND CAST(X AS DOUBLE PRECISION) > 1";
        // The GLOB pattern becomes an anchored regular expression, with * rewritten as .*.
        QTest::newRow("glob") << "WHERE X <> '' AND X NOT GLOB '*[^0-9]*'" << "WHERE X <> '' AND X   !~ '^.*[^0-9].*$'";
        // group_concat becomes string_agg with its argument cast to TEXT, and the separator ',' is
        // added where none was given. IFNULL becomes COALESCE.
        QTest::newRow("group_concat") << "SELECT group_concat(A || '=' || IFNULL(B,''), ',') AS L, group_concat(C) AS M FROM T"
                                      << "SELECT string_agg(CAST(A || '=' || COALESCE(B,'') AS TEXT), ',') AS L, "
                                         "string_agg(CAST(C AS TEXT), ',') AS M FROM T";
        // Anonymous ? markers are numbered left to right; a ? inside quotes is left alone.
        QTest::newRow("anonymous parameters") << "INSERT INTO T (A,B) VALUES (?,?), (?, '?')"
                                              << "INSERT INTO T (A,B) VALUES ($1,$2), ($3, '?')";
        QTest::newRow("quoted plain names") << "CREATE INDEX \"IX_A_1\" ON \"KV_A_TABLE\" (\"ID\")"
                                            << "CREATE INDEX IX_A_1 ON KV_A_TABLE (ID)";
        // A unary plus is dropped, while the binary plus in D + E stays.
        QTest::newRow("unary plus off an index") << "WHERE +A IN (SELECT B FROM T) AND (+C = 1) AND D + E > 2"
                                                 << "WHERE A IN (SELECT B FROM T) AND (C = 1) AND D + E > 2";
    }
    void translatesForTheServer() {
        QFETCH(QString, local);
        QFETCH(QString, server);
        // The second argument turns parameter parsing on; the third selects the server's engine.
        QCOMPARE(TranslateSql(local, true, EngineKind::Postgres).sql, server);
    }

    void parameterParsingOff() {
        // With parameter parsing off, :A is kept as written and no parameter names are collected.
        const Translation tr = TranslateSql(QStringLiteral("SELECT :A FROM T"), false);
        QVERIFY(tr.parameters.isEmpty());
        QCOMPARE(tr.sql, QStringLiteral("SELECT :A FROM T"));
    }
};

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
