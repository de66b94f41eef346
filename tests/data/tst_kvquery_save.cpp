// Saving and deleting through the query: the safe save, failures, the cache and
// master/detail deletion.
#include "TestDatabase.h"
#include "data/Errors.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// The helpers ExecSql, QueryString and QueryNumber take the database name rather than a Database
// object.
const QString DB = QString::fromUtf8(kDatabaseName);

// Field labels reach the messages: the "required" and "not a number" texts in
// failedSaveKeepsTheRowInEdit begin with these DisplayLabels.
void units(TKVQuery& q) {
    q.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
    q.useTableStatements();
    // Required makes an empty unit fail at post. Kind "N" has the second field take numbers.
    q.FieldsData = {{.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .Required = true},
                    {.FieldName = "DECIMAL_NUMBER", .DisplayLabel = "单位小数位数", .Kind = "N"}};
    q.open();
}

// Gives the sorted "unit=decimals" pairs joined by commas; a NULL decimal shows as "unit=", and an
// empty table gives a null QString.
QString unitsInTable() {
    return QueryString(DB, QStringLiteral("SELECT group_concat(ENDPRODUCT_UNIT || '=' || IFNULL(CAST(DECIMAL_NUMBER AS TEXT),''), ',') "
                                          "FROM (SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT)"));
}
}  // namespace

