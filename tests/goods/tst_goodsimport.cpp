// The catalogue import: either header style, RFC 4180 quoting, UTF-8 or GBK, updates
// of the same code and name, a code never given to a second goods, only regular files
// of a catalogue's size read, and all-or-nothing with every bad row reported.
#include "data/SqliteEngine.h"
#include "TestDatabase.h"
#include "data/GbkText.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "goods/GoodsImportLogic.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace kv;
using kvtest::TestDatabase;

namespace {
// The database name as a QString, for QueryString and ExecSql.
const QString DB = QString::fromUtf8(kDatabaseName);

// Four CRLF lines using the Chinese header names. They cover a quoted name, one with a comma and
// doubled quotes, an empty member price, an apostrophe, and category paths of one to three levels.
const char* kSample =
    "商品编码,商品名称,单位,商品售价,会员售价,商品成本,商品类别\r\n"
    "6901234567892,\"可口可乐 500ml\",瓶,3.00,2.80,2.10,食品/饮料/碳酸饮料\r\n"
    "6902083881085,\"娃哈哈, \"\"AD钙奶\"\"\",瓶,2.5,,1.6,食品/饮料/乳饮料\r\n"
    "4006381333931,O'Brien 铅笔,支,1.5,1.4,0.8,文具\r\n";
}  // namespace

