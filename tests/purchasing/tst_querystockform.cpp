// The purchase data query window: runs at open, again only after a change, refuses
// a bad date, hides the profit without the currency right.
#include "TestDatabase.h"
#include "Typing.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "purchasing/QueryStockEndproductFormUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Name of the connection the ExecSql calls below use.
const QString DB = QString::fromUtf8(kDatabaseName);
}

class TestQueryStockForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnceUntilTheFilterChanges() {
        TestDatabase t;
        AppUserId = QStringLiteral("U1");
        const QString group = QStringLiteral("商品采购管理");
        // The rights row gives every right except CURRENCY_RIGHT, so the window opens but
        // withholds the profit column.
        const int g = ProgramGroupId(group);
        const int p = ProgramId(group, g, QStringLiteral("商品采购数据查询管理"));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                           "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES('U1',%1,%2,'是','是','是','是','是','是','否')")
                                .arg(g)
                                .arg(p)));
        // Two verified documents of one provider on one date, stock-in B1 and return C1, each with
        // one line of goods 6901.
        for (const char* rec : {"B1", "C1"}) {
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,STATUS,PROVIDER_NAME) "
                                               "VALUES('%1','%1',%2,'2026-03-04','已审核','王''记')")
                                    .arg(QString::fromLatin1(rec),
                                         Quoted(rec[0] == 'B' ? QStringLiteral("商品采购入库单") : QStringLiteral("商品采购退货单")))));
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME) "
                                               "VALUES(1,'%1','6901','可乐')").arg(QString::fromLatin1(rec))));
        }
        RecordMessages rec;
        auto* w = new TQueryStockEndproductForm;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Opening runs the query once: first the missing profit right is reported, then the count
        // of both documents.
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("您没有浏览商品采购利润的权限"), QStringLiteral("共找到2个符合查找条件的记录")}));
        // Without the currency right the profit field stays hidden.
        QVERIFY(!w->Query.fieldByName(QStringLiteral("STOCK_GAIN_MONEY")).visible);
        rec->clear();
        w->button_analyze->click();  // disabled: nothing changed
        QVERIFY(rec->texts().isEmpty());
        // A provider filter holding a quote and a start date with month 13; the change enables the
        // button again.
        w->EditProviderName->setText(QStringLiteral("王'"));
        w->EditStartDate->setText(QStringLiteral("2026-13-01"));
        QVERIFY(w->button_analyze->isEnabled());
        w->button_analyze->click();
        // The bad date is refused with a single message and no query runs.
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().startsWith(QStringLiteral("错误的日期")));
        QCOMPARE(w->Query.recordCount(), 2);  // the previous list stays
        rec->clear();
        w->EditStartDate->setText(QStringLiteral("2026-03-04"));
        w->button_analyze->click();
        // With a valid date the query runs again and finds both documents, which are dated that
        // day.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("共找到2个符合查找条件的记录")});
        // The heading shows the start date the filter used.
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("起始日期:2026-03-04 "));
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/querystock.png"));
        delete w;
    }
};

QTEST_MAIN(TestQueryStockForm)
#include "tst_querystockform.moc"