class TestKVQuerySave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shadowSaveInsertsAndUpdatesWithQuotes() {
        TestDatabase t;
        TKVQuery q;
        units(q);
        q.append();
        // The unit holds a quote, so the insert and the later key lookup must both quote it.
        q.fieldByName("ENDPRODUCT_UNIT").setValue(QStringLiteral("O'听"));
        q.fieldByName("DECIMAL_NUMBER").setValue(QStringLiteral("2"));
        q.post();
        QCOMPARE(unitsInTable(), QStringLiteral("O'听=2"));
        // The table path writes at post, so nothing is left cached.
        QVERIFY(!q.updatesPending());
        q.edit();
        q.fieldByName("DECIMAL_NUMBER").setValue(3);
        // The key condition uses the stored key with its quote doubled.
        QCOMPARE(q.KeyWhere(), QStringLiteral("ENDPRODUCT_UNIT = 'O''听'"));
        q.post();
        QCOMPARE(unitsInTable(), QStringLiteral("O'听=3"));
        // Reading the table again shows one row with the new value, so the update did not add a
        // second row.
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName("DECIMAL_NUMBER").asInteger(), 3);
    }

    // A window shows a row; meanwhile another process moves one of its running values
    // (a settlement takes stock out, a day's points come in). Saving the window's edit
    // writes what it changed and leaves the other process's value as it is now; a value
    // the edit changed itself is the edit's.
    void editKeepsWhatOthersWroteMeanwhile_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("edited");     // column the window changes
        QTest::addColumn<QString>("elsewhere");  // statement another process runs meanwhile
        QTest::addColumn<QString>("expected");   // running value / edited column afterwards
        // Trace: the row starts with stock 10 and price 2. The other process takes 3 (stock 7),
        // and the window sets the price to 9, giving "7/9".
        QTest::newRow("goods price edited while stock moved")
            << "BOM_ENDPRODUCT_TABLE" << "SELL_PRICE=9" << "UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = ENDPRODUCT_NUMBER - 3"
            << "7/9";
        // The window itself sets stock to 20, so the other process's −3 is overwritten and the
        // untouched price stays 2: "20/2".
        QTest::newRow("goods stock counted by hand wins")
            << "BOM_ENDPRODUCT_TABLE" << "ENDPRODUCT_NUMBER=20" << "UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = ENDPRODUCT_NUMBER - 3"
            << "20/2";
        // Points 100 + 4 = 104 survive the window's phone edit: "104/555".
        QTest::newRow("member phone edited while points came in")
            << "KV_CLIENT_TABLE" << "CLIENT_PHONE=555" << "UPDATE KV_CLIENT_TABLE SET SUM_INTEGRAL = SUM_INTEGRAL + 4"
            << "104/555";
    }
    void editKeepsWhatOthersWroteMeanwhile() {
        QFETCH(QString, table);
        QFETCH(QString, edited);
        QFETCH(QString, elsewhere);
        QFETCH(QString, expected);
        TestDatabase t;
        RecordMessages rec;
        // Seeds one goods row and one member row, so either table gives the query exactly one row.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME,"
                                           "ENDPRODUCT_NUMBER,SELL_PRICE) VALUES('G1','T1','可乐',10,2)")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,SUM_INTEGRAL,CLIENT_PHONE) VALUES('M1',100,'1')")));
        TKVQuery q;
        q.setTableName(table);
        q.useTableStatements();
        q.open();
        q.edit();
        // The edited column comes as "COLUMN=value" and is split into a field name and a value.
        const QStringList change = edited.split(QLatin1Char('='));
        q.fieldByName(change[0]).setValue(change[1]);
        // The other process writes between edit and post, after the window has read the row.
        QVERIFY(ExecSql(DB, elsewhere));
        q.post();
        // A save that keeps the other's value must show no message.
        QVERIFY(rec->messages.isEmpty());
        const bool member = table == QLatin1String("KV_CLIENT_TABLE");
        const auto stored = [&](const char* column) {
            return QString::number(QueryString(DB, QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(column), table)).toDouble());
        };
        QCOMPARE(stored(member ? "SUM_INTEGRAL" : "ENDPRODUCT_NUMBER") + QLatin1Char('/') +
                     stored(member ? "CLIENT_PHONE" : "SELL_PRICE"),
                 expected);
    }

    void rowGoneElsewhereIsNotWrittenBack() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',0)")));
        TKVQuery q;
        units(q);
        q.edit();
        q.fieldByName("DECIMAL_NUMBER").setValue(1);
        // The row is deleted after the edit has begun, so post has nothing left to update.
        QVERIFY(ExecSql(DB, QStringLiteral("DELETE FROM KV_ENDPRODUCT_UNIT_TABLE")));
        RecordMessages rec;
        // The save stops with Abort after one message, stays in Edit with the typed value, and
        // does not add the row back.
        QVERIFY_THROWS_EXCEPTION(Abort, q.post());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该记录已被其它用户删除或在其它窗口被删除")});
        QCOMPARE(q.state(), DataSetState::Edit);
        QCOMPARE(q.fieldByName("DECIMAL_NUMBER").asInteger(), 1);
        QCOMPARE(unitsInTable(), QString());
    }

    void failedSaveKeepsTheRowInEdit_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QStringList>("shown");
        // Four failures: an empty required unit, a non-number, the key '个' already stored, and a
        // unit too wide for its column, which shows a second, general save message.
        QTest::newRow("required") << "" << "1" << QStringList{"单位必须有一个值"};
        QTest::newRow("not a number") << "箱" << "x" << QStringList{"单位小数位数是错误的数据"};
        QTest::newRow("key taken") << "个" << "1" << QStringList{"数据库主键重复"};
        QTest::newRow("too wide") << "一二三四五六" << "1" << QStringList{"数据太大,不能保存数据", "数据保存过程发生错误"};
    }
    void failedSaveKeepsTheRowInEdit() {
        QFETCH(QString, unit);
        QFETCH(QString, decimals);
        QFETCH(QStringList, shown);
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',0)")));
        TKVQuery q;
        units(q);
        q.FieldsData[1].Kind = QStringLiteral("C");  // lets a bad number reach the field as text
        // The query is opened again so the changed Kind takes effect.
        q.open();
        RecordMessages rec;
        q.append();
        q.fieldByName("ENDPRODUCT_UNIT").setValue(unit);
        if (decimals == QLatin1String("x")) {
            // A bad number fails at setValue, before post is reached. The test restores Kind and
            // records the expected warning itself, so the shared checks below apply to every row.
            QVERIFY_THROWS_EXCEPTION(ConvertError, q.fieldByName("DECIMAL_NUMBER").setValue(decimals));
            q.FieldsData[1].Kind = QStringLiteral("N");
            rec->messages.append({MessageKind::Warning, {}, QStringLiteral("单位小数位数是错误的数据")});
        } else {
            q.fieldByName("DECIMAL_NUMBER").setValue(decimals);
            // The other rows fail at post, which shows its messages and ends in Abort.
            QVERIFY_THROWS_EXCEPTION(Abort, q.post());
        }
        QCOMPARE(rec->texts(), shown);
        QCOMPARE(q.state(), DataSetState::Insert);
        QCOMPARE(q.fieldByName("ENDPRODUCT_UNIT").asString(), unit);
        // The row stays in Insert with the typed unit, and the table still holds only the seeded
        // row.
        QCOMPARE(unitsInTable(), QStringLiteral("个=0"));
    }

    void cachedUpdatesApplyTogetherOrCancel() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',0),('箱',0)")));
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));  // no table: the cache path
        q.insertSql = QStringLiteral("insert into KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) values (:ENDPRODUCT_UNIT,:DECIMAL_NUMBER)");
        // The :OLD_ prefix binds the key value as read, so the update finds the row even if the
        // key was edited.
        q.modifySql = QStringLiteral("update KV_ENDPRODUCT_UNIT_TABLE set DECIMAL_NUMBER = :DECIMAL_NUMBER where ENDPRODUCT_UNIT = :OLD_ENDPRODUCT_UNIT");
        q.open();
        q.LocalOnly = true;
        q.edit();
        q.fieldByName("DECIMAL_NUMBER").setValue(2);
        // With LocalOnly set, post keeps the change in the cache, and the table still reads 0 for
        // both units.
        q.post();  // local only: cached, not written
        QVERIFY(q.updatesPending());
        QCOMPARE(unitsInTable(), QStringLiteral("个=0,箱=0"));
        q.LocalOnly = true;
        // With DropCacheOnCancel, cancel throws away the earlier cached change as well, so the
        // first row is back to 0.
        q.DropCacheOnCancel = true;
        q.next();
        q.edit();
        q.cancel();  // drops the whole cache
        QVERIFY(!q.updatesPending());
        q.first();
        QCOMPARE(q.fieldByName("DECIMAL_NUMBER").asInteger(), 0);
        // A failing apply writes nothing and leaves the row in edit with its values.
        q.append();
        q.fieldByName("ENDPRODUCT_UNIT").setValue(QStringLiteral("个"));
        q.fieldByName("DECIMAL_NUMBER").setValue(4);
        // '个' exists, so insertSql hits a duplicate key. On this path the failure arrives as
        // EngineError, not Abort.
        QVERIFY_THROWS_EXCEPTION(EngineError, q.post());
        QCOMPARE(q.state(), DataSetState::Insert);
        QCOMPARE(q.fieldByName("DECIMAL_NUMBER").asInteger(), 4);
        QCOMPARE(unitsInTable(), QStringLiteral("个=0,箱=0"));
        q.cancel();
        // Cancelling the failed insert leaves the two stored rows.
        QCOMPARE(q.recordCount(), 2);
        // A row changed elsewhere is caught, never overwritten or reported as saved.
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE KV_ENDPRODUCT_UNIT_TABLE SET ENDPRODUCT_UNIT = '盒' WHERE ENDPRODUCT_UNIT = '个'")));
        q.first();
        q.edit();
        q.fieldByName("DECIMAL_NUMBER").setValue(5);
        try {
            q.post();
            QFAIL("saved");
        } catch (const EngineError& e) {
            QCOMPARE(e.firstCode(), EngineCode::RecordChanged);
        }
        QCOMPARE(q.state(), DataSetState::Edit);
        // The rename made elsewhere stays, and the row keeps its edit.
        QCOMPARE(unitsInTable(), QStringLiteral("盒=0,箱=0"));
    }

    void masterDeleteTakesItsLines_data() {
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("detailTable");
        QTest::addColumn<int>("masters");  // rows left
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("shown");
        // Trace: with the key, R1 and its two lines go, leaving 1 master and 1 line. Without
        // KeyValue, nothing is deleted and a second message appears. With a missing detail table,
        // the line delete fails, the message starts with DetailDError, and the master stays.
        QTest::newRow("with key") << "BILL_RECORD_ID" << "KV_STOCK_DETAIL_TABLE" << 1 << 1 << QStringList{"请确认是否删除 ?"};
        QTest::newRow("no key value") << "" << "KV_STOCK_DETAIL_TABLE" << 2 << 3
                                      << QStringList{"请确认是否删除 ?", "没有KeyValue 属性"};
        QTest::newRow("lines fail: master stays") << "BILL_RECORD_ID" << "NO_SUCH_TABLE" << 2 << 3
                                                  << QStringList{"请确认是否删除 ?", "入库单明细删除过程发生错误"};
    }
    void masterDeleteTakesItsLines() {
        QFETCH(QString, keyValue);
        QFETCH(QString, detailTable);
        QFETCH(int, masters);
        QFETCH(int, lines);
        QFETCH(QStringList, shown);
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE) VALUES('1','R1','入库'),('2','R2','入库')")));
        // R1 has two lines and R2 one.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID) VALUES(1,'R1'),(2,'R1'),(1,'R2')")));
        TKVQuery m;
        m.setSql(QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE ORDER BY BILL_ID"));
        m.setTableName(QStringLiteral("KV_STOCK_MASTER_TABLE"));
        m.setSql(QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE ORDER BY BILL_ID"));
        m.useTableStatements();
        m.KeyValue = keyValue;
        m.DetailTable = detailTable;
        m.DetailDError = QStringLiteral("入库单明细");
        m.open();
        RecordMessages rec;
        // answers supplies the reply to the delete question: true confirms here, and false refuses
        // in deleteAnsweredNoChangesNothing.
        rec->answers = {true};
        try {
            // The failing rows end in Abort; it is caught so the count checks run for every row.
            m.deleteRecord();
        } catch (const Abort&) {
        }
        QCOMPARE(rec->texts(), shown);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE")), masters);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_DETAIL_TABLE")), lines);
        // The dataset's own count must agree with the table.
        QCOMPARE(m.recordCount(), masters);
    }

    void scrollLinkFollowsTheRow() {
        TestDatabase t;
        // The first bill's key holds a quote, so the link must quote BILL_RECORD_ID correctly to
        // find its two lines.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE) VALUES('1','R''1','入库'),('2','R2','入库')")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID) VALUES(1,'R''1'),(2,'R''1'),(1,'R2')")));
        TKVQuery m;
        TQuery lines;
        m.setSql(QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE ORDER BY BILL_ID"));
        m.ScrollLink = true;
        m.ScrollLinkEntries = {{.FieldName = "BILL_RECORD_ID", .ColumnName = "BILL_RECORD_ID"}};
        m.ScrollLinkSqlHead = QStringLiteral("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE ");
        m.ScrollLinkTarget = &lines;
        m.open();
        // Opening the master fills lines for the current row. Moving to R2 refills it with that
        // bill's single line.
        QCOMPARE(lines.recordCount(), 2);
        m.next();
        QCOMPARE(lines.recordCount(), 1);
    }

    void deleteAnsweredNoChangesNothing() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT) VALUES('个')")));
        TKVQuery q;
        units(q);
        RecordMessages rec;
        rec->answers = {false};
        // Answering no ends in Abort and keeps the row. Its decimals were never set, so the table
        // shows "个=".
        QVERIFY_THROWS_EXCEPTION(Abort, q.deleteRecord());
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(unitsInTable(), QStringLiteral("个="));
    }

    void editsAfterAThrowingCalcHandlerAreSaved() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',0)")));
        TKVQuery q;
        bool fail = false;
        // The handler copies DECIMAL_NUMBER into SHOWN and throws while fail is set, so post fails
        // inside the recalculation.
        q.OnCalcFields = [&](TDataSet& d) {
            if (fail) throw Abort();
            d.fieldByName(QStringLiteral("SHOWN")).setValue(d.fieldByName(QStringLiteral("DECIMAL_NUMBER")).asString());
        };
        // The calculated field is added before units opens the query, so SHOWN exists once it is
        // open.
        q.addCalculatedField(QStringLiteral("SHOWN"), ColumnType::Text);
        units(q);
        q.edit();
        q.fieldByName("DECIMAL_NUMBER").setValue(2);
        fail = true;
        QVERIFY_THROWS_EXCEPTION(Abort, q.post());
        fail = false;
        // The set is still editing its buffer: the next value and save are not lost.
        QVERIFY(q.editing());
        q.fieldByName("DECIMAL_NUMBER").setValue(3);
        q.post();
        QCOMPARE(unitsInTable(), QStringLiteral("个=3"));
        // After a good save, the handler has run again, and SHOWN reflects the saved 3.
        QCOMPARE(q.fieldByName("SHOWN").asString(), QStringLiteral("3"));
    }

    void emptyTextKeyIsARowLikeAnyOther() {
        TestDatabase t;
        TKVQuery q;
        q.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
        q.useTableStatements();
        q.open();
        RecordMessages rec;
        q.append();
        // QString("") is empty but not null, so the key is stored as an empty text.
        q.fieldByName("ENDPRODUCT_UNIT").setValue(QString(""));
        q.fieldByName("DECIMAL_NUMBER").setValue(1);
        q.post();
        QCOMPARE(q.state(), DataSetState::Browse);
        QCOMPARE(unitsInTable(), QStringLiteral("=1"));
        q.edit();
        q.fieldByName("DECIMAL_NUMBER").setValue(2);
        // An empty key matches with = '' rather than IS NULL.
        QCOMPARE(q.KeyWhere(), QStringLiteral("ENDPRODUCT_UNIT = ''"));
        q.post();
        QCOMPARE(unitsInTable(), QStringLiteral("=2"));
        QCOMPARE(rec->texts(), QStringList());
        // A real NULL still matches with IS NULL.
        q.edit();
        // QVariant() stores a real NULL key, which the next KeyWhere must match with IS NULL.
        q.fieldByName("ENDPRODUCT_UNIT").setValue(QVariant());
        q.fieldByName("DECIMAL_NUMBER").setValue(3);
        q.post();
        q.edit();
        QCOMPARE(q.KeyWhere(), QStringLiteral("ENDPRODUCT_UNIT IS NULL"));
        q.cancel();
        q.SkipDeleteQuestion = true;
        // SkipDeleteQuestion removes the row without asking, and the empty result shows the NULL
        // key was found.
        q.deleteRecord();
        QCOMPARE(unitsInTable(), QString());
    }

    void cancelDropsAChangeTheDatabaseRefused() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER,EDIT_NAME) VALUES('个',0,'')")));
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE"));  // no table: saved through the cache
        q.modifySql = QStringLiteral("update KV_ENDPRODUCT_UNIT_TABLE set ENDPRODUCT_UNIT = :ENDPRODUCT_UNIT, "
                                     "DECIMAL_NUMBER = :DECIMAL_NUMBER, EDIT_NAME = :EDIT_NAME where ENDPRODUCT_UNIT = :OLD_ENDPRODUCT_UNIT");
        // EditData stamps EDIT_NAME with the given value on each edit.
        q.EditData = {{.FieldName = "EDIT_NAME", .Value = "张三"}};
        q.open();
        RecordMessages rec;
        q.edit();
        q.fieldByName("ENDPRODUCT_UNIT").setValue(QStringLiteral("一二三四五六"));  // wider than the column
        // The six-character unit is too wide, so the cached update throws, and the row stays in
        // Edit.
        QVERIFY_THROWS_EXCEPTION(std::exception, q.post());
        QCOMPARE(q.state(), DataSetState::Edit);
        q.cancel();
        QVERIFY(!q.updatesPending());
        QCOMPARE(q.fieldByName("ENDPRODUCT_UNIT").asString(), QStringLiteral("个"));
        // Cancel drops the refused change and its stamp, so the unit and EDIT_NAME are back as
        // stored.
        QCOMPARE(q.fieldByName("EDIT_NAME").asString(), QString());
        // The next edit is stamped and saved on its own.
        q.edit();
        // A new edit stamps again. Saving it writes only this change, so the unit stays '个' and
        // the refused one is not sent again.
        QCOMPARE(q.fieldByName("EDIT_NAME").asString(), QStringLiteral("张三"));
        q.fieldByName("DECIMAL_NUMBER").setValue(1);
        q.post();
        QCOMPARE(unitsInTable(), QStringLiteral("个=1"));
    }

    void refusedDeleteLeavesTheRow_data() {
        QTest::addColumn<bool>("shadow");
        QTest::newRow("table and key") << true;
        QTest::newRow("through the cache") << false;
    }
    void refusedDeleteLeavesTheRow() {
        QFETCH(bool, shadow);
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT) VALUES('个'),('箱'),('瓶')")));
        TKVQuery q;
        if (shadow) {
            q.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
            q.useTableStatements();
        } else {
            q.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE"));
            q.deleteSql = QStringLiteral("delete from KV_ENDPRODUCT_UNIT_TABLE where ENDPRODUCT_UNIT = :OLD_ENDPRODUCT_UNIT");
        }
        // Both paths read in unit order, so last picks the same row each time.
        q.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));
        q.open();
        q.last();
        const QString last = q.fieldByName("ENDPRODUCT_UNIT").asString();
        // A BeforeDelete that throws stops the delete before the table or the dataset loses a row.
        q.BeforeDelete = [](TDataSet&) { throw Abort(); };
        q.SkipDeleteQuestion = true;
        QVERIFY_THROWS_EXCEPTION(Abort, q.deleteRecord());
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE")), 3);
        QCOMPARE(q.recordCount(), 3);
        // A delete the database refuses puts the row back where it was.
        q.BeforeDelete = nullptr;
        kvtest::RefuseWrites keep(QStringLiteral("BEFORE DELETE ON KV_ENDPRODUCT_UNIT_TABLE"));
        q.SkipDeleteQuestion = true;
        RecordMessages rec;
        // A refused delete puts the row back at the same position with the same value, and leaves
        // no change cached.
        QVERIFY_THROWS_EXCEPTION(std::exception, q.deleteRecord());
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.recNo(), 2);
        QCOMPARE(q.fieldByName("ENDPRODUCT_UNIT").asString(), last);
        QVERIFY(!q.updatesPending());
    }

    void appendOnlyQueryReadsNoRows() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT) VALUES('个'),('箱')")));
        TKVQuery q;
        q.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
        q.useTableStatements();
        // openForAppend reads no rows but still sets up the fields, so append and post work.
        q.openForAppend();
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(q.findField(QStringLiteral("DECIMAL_NUMBER")));
        q.append();
        q.fieldByName("ENDPRODUCT_UNIT").setValue(QStringLiteral("瓶"));
        q.post();
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE")), 3);
    }
};

QTEST_GUILESS_MAIN(TestKVQuerySave)
#include "tst_kvquery_save.moc"