// Exercises the goods CSV import from bytes, from a path and through the admin command. It checks
// parsing, decoding, validation, updates and automatic codes, and that a failure of any kind
// leaves nothing written.
class TestGoodsImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csvRecords() {
        QString error;
        const auto recs = ParseCsv(QStringLiteral("a,\"b,\"\"c\"\"\nd\",e\r\n\r\nf,,\n"), &error);
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs[0].fields, (QStringList{"a", "b,\"c\"\nd", "e"}));
        QCOMPARE(recs[1].line, 4);
        QCOMPARE(recs[1].fields, (QStringList{"f", "", ""}));
        QVERIFY(ParseCsv(QStringLiteral("a,\"b\n"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void importsThenUpdates_data() {
        QTest::addColumn<bool>("gbk");
        QTest::newRow("utf-8") << false;
        QTest::newRow("gbk") << true;
    }
    void importsThenUpdates() {
        QFETCH(bool, gbk);
        TestDatabase t;
        const QString text = QString::fromUtf8(kSample);
        // The same sample as GBK or UTF-8 must decode back to the identical text before import.
        const QByteArray bytes = gbk ? ToGbk(text) : text.toUtf8();
        QCOMPARE(DecodeCsvBytes(bytes), text);
        GoodsImportResult r = ImportGoodsCsvData(bytes);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.added, 3);
        QCOMPARE(r.updated, 0);
        QCOMPARE(QueryString(DB, "SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '6902083881085'"),
                 QStringLiteral("娃哈哈, \"AD钙奶\""));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = 'O''Brien 铅笔' AND SELL_PRICE = 1.5"), 1);
        // Shared prefixes are made once: 食品 and 饮料 serve both drinks, giving five categories.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE"), 5);  // 食品 饮料 碳酸饮料 乳饮料 文具
        // 瓶 is used twice and 支 once, so two units.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE"), 2);
        // Only the row with an empty member price stores NULL in CLIENT_SELL_PRICE.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE CLIENT_SELL_PRICE IS NULL"), 1);
        // Every goods row hangs under its leaf category.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE G JOIN BOM_ENDPRODUCT_TYPE_TABLE T "
                         "ON T.ENDPRODUCT_TYPE_ID = G.ENDPRODUCT_TYPE_ID WHERE T.ENDPRODUCT_TYPE_NAME IN ('碳酸饮料','乳饮料','文具')"),
                 3);

        // Same code and name: updated in place, with the table's column names this time.
        r = ImportGoodsCsvData(QStringLiteral("ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_PRICE,商品类别\n"
                                              "6901234567892,可口可乐 500ml,3.50,食品/饮料/碳酸饮料\n"
                                              "6901234567908,可口可乐 1L,5,食品/饮料/碳酸饮料\n")
                                   .toUtf8());
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(r.added, 1);
        QCOMPARE(r.updated, 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '6901234567892' AND SELL_PRICE = 3.5 "
                         "AND COST_PRICE = 2.1"),
                 1);
        // The second file's category path already exists, so no category is added.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE"), 5);
    }

    // Every refusal names the line and the column; nothing of the file is imported.
    void badRows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing name") << "1,,瓶,1,,,,食品" << "line 3: 商品名称必须有一个值";
        QTest::newRow("bad number") << "1,可乐,瓶,1.2.3,,,,食品" << "line 3: 商品售价不是数字: \"1.2.3\"";
        // 26 copies of one CJK character exceed 50 bytes whether each counts as 2 or 3 bytes.
        QTest::newRow("long name") << "1," + QString(26, QChar(0x6C34)) + ",瓶,1,,,,食品" << "line 3: 商品名称太长 (最多 50 字节)";
        QTest::newRow("deep path") << "1,可乐,瓶,1,,,,a/b/c/d/e" << "line 3: 商品类别只能有四级: \"a/b/c/d/e\"";
        QTest::newRow("no category") << "1,可乐,瓶,1,,,," << "line 3: 商品类别必须有一个值";
        QTest::newRow("negative price") << "1,可乐,瓶,-3,,,,食品" << "line 3: 商品售价不能是负数: \"-3\"";
        QTest::newRow("negative cost") << "1,可乐,瓶,3,-0.5,,,食品" << "line 3: 商品成本不能是负数: \"-0.5\"";
        QTest::newRow("negative stock") << "1,可乐,瓶,3,,-2,,食品" << "line 3: 现存数量不能是负数: \"-2\"";
        // Commas inside a quoted number are refused whether they group thousands or mark decimals.
        QTest::newRow("thousands") << "1,可乐,瓶,\"1,500\",,,,食品" << "line 3: 商品售价中不能有逗号: \"1,500\"";
        QTest::newRow("decimal comma") << "1,可乐,瓶,\"1,50\",,,,食品" << "line 3: 商品售价中不能有逗号: \"1,50\"";
        QTest::newRow("exponent") << "1,可乐,瓶,1e300,,,,食品" << "line 3: 商品售价不是数字: \"1e300\"";
        // Numbers allow at most 8 digits before the point. A 9-digit stock quantity is refused as
        // too large as well.
        QTest::newRow("20 digits") << "1,可乐,瓶,12345678901234567890,,,,食品"
                                   << "line 3: 商品售价太大: \"12345678901234567890\" (小数点前最多 8 位)";
        QTest::newRow("9 digits stock") << "1,可乐,瓶,1,,100000000,,食品" << "line 3: 现存数量太大: \"100000000\"";
        QTest::newRow("8 decimals") << "1,可乐,瓶,1.12345678,,,,食品"
                                    << "line 3: 商品售价的小数位数太多: \"1.12345678\" (最多 2 位小数)";
        // The allowed decimals of 现存数量 depend on the unit. Here 瓶 allows 0, while 公斤 takes 1.250
        // in numbersTheShopKeeps.
        QTest::newRow("decimals of the unit") << "1,可乐,瓶,1,,1.5,,食品"
                                              << "line 3: 现存数量的小数位数太多: \"1.5\" (最多 0 位小数)";
        // Lower limit 10 is over upper limit 5. Column 9 here is 库存上限, per the header.
        QTest::newRow("limits crossed") << "1,可乐,瓶,1,,,10,食品,5" << "line 3: 库存下限大于库存上限: 10 > 5";
        QTest::newRow("line break in name") << "1,\"可\n乐\",瓶,1,,,,食品" << "line 3: 商品名称中不能有换行";
        QTest::newRow("tab in note") << QStringLiteral("1,可乐,瓶,1,,,,食品,,a\tb") << "line 3: 备注中不能有控制字符 (U+0009)";
        QTest::newRow("NUL byte") << QStringLiteral("1,可%1乐,瓶,1,,,,食品").arg(QChar(0)) << "line 3: 商品名称中不能有空字符 (NUL)";
    }
    void badRows() {
        QFETCH(QString, row);
        QFETCH(QString, reason);
        TestDatabase t;
        const GoodsImportResult r = ImportGoodsCsvData(
            (QStringLiteral("商品编码,商品名称,单位,商品售价,商品成本,现存数量,库存下限,商品类别,库存上限,备注\n2,好,瓶,1,,,,食品\n") + row + "\n")
                .toUtf8());
        QCOMPARE(r.errors.size(), 1);
        // Exactly one error; the test checks its start, so text after the reason is free.
        QVERIFY2(r.errors.first().startsWith(reason), qPrintable(r.errors.first()));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 0);
    }

    // What is still a number: leading zeros, trailing zeros past the shop's decimals, a
    // weighed unit's three decimals, equal limits.
    void numbersTheShopKeeps() {
        TestDatabase t;
        // 007.5000 is 7.5, since extra leading and trailing zeros are fine when the value fits 2
        // decimals. 99999999.99 is the largest 8+2 price. 1.250 kilograms uses 3 decimals. Limits
        // 5 and 5 are allowed.
        const GoodsImportResult r = ImportGoodsCsvData(QByteArray(
            "商品名称,单位,商品售价,商品成本,现存数量,库存下限,库存上限,商品类别\n"
            "花生,公斤,007.5000,99999999.99,1.250,5,5,干货\n"));
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE SELL_PRICE = 7.5 AND COST_PRICE = 99999999.99 "
                         "AND ENDPRODUCT_NUMBER = 1.25 AND ENDPRODUCT_MIN_NUMBER = 5"),
                 1);
    }

    // The whole file is refused before anything is written: a repeated header column,
    // lines of two encodings, bytes of neither.
    void badFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // SELL_PRICE names the same field as 商品售价, so the header repeats it in columns 2 and 3.
        QTest::newRow("repeated column") << QByteArray("商品名称,商品售价,SELL_PRICE,商品类别\n好,1,2,食品\n")
                                         << QStringLiteral("line 1: 列名重复: \"SELL_PRICE\" (第2列和第3列)");
        QTest::newRow("repeated category") << QByteArray("商品类别,商品名称,商品类别\n食品,好,饮料\n")
                                           << QStringLiteral("line 1: 列名重复: \"商品类别\" (第1列和第3列)");
        QTest::newRow("utf-8 then gbk") << QByteArray("商品名称,商品类别\n好,食品\n") + ToGbk(QStringLiteral("坏,食品\n"))
                                        << QStringLiteral("line 3: 文件的编码不一致: 第1行是 UTF-8 编码, 这一行不是");
        QTest::newRow("gbk then utf-8") << ToGbk(QStringLiteral("商品名称,商品类别\n好,食品\n")) + QByteArray("坏,食品\n")
                                        << QStringLiteral("line 3: 文件的编码不一致: 这一行是 UTF-8 编码, 第1行不是");
        QTest::newRow("neither") << QByteArray("name,category\n\xff\xff,a\n")
                                 << QStringLiteral("line 2: 这一行既不是 UTF-8 也不是 GBK 编码");
    }
    void badFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TestDatabase t;
        const GoodsImportResult r = ImportGoodsCsvData(bytes);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().startsWith(error), qPrintable(r.errors.first()));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 0);
    }

    // Text that looks like a date is stored as typed, in names, notes, units and
    // categories; the rows' own dates are dates.
    void dateLikeTextAsTyped() {
        // Date-like text stays as typed. The category 12/25/2026 is a path of three levels: 12, 25
        // and 2026.
        TestDatabase t;
        const GoodsImportResult r = ImportGoodsCsvData(
            QByteArray("商品编码,商品名称,单位,备注,商品类别\n12/25/2026,12/25/2026,1/2/2024,12/25/2026,12/25/2026\n"));
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        // CREATE_DATE is stored as today's ISO date.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '12/25/2026' AND "
                         "ENDPRODUCT_NAME = '12/25/2026' AND ENDPRODUCT_UNIT = '1/2/2024' AND NOTE = '12/25/2026' "
                         "AND CREATE_DATE = '" + QDate::currentDate().toString(Qt::ISODate) + "'"),
                 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ENDPRODUCT_UNIT = '1/2/2024'"), 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_NAME IN ('12', '25', '2026')"), 3);
        // A date compared in the local dialect still finds the row.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE CREATE_DATE = " + DateLiteral(QDate::currentDate())), 1);
    }

    // Another process holding the write lock past the import's wait: the import says so
    // in the shop's words and imports nothing; the same file goes in once the lock is free.
    void busyDatabase() {
        // Runs only against a database file, because a second connection must share its lock.
        KVTEST_FILE_ONLY("its single write lock");
        TestDatabase t;
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(t.db().filePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once on the other connection, so the import's
        // writes must wait.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const QByteArray csv("商品名称,单位,商品类别\n好,瓶,食品\n");
        // The second argument is the wait: 1000 gives the message's "等待 1 秒".
        const GoodsImportResult r = ImportGoodsCsvData(csv, 1000);
        QCOMPARE(r.errors, QStringList{QStringLiteral("数据库正被其它程序使用, 等待 1 秒后仍不能写入; 没有导入任何商品资料, 请稍后再试")});
        QCOMPARE(r.added, 0);
        // Committing frees the lock; the same bytes then import one row.
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 0);
        QCOMPARE(ImportGoodsCsvData(csv, 1000).added, 1);
    }

    void badFiveHundredthRowImportsNothing() {
        TestDatabase t;
        QString csv = QStringLiteral("商品编码,商品名称,单位,商品售价,商品类别\n");
        for (int i = 1; i <= 600; ++i)
            csv += QStringLiteral("%1,商品%2,%3,%4,%5\n")
                       .arg(690000000000 + i)
                       .arg(i)
                       .arg(i % 2 ? "瓶" : "袋")
                       .arg(i == 500 ? QStringLiteral("abc") : QString::number(i))
                       .arg(QStringLiteral("类%1/子%2").arg(i % 7).arg(i % 3));
        const GoodsImportResult r = ImportGoodsCsvData(csv.toUtf8());
        QCOMPARE(r.errors, QStringList{QStringLiteral("line 501: 商品售价不是数字: \"abc\"")});
        QCOMPARE(r.added, 0);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 0);
        // The categories and units that lines before 501 would add are not kept either.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE"), 0);
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE"), 0);

        // A failure while writing (a trigger stands in for a full disk) leaves nothing either.
        csv.replace(QStringLiteral(",abc,"), QStringLiteral(",1,"));
        kvtest::RefuseWrites full(QStringLiteral("BEFORE INSERT ON BOM_ENDPRODUCT_TABLE"),
                                  QStringLiteral("NEW.ENDPRODUCT_NAME = '商品550'"));
        const GoodsImportResult failed = ImportGoodsCsvData(csv.toUtf8());
        QCOMPARE(failed.errors, QStringList{QStringLiteral("line 551: 数据保存过程发生错误")});
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 0);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE"), 0);
        // With the trigger gone, the same file imports all 600 rows.
        full.remove();
        const GoodsImportResult ok = ImportGoodsCsvData(csv.toUtf8());
        QVERIFY2(ok.errors.isEmpty(), qPrintable(ok.errors.join('\n')));
        QCOMPARE(ok.added, 600);
    }

    // The command as a newcomer runs it: the sample catalogue goes in; a bad file is
    // reported line by line with exit code 1.
    void adminCommand() {
        // The admin tool is looked for next to the test binary's tree; without it the test is
        // skipped.
        const QString admin = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin");
        if (!QFile::exists(admin)) QSKIP("kvshop-admin is not built in this tree (cmake --build build --target kvshop-admin)");
        QTemporaryDir dir;
        const auto run = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // KVSHOP_HOME points into the temporary folder, so the commands use a fresh home
            // there.
            env.insert(QStringLiteral("KVSHOP_HOME"), dir.path() + QStringLiteral("/home"));
            p.setProcessEnvironment(env);
            p.start(admin, args);
            // Waits up to 60 seconds; the exit code is returned whatever the output.
            p.waitForFinished(60000);
            if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
            if (err) *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QCOMPARE(run({QStringLiteral("create-database"), dir.path() + QStringLiteral("/shop/data")}), 0);
        QString out, err;
        const QString sample = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/goods/sample-catalogue.csv");
        QCOMPARE(run({QStringLiteral("import-goods"), sample}, &out, &err), 0);
        // The sample adds rows and updates none, as the report must say.
        QVERIFY2(out.contains(QStringLiteral("新增 ")) && out.contains(QStringLiteral("修改 0 条")), qPrintable(out + err));
        const QString bad = dir.path() + QStringLiteral("/bad.csv");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ToGbk(QStringLiteral("商品名称,商品售价,商品类别\n好,1,食品\n坏,x,食品\n,2,食品\n")));
        f.close();
        QCOMPARE(run({QStringLiteral("import-goods"), bad}, &out, &err), 1);
        QCOMPARE(err.trimmed().split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("line 3: 商品售价不是数字: \"x\""), QStringLiteral("line 4: 商品名称必须有一个值")}));
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '好'")}, &out), 0);
        // The count is read from the second output line.
        QCOMPARE(out.split(QLatin1Char('\n')).value(1), QStringLiteral("0"));
    }

    // Rows without a code take the window's automatic codes when they are switched on.
    void automaticCodes() {
        TestDatabase t;
        // Switches automatic codes on for 商品资料录入编辑 by replacing any existing setting.
        QVERIFY(ExecSql(DB, QStringLiteral("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '商品资料录入编辑'")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('商品资料录入编辑','是')")));
        const GoodsImportResult r = ImportGoodsCsvData(QByteArray("商品名称,商品类别\n散装花生,干货\n散装瓜子,干货\n"));
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
        const QString year = QDate::currentDate().toString(QStringLiteral("yyyy"));
        // Automatic codes are the current year followed by an 8-digit counter from 1, so two rows
        // get year+00000001 and year+00000002.
        QCOMPARE(QueryString(DB, "SELECT group_concat(ENDPRODUCT_ID, ',') FROM (SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE "
                                 "ORDER BY ENDPRODUCT_ID)"),
                 year + "00000001," + year + "00000002");
    }

    // A goods code names one goods: the import does not give a code that another goods
    // has, in the shop or on another line of the file, and names both; the same goods
    // twice is one goods updated.
    void codeOfAnotherGoods_data() {
        // Every row starts with 6901 可乐 already in the shop. Each case lists the errors expected
        // at the start of each message.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("a goods of the shop has it")
            << "6901,雪碧,食品\n7001,橙汁,食品\n"
            << QStringList{QStringLiteral("line 2: 商品编码 6901 已是商品 \"可乐\" 的编码, 不能再用于商品 \"雪碧\"")};
        QTest::newRow("two lines give it to two goods")
            << "7001,橙汁,食品\n7002,梨汁,食品\n7001,苹果汁,食品\n"
            << QStringList{QStringLiteral("line 4: 商品编码 7001 在第2行已用于商品 \"橙汁\", 不能再用于商品 \"苹果汁\"")};
        // 6901 可乐 twice matches the shop's goods and is an update. 7001 is new, leaving two goods.
        QTest::newRow("the shop's goods again, and a new one") << "6901,可乐,食品\n7001,橙汁,食品\n6901,可乐,食品\n" << QStringList{};
    }
    void codeOfAnotherGoods() {
        QFETCH(QString, rows);
        QFETCH(QStringList, errors);
        TestDatabase t;
        const QString header = QStringLiteral("商品编码,商品名称,商品类别\n");
        QVERIFY(ImportGoodsCsvData((header + QStringLiteral("6901,可乐,食品\n")).toUtf8()).errors.isEmpty());
        const GoodsImportResult r = ImportGoodsCsvData((header + rows).toUtf8());
        QCOMPARE(r.errors.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i) QVERIFY2(r.errors[i].startsWith(errors[i]), qPrintable(r.errors[i]));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '6901'"), 1);
        // Any error means nothing from the second file is kept, so only 可乐 remains.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), errors.isEmpty() ? 2 : 1);
    }

    // Only a catalogue is read: a device, a pipe or a folder is refused before a byte of
    // it is read, and a file larger than any catalogue is refused by its size.
    void onlyACatalogueIsRead_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error");
        // An absolute path is used as given. /dev/zero would never end a read.
        QTest::newRow("a device that never ends") << "/dev/zero" << "不是商品资料文件(只能导入普通的 CSV 文件): /dev/zero";
        QTest::newRow("a pipe nobody writes") << "pipe" << "不是商品资料文件";
        QTest::newRow("a folder") << "folder" << "不是商品资料文件";
        QTest::newRow("larger than any catalogue") << "big" << "文件太大: 商品资料文件最多 32 MB";
        QTest::newRow("a link to a catalogue") << "link" << "";
    }
    void onlyACatalogueIsRead() {
        QFETCH(QString, what);
        QFETCH(QString, error);
        TestDatabase t;
        QTemporaryDir dir;
        QString path = what.startsWith(QLatin1Char('/')) ? what : dir.filePath(what);
        // A FIFO with no writer would block a read, so it must be refused by its type.
        if (what == QLatin1String("pipe")) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (what == QLatin1String("folder")) QVERIFY(QDir().mkdir(path));
        if (what == QLatin1String("big")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("商品名称,商品类别\n好,食品\n");
            // One byte over the 32 MB limit refuses the file by size alone.
            QVERIFY(f.resize(qint64(32) * 1024 * 1024 + 1));  // sparse: no disk used
        }
        if (what == QLatin1String("link")) {
            QFile f(dir.filePath(QStringLiteral("goods.csv")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("商品名称,商品类别\n好,食品\n");
            f.close();
            // A symbolic link to a regular file is followed and imported like the file.
            QVERIFY(QFile::link(f.fileName(), path));
        }
        const GoodsImportResult r = ImportGoodsCsv(path);
        if (error.isEmpty()) {
            QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
            QCOMPARE(r.added, 1);
            return;
        }
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().startsWith(error), qPrintable(r.errors.first()));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 0);
    }

    void missingFileAndUnknownColumn() {
        TestDatabase t;
        // A path that does not exist yields an error rather than an empty import.
        QVERIFY(!ImportGoodsCsv(QStringLiteral("/nonexistent/goods.csv")).errors.isEmpty());
        const GoodsImportResult r = ImportGoodsCsvData(QByteArray("商品名称,颜色,商品类别\nx,红,a\n"));
        QCOMPARE(r.errors, QStringList{QStringLiteral("line 1: 不认识的列名 \"颜色\"")});
    }
};

QTEST_GUILESS_MAIN(TestGoodsImport)
#include "tst_goodsimport.moc"
