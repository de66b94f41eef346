// The stock-in and stock-return windows driven by keys: goods picked by code, line
// arithmetic as typed, totals after save, verify and reset, the money-row refusal.
#include "TestDatabase.h"
#include "Typing.h"
#include "data/AppValues.h"
#include "data/Query.h"
#include "data/Decimals.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "data/UserRights.h"
#include "controls/KVDBEdit.h"
#include "controls/ErrorMsgFormUnit.h"
#include "controls/FindFormUnit.h"
#include "controls/ModalRunner.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/SelectDataFormUnit.h"
#include "goods/SelectEndproductFormUnit.h"
#include "purchasing/CostPriceFormUnit.h"
#include "purchasing/ProviderPickersUnit.h"
#include "purchasing/StockBillFormUnit.h"
#include "purchasing/SelectStockBillFormUnit.h"
#include "purchasing/SetStockFormUnit.h"
#include "purchasing/StockVerifyLogic.h"
#include "purchasing/StockBillPrint.h"

#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Name of the connection every query helper below uses.
const QString DB = QString::fromUtf8(kDatabaseName);

// Gives U1 one program of the purchasing group; each test grants only the window it opens.
void grant(const QString& program) {
    QVERIFY(kvtest::GrantProgram(QStringLiteral("U1"), QStringLiteral("商品采购管理"), program, false));
}

// Shared rows: goods 6901, a quote in its name, ten at cost 5; goods 7702, none in stock at cost
// 2; provider P1 named 王'记批发 in region 01. Every quote is doubled for SQL.
void setUp() {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                       "ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE) VALUES('R1','6901','可乐''听装','听',10,5,9)")));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                       "ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE) VALUES('R2','7702','雪碧','瓶',0,2,3)")));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                       "VALUES('P1','P1','王''记批发','01')")));
}

// Sends the key to whichever widget has the focus, so each call depends on where earlier keys left
// it.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
// Selecting all first makes the typed text replace what the field held.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    kvtest::TypeText(field, text);
}
// Reads columns of the stock head table; each test keeps one document, so this is that document's
// value, e.g. head("STATUS").
QString head(const QString& columns) {
    return QueryString(DB, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM KV_STOCK_MASTER_TABLE"));
}
// A document window on its detail page, a new document started with F3.
template <class Form>
Form* newDocument() {
    auto* w = new Form;
    w->FindDocuments = [](const QString& h, const QString& tail) {
        return std::optional<QString>(h + QStringLiteral("(BILL_ID <> '')") + tail);
    };
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) return w;
    w->PageControl1->setCurrentWidget(w->SheetDetail);
    key(Qt::Key_F3);
    return w;
}
// Enter, as a person presses it, until the field has the focus.
void enterTo(QWidget* field) {
    for (int i = 0; i < 25 && QApplication::focusWidget() != field; ++i) key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), field);
}
QString goods(const QString& id) {
    return QueryString(DB, QStringLiteral("SELECT ENDPRODUCT_NUMBER || '@' || COST_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE "
                                          "ENDPRODUCT_ID = ") + Quoted(id));
}
}  // namespace

class TestStockBillForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function; the user name, quote included, is what a verified document
    // stores as its verifier.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        ForgetUnitDecimals();
    }

    // Enter looks up what is typed: the provider by its name, the goods by code or name,
    // the goods picker on an empty name, the list when several codes match. The line
    // takes unit, category and cost price from the goods, and the document its cost.
    void enterLooksUp_data() {
        // Six rows: lookup by code and by name for both kinds, then the picker and the list for
        // stock-ins only.
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // the goods code the line takes
        for (const bool ret : {false, true}) {
            const QByteArray kind = ret ? "return: " : "stock-in: ";
            QTest::newRow(kind + "code") << ret << "code" << "6901" << "6901";
            QTest::newRow(kind + "name") << ret << "name" << "雪碧" << "7702";
        }
        // The expected code starts empty and is filled by the dialog script with the first goods
        // the picker shows.
        QTest::newRow("stock-in: picker on an empty name") << false << "picker" << "" << "";
        // "0" occurs in both codes, 6901 and 7702, so Enter lists both; the script moves down one
        // row and picks 7702.
        QTest::newRow("stock-in: several codes listed") << false << "list" << "0" << "7702";
    }
    void enterLooksUp() {
        QFETCH(bool, isReturn);
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TestDatabase t;
        grant(isReturn ? QStringLiteral("商品采购退货单管理") : QStringLiteral("商品采购入库单管理"));
        setUp();
        // Categories become T6901 and T7702, so the saved line shows which goods it took its
        // category from.
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_TYPE_ID = 'T' || ENDPRODUCT_ID")));
        // With automatic numbering on, F3 gives the new document a number, so the save below is
        // not refused for a blank one.
        QVERIFY(SaveAutoNumbered(isReturn ? QStringLiteral("商品采购退货单管理") : QStringLiteral("商品采购入库单管理"), QStringLiteral("是")));
        RecordMessages rec;
        // Both windows are used through their common base; the unique_ptr deletes the window when
        // the test function returns.
        std::unique_ptr<TStockBillForm> w(isReturn ? static_cast<TStockBillForm*>(newDocument<TStockReturnForm>())
                                                   : newDocument<TStockIntoForm>());
        // newDocument's F3 left a line being inserted.
        QVERIFY(w->lineInserting());
        // Cost price, quantity and head cost live in different columns for stock-ins and returns;
        // columns() gives this window's names.
        const StockColumns& c = w->columns();
        // The provider by part of its name; Enter then walks the head to the goods code.
        QCOMPARE(QApplication::focusWidget(), w->EditProviderName);
        // "记批" is only part of the provider's name; Enter finds P1 by it and moves to the date.
        kvtest::TypeText(w->EditProviderName, QStringLiteral("记批"));
        key(Qt::Key_Return);
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("PROVIDER_ID")).asString(), QStringLiteral("P1"));
        QCOMPARE(QApplication::focusWidget(), w->EditBillDate);
        enterTo(w->EditGoodsId);

        if (how == QLatin1String("code")) {
            kvtest::TypeText(w->EditGoodsId, typed);
            key(Qt::Key_Return);
        } else if (how == QLatin1String("list")) {
            // Several matching codes open a selection list; the script checks both goods are
            // listed, moves down one row and takes it with Return.
            ScopedModalScript s([](QDialog& d) {
                auto& list = dynamic_cast<TSelectDataForm&>(d);
                QCOMPARE(list.query().recordCount(), 2);
                QTest::keyClick(list.grid(), Qt::Key_Down);
                QTest::keyClick(list.grid(), Qt::Key_Return);
            });
            kvtest::TypeText(w->EditGoodsId, typed);
            key(Qt::Key_Return);
            // runs() counts how often the script ran: exactly one dialog has to have opened.
            QCOMPARE(s.runs(), 1);
        } else {
            key(Qt::Key_Return);  // an empty code moves to the name
            QCOMPARE(QApplication::focusWidget(), w->EditGoodsName);
            if (how == QLatin1String("picker")) {
                // The picker opens on Enter in an empty name; the script records its first goods
                // as the expected code, then presses F3, after which the line holds that goods.
                ScopedModalScript s([&expected](QDialog& d) {
                    auto& picker = dynamic_cast<TSelectEndproductEditForm&>(d);
                    QVERIFY(!picker.Query.isEmpty());
                    expected = picker.Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
                    QTest::keyClick(&picker, Qt::Key_F3);
                });
                key(Qt::Key_Return);
                QCOMPARE(s.runs(), 1);
            } else {
                kvtest::TypeText(w->EditGoodsName, typed);
                key(Qt::Key_Return);
            }
        }
        // Whichever way the goods were found, the focus lands on the price.
        QCOMPARE(QApplication::focusWidget(), w->EditPrice);
        // Return leaves the price as the goods gave it, and 10 goes into the next field, the
        // quantity.
        key(Qt::Key_Return);
        kvtest::TypeText(QApplication::focusWidget(), QStringLiteral("10"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing() && !w->QyDetail.editing(), qPrintable(rec->texts().join('|')));
        // The goods' cost, "5.0" for 6901 or "2.0" for 7702, which the line has to copy as its
        // cost price.
        const QString cost = goods(expected).section(QLatin1Char('@'), 1);
        // One detail row read as code|unit|category|cost price|quantity; for 6901 it reads
        // 6901|听|T6901|5.0|10.0.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT ENDPRODUCT_ID || '|' || ENDPRODUCT_UNIT || '|' || ENDPRODUCT_TYPE_ID || '|' || ") +
                                     c.costPrice + QStringLiteral(" || '|' || ") + c.number + QStringLiteral(" FROM KV_STOCK_DETAIL_TABLE")),
                 expected + QLatin1Char('|') + QueryString(DB, QStringLiteral("SELECT ENDPRODUCT_UNIT FROM BOM_ENDPRODUCT_TABLE WHERE "
                                                                              "ENDPRODUCT_ID = ") + Quoted(expected)) +
                     QStringLiteral("|T") + expected + QLatin1Char('|') + cost + QStringLiteral("|10.0"));
        // The head's cost is the line's cost times its quantity: 5 × 10 = 50 for 6901, 2 × 10 = 20
        // for 7702.
        QCOMPARE(head(c.headCost).toDouble(), cost.toDouble() * 10);
        // Rules out a match where both sides are zero.
        QVERIFY(head(c.headCost).toDouble() > 0);
        w->close();
    }

    // A code nobody has is refused and the focus stays for another try.
    void unknownCodeKeepsTheFocus() {
        TestDatabase t;
        grant(QStringLiteral("商品采购入库单管理"));
        setUp();
        RecordMessages rec;
        std::unique_ptr<TStockIntoForm> w(newDocument<TStockIntoForm>());
        w->EditGoodsId->setFocus();
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("999"));
        key(Qt::Key_Return);
        // The refusal is the only message shown.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品物料数据库中没有此编码的商品物料记录")});
        QCOMPARE(QApplication::focusWidget(), w->EditGoodsId);
        // The refused code leaves the line without a goods name.
        QVERIFY(w->QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString().isEmpty());
        // F9 cancels the open document before the window is destroyed.
        key(Qt::Key_F9);
    }

    // Verifying refuses a line whose cost is empty (a return's cost price, a stock-in's
    // price), naming the line; nothing moves. With the cost the goods' cost stays right.
    void verifyNeedsTheLineCost_data() {
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<bool>("clearCost");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("goodsAfter");
        QTest::newRow("return without cost price") << true << true << "序号1的商品没有成本价格，不能审核该单据" << "60.0@14.88";
        QTest::newRow("stock-in without price") << false << true << "序号1的商品没有商品单价，不能审核该单据" << "60.0@14.88";
        QTest::newRow("return at cost") << true << false << "" << "50.0@14.88";
    }
    void verifyNeedsTheLineCost() {
        QFETCH(bool, isReturn);
        QFETCH(bool, clearCost);
        QFETCH(QString, refusal);
        QFETCH(QString, goodsAfter);
        TestDatabase t;
        const QString program = isReturn ? QStringLiteral("商品采购退货单管理") : QStringLiteral("商品采购入库单管理");
        grant(program);
        setUp();
        QVERIFY(SaveAutoNumbered(program, QStringLiteral("是")));
        // A third goods whose cost carries two decimals, so an averaged or rounded cost would show
        // in the check.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                           "ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE) VALUES('R3','8801','茶','盒',60,14.88,20)")));
        RecordMessages rec;
        std::unique_ptr<TStockBillForm> w(isReturn ? static_cast<TStockBillForm*>(newDocument<TStockReturnForm>())
                                                   : newDocument<TStockIntoForm>());
        // "王" matches only P1 in these rows.
        kvtest::TypeText(w->EditProviderName, QStringLiteral("王"));
        key(Qt::Key_Return);
        enterTo(w->EditGoodsId);
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("8801"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->EditPrice);
        // A stock-in's cost is its price, so the price is emptied before Return moves on to the
        // quantity.
        if (clearCost && !isReturn) {  // the price typed away
            QTest::keyClick(w->EditPrice, Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_Backspace);
        }
        key(Qt::Key_Return);
        kvtest::TypeText(QApplication::focusWidget(), QStringLiteral("10"));
        // A return keeps its cost price in its own window; the script empties that field and
        // confirms with Return.
        if (clearCost && isReturn) {  // the cost price window, its field emptied
            ScopedModalScript s([](QDialog& d) {
                auto& form = dynamic_cast<TCostPriceForm&>(d);
                QTest::keyClick(form.EditCost, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(form.EditCost, Qt::Key_Backspace);
                QTest::keyClick(form.EditCost, Qt::Key_Return);
            });
            QTest::mouseClick(w->ButtonCostPrice, Qt::LeftButton);
            QCOMPARE(s.runs(), 1);
        }
        // The document saves without the cost; the refusal comes only when verifying.
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing() && !w->QyDetail.editing(), qPrintable(rec->texts().join('|')));
        QStringList shown;
        {
            // A refusal appears as an error list dialog whose lines are kept before F12 closes it;
            // without a refusal it never opens and shown stays empty.
            ScopedModalScript s([&shown](QDialog& d) {
                shown = dynamic_cast<TErrorMsgForm&>(d).lines();
                QTest::keyClick(&d, Qt::Key_F12);
            });
            QTest::mouseClick(w->button_check, Qt::LeftButton);
        }
        QCOMPARE(goods(QStringLiteral("8801")), goodsAfter);
        // A refused document stays unverified, a verified one is marked 已审核.
        QCOMPARE(head(QStringLiteral("STATUS")), refusal.isEmpty() ? QStringLiteral("已审核") : QStringLiteral("未审核"));
        if (!refusal.isEmpty()) {
            // The list names the goods code and the line's sequence number, 1.
            QVERIFY2(shown.contains(QStringLiteral("商品编码:8801")) && shown.contains(refusal), qPrintable(shown.join('|')));
        } else {
            QVERIFY(shown.isEmpty());
        }
        w->close();
    }

    // On the payments page the account name and the pay mode are picked from their
    // lists with the field's key (Alt+Down), and saved with the payment.
    void paymentFieldsArePicked_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        // Each row fills one list table and checks the payment column it feeds.
        QTest::newRow("付款方式") << "PAY_MODE" << "KV_STOCK_PAY_MODE_TABLE";
        QTest::newRow("帐款名称") << "BILL_TYPE" << "KV_STOCK_BILL_TYPE_TABLE";
    }
    void paymentFieldsArePicked() {
        QFETCH(QString, column);
        QFETCH(QString, table);
        TestDatabase t;
        grant(QStringLiteral("商品采购入库单管理"));
        setUp();
        // Two entries, the second with a doubled quote, so the picker lists exactly two rows.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO %1(%2) VALUES('现金'),('转帐''支票')").arg(table, column)));
        // An unverified stock-in to pay against, the window's current document once it opens.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,BILL_ID,BILL_TYPE,PLAN_TYPE,STATUS,PROVIDER_ID,"
                                           "PROVIDER_NAME) VALUES('B1','JH-1','商品采购入库单','应付帐款','未审核','P1','王''记批发')")));
        RecordMessages rec;
        auto* w = new TStockIntoForm;
        w->FindDocuments = [](const QString& h, const QString& tail) { return std::optional<QString>(h + QStringLiteral("(BILL_ID <> '')") + tail); };
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->PageControl1->setCurrentWidget(w->SheetMoney);
        // F5 on the payments page inserts a payment row with the focus on its amount.
        key(Qt::Key_F5);
        QVERIFY(w->QyMoney.state() == DataSetState::Insert);
        QCOMPARE(QApplication::focusWidget(), w->EditPayMoney);
        kvtest::TypeText(w->EditPayMoney, QStringLiteral("30"));
        TKVDBComboEdit* field = column == QLatin1String("PAY_MODE") ? w->EditPayMode : w->EditMoneyName;
        field->setFocus();
        // The picker lists what the field's text matches: the proposed name typed away first.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QString chosen;
        {
            // The script checks both entries are listed, moves to the second, keeps its first
            // column as chosen and takes it with Return.
            ScopedModalScript s([&chosen](QDialog& d) {
                auto& list = dynamic_cast<TSelectDataForm&>(d);
                QCOMPARE(list.query().recordCount(), 2);
                QTest::keyClick(list.grid(), Qt::Key_Down);
                chosen = list.currentRow().value(0);
                QTest::keyClick(list.grid(), Qt::Key_Return);
            });
            // Alt+Down opens the picker for the focused field.
            QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
            QCOMPARE(s.runs(), 1);
        }
        QVERIFY(!chosen.isEmpty());
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMoney.editing(), qPrintable(rec->texts().join('|')));
        // An account name is stored in MONEY_NAME, a pay mode in PAY_MODE; either reads back as
        // chosen|30.0.
        const QString stored = column == QLatin1String("PAY_MODE") ? QStringLiteral("PAY_MODE") : QStringLiteral("MONEY_NAME");
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT ") + stored + QStringLiteral(" || '|' || PAY_MONEY FROM KV_STOCK_MONEY_TABLE")),
                 chosen + QStringLiteral("|30.0"));
        w->close();
        delete w;
    }

    // Saved documents are found again: the window opens on its find dialog, a number
    // typed finds its document, F10 and "全部数据" list them all, a closed dialog none.
    void savedDocumentsAreFoundAgain() {
        TestDatabase t;
        grant(QStringLiteral("商品采购入库单管理"));
        setUp();
        // Two unverified stock-ins, JH-1 and JH-2, and one return TH-1 that a stock-in window does
        // not list.
        for (const char* id : {"JH-1", "JH-2"})
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,BILL_ID,BILL_TYPE,PLAN_TYPE,STATUS,"
                                               "PROVIDER_ID,PROVIDER_NAME) VALUES(%1,%1,'商品采购入库单','应付帐款','未审核','P1','王''记批发')")
                                    .arg(Quoted(QString::fromLatin1(id)))));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,BILL_ID,BILL_TYPE,PLAN_TYPE,STATUS) "
                                           "VALUES('C1','TH-1','商品采购退货单','应收帐款','未审核')")));
        RecordMessages rec;
        auto* w = new TStockIntoForm;
        {
            // With FindDocuments unset, showing the window opens its find dialog; the script
            // builds the condition number similar to -2 and runs it with F3.
            ScopedModalScript s([](QDialog& d) {
                auto& f = dynamic_cast<TFindForm&>(d);
                QCOMPARE(f.windowTitle(), QStringLiteral("商品采购入库单查找窗口"));
                f.fieldBox()->setFocus();
                QTest::keyClick(f.fieldBox(), Qt::Key_Home);  // 单据编号
                QTest::keyClick(f.fieldBox(), Qt::Key_Return);
                QTest::keyClick(f.relationBox(), Qt::Key_Home);  // 相似
                QTest::keyClick(f.relationBox(), Qt::Key_Return);
                kvtest::TypeText(f.valueEdit(), QStringLiteral("-2"));
                QTest::keyClick(f.valueEdit(), Qt::Key_Return);
                QTest::keyClick(f.focusWidget(), Qt::Key_Return);  // the logic word, then "增加"
                QTest::keyClick(f.focusWidget(), Qt::Key_Return);
                QTest::keyClick(f.focusWidget(), Qt::Key_F3);
            });
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QCOMPARE(s.runs(), 1);
        }
        // Only JH-2 matches -2.
        QCOMPARE(w->QyMaster.recordCount(), 1);
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("BILL_ID")).asString(), QStringLiteral("JH-2"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        {
            // The all-data button lists every document of this window's kind.
            ScopedModalScript s([](QDialog& d) { QTest::mouseClick(dynamic_cast<TFindForm&>(d).allButton(), Qt::LeftButton); });
            key(Qt::Key_F10);
        }
        QCOMPARE(w->QyMaster.recordCount(), 2);  // the stock-ins, not the return
        {
            ScopedModalScript s([](QDialog& d) { QTest::keyClick(&d, Qt::Key_F12); });
            key(Qt::Key_F10);
        }
        QCOMPARE(w->QyMaster.recordCount(), 2);  // closed later: the list stays
        QCOMPARE(rec->texts(), QStringList());
        w->close();
        delete w;
    }

    void stockInFromTypingToVerify() {
        TestDatabase t;
        grant(QStringLiteral("商品采购入库单管理"));
        setUp();
        QVERIFY(SaveAutoNumbered(QStringLiteral("商品采购入库单管理"), QStringLiteral("是")));
        RecordMessages rec;
        auto* w = new TStockIntoForm;
        w->FindDocuments = [](const QString& h, const QString& tail) {
            return std::optional<QString>(h + QStringLiteral("(BILL_ID <> '')") + tail);
        };
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("商品采购入库单管理窗口"));
        key(Qt::Key_F10);
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        key(Qt::Key_F3);
        QVERIFY(w->lineInserting());
        // A stock-in's record key starts with B; a return's, checked further down, with C.
        QVERIFY(head(QStringLiteral("BILL_RECORD_ID")).startsWith(QLatin1Char('B')));
        // A new stock-in is an unverified payable.
        QCOMPARE(head(QStringLiteral("BILL_TYPE || PLAN_TYPE || STATUS")), QStringLiteral("商品采购入库单应付帐款未审核"));
        // With automatic numbering on, the generated number has 11 characters.
        QCOMPARE(head(QStringLiteral("LENGTH(BILL_ID)")).toInt(), 11);

        // Part of the name, quote included, completes to the full name and moves the focus to the
        // date.
        type(w->EditProviderName, QStringLiteral("王'记"));
        key(Qt::Key_Return);
        QCOMPARE(w->EditProviderName->text(), QStringLiteral("王'记批发"));
        QCOMPARE(QApplication::focusWidget(), w->EditBillDate);
        w->EditGoodsId->setFocus();
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("6901"));
        key(Qt::Key_Return);
        // Name, price and cost price come from goods 6901, whose cost is 5.
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), QStringLiteral("可乐'听装"));
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_PRICE")).asString(), QStringLiteral("5"));
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_COST_PRICE")).asString(), QStringLiteral("5"));
        // Quantity 10 at price 5 gives an amount of 50.
        type(w->EditNumber, QStringLiteral("10"));
        QCOMPARE(w->EditMoney->text(), QStringLiteral("50"));
        // Price 8 makes the amount 10 × 8 = 80.
        type(w->EditPrice, QStringLiteral("8"));
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_MONEY")).asString(), QStringLiteral("80"));
        // Tax 1.5 takes the net amount to 80 − 1.5 = 78.5.
        type(w->EditTax, QStringLiteral("1.5"));
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_DETAIL_MONEY")).asString(), QStringLiteral("78.5"));
        // Typing the net amount derives the tax back: 80 − 79 = 1.
        type(w->EditDetail, QStringLiteral("79"));
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_TAX_MONEY")).asString(), QStringLiteral("1"));

        key(Qt::Key_F5);  // a new line is typed from its goods code on
        QCOMPARE(QApplication::focusWidget(), w->EditGoodsId);
        // "770" resolves to 7702, the only code it matches.
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("770"));
        key(Qt::Key_Return);
        type(w->EditNumber, QStringLiteral("3"));
        type(w->EditMoney, QStringLiteral("7.5"));  // the price follows the amount
        // 7.5 ÷ 3 = 2.5.
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_PRICE")).asString(), QStringLiteral("2.5"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing(), qPrintable(rec->texts().join('|')));
        // Provider looked up by its partial name, region copied; totals from the lines.
        QCOMPARE(head(QStringLiteral("PROVIDER_ID || PROVIDER_NAME")), QStringLiteral("P1王'记批发"));
        // Totals: amount 80 + 7.5 = 87.5, due 79 + 7.5 = 86.5, tax 1 from the first line alone,
        // owed all 86.5, cost 10×5 + 3×2 = 56 from the goods' costs.
        QCOMPARE(head(QStringLiteral("STOCK_MONEY || '/' || STOCK_SHOULD_MONEY || '/' || STOCK_TAX_MONEY || '/' || "
                                     "STOCK_OWE_MONEY || '/' || STOCK_COST_MONEY")),
                 QStringLiteral("87.5/86.5/1.0/86.5/56.0"));

        // The header's tax and amount due follow each other while the head is edited.
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        // F6 edits the head: tax 2.5 makes the due 87.5 − 2.5 = 85, and due 86.5 makes the tax
        // 87.5 − 86.5 = 1.
        key(Qt::Key_F6);
        QVERIFY(w->QyMaster.editing());
        type(w->EditHeadTax, QStringLiteral("2.5"));
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("STOCK_SHOULD_MONEY")).asString(), QStringLiteral("85"));
        type(w->EditHeadShould, QStringLiteral("86.5"));
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("STOCK_TAX_MONEY")).asString(), QStringLiteral("1"));
        // F9 cancels, so the stored totals stay as saved.
        key(Qt::Key_F9);
        QVERIFY(!w->QyMaster.editing());
        // Verifying stamps the user as verifier and moves stock: 6901 (10×5 + 10×8)/20 = 6.5, 7702
        // (0×2 + 3×2.5)/3 = 2.5, the price before tax counting as cost.
        w->button_check->click();
        QCOMPARE(head(QStringLiteral("STATUS || VERIFY_NAME")), QStringLiteral("已审核王'小明"));
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/stockinto_detail.png"));
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("20.0@6.5"));
        QCOMPARE(goods(QStringLiteral("7702")), QStringLiteral("3.0@2.5"));
        // Once verified, the same button resets the document.
        QCOMPARE(w->button_check->text(), QStringLiteral("重置"));

        // A payment names the document: it cannot be deleted, verified or not.
        // A partial payment on the payments page: the paid and owed amounts follow.
        w->PageControl1->setCurrentWidget(w->SheetMoney);
        QVERIFY(w->QyMoney.active());
        // A payment of 30 leaves 86.5 − 30 = 56.5 owed.
        key(Qt::Key_F5);
        QVERIFY(w->QyMoney.state() == DataSetState::Insert);
        type(w->EditPayMoney, QStringLiteral("30"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMoney.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(head(QStringLiteral("STOCK_ALREADY_MONEY || '/' || STOCK_OWE_MONEY")), QStringLiteral("30.0/56.5"));
        // The payment row is an unverified payment named after the document's kind, with no return
        // money, and copies the provider's name.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT MONEY_TYPE || MONEY_NAME || STATUS || RETURN_MONEY || PROVIDER_NAME "
                                                "FROM KV_STOCK_MONEY_TABLE")),
                 QStringLiteral("付款单据商品采购入库单未审核0.0王'记批发"));
        // Verifying on this page verifies the payment, not the document.
        w->button_check->click();
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STATUS FROM KV_STOCK_MONEY_TABLE")), QStringLiteral("已审核"));
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("20.0@6.5"));
        QCOMPARE(w->button_check->text(), QStringLiteral("重置"));
        // With the payment verified, new and print are disabled on this page.
        QVERIFY(!w->button_new->isEnabled() && !w->button_print->isEnabled());
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/stockinto_money.png"));
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        // On the detail page the button resets the document: stock and cost go back to ten at 5.0.
        w->button_check->click();
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("10.0@5.0"));
        QCOMPARE(w->button_check->text(), QStringLiteral("审核"));
        w->PageControl1->setCurrentWidget(w->SheetMaster);
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/stockinto_list.png"));
        // answers holds the reply to the delete confirmation; the delete is refused all the same,
        // and the head and both lines remain.
        rec->clear();
        rec->answers = {true};
        key(Qt::Key_F7);
        QCOMPARE(rec->texts().last(), QStringLiteral("有该单据的付款记录,该单据不能被删除"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE")), 1);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_DETAIL_TABLE")), 2);

        // The printed document: the amount due in capital numerals, the code column on request.
        const TReportDefinition r = StockBillReport(StockBillKind::Into, w->QyMaster, true, 1);
        QCOMPARE(r.title, QStringLiteral("商品采购入库单"));
        QCOMPARE(r.columns[1].caption, QStringLiteral("商品编码"));
        QVERIFY2(r.summaryLines[0].startsWith(QStringLiteral("实购金额合计（大写）：捌拾陆")), qPrintable(r.summaryLines[0]));
        {
            TQuery lines;
            lines.setSql(QStringLiteral("SELECT * FROM KV_STOCK_DETAIL_TABLE ORDER BY DETAIL_RECORD_ID"));
            lines.open();
            // Both lines, the goods name with its quote and the signature label fit on one page.
            const TReportLayout layout = LayoutReport(r, lines);
            QCOMPARE(int(layout.pages.size()), 1);
            QString all;
            for (const TReportItem& item : layout.pages[0].items) all += item.text + QLatin1Char('|');
            QVERIFY2(all.contains(QStringLiteral("可乐'听装")) && all.contains(QStringLiteral("签收人：")), qPrintable(all));
            if (qEnvironmentVariableIsSet("KV_SHOT")) QVERIFY(SaveReportPdf(layout, QStringLiteral("/tmp/stockinto_doc.pdf")));
        }
        // Other windows show the document read-only from its record id.
        const QString id = head(QStringLiteral("BILL_RECORD_ID"));
        TSelectStockIntoForm into(id);
        QCOMPARE(into.windowTitle(), QStringLiteral("商品采购入库单据显示窗口"));
        QCOMPARE(into.QyDetail.recordCount(), 2);
        QVERIFY(into.QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_ID")).visible);
        QVERIFY(into.LabelHead->text().contains(QStringLiteral("王'记批发")));
        TSelectStockOutForm out(id);
        QCOMPARE(out.windowTitle(), QStringLiteral("商品采购出货单据显示窗口"));
        QVERIFY(!out.QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_ID")).visible);
        if (qEnvironmentVariableIsSet("KV_SHOT")) {
            into.show();
            QVERIFY(QTest::qWaitForWindowExposed(&into));
            into.grab().save(QStringLiteral("/tmp/selectstockinto.png"));
        }
        // The head is cancelled before the window is deleted.
        w->QyMaster.cancel();
        delete w;
    }

    // A return picks goods the same way, values the line at the goods' cost, and
    // verifying takes it out of stock at that cost, whatever the refund price.
    // A shop that types its document numbers starts each as two blanks: saved as they
    // are, they are refused as no number and the document stays in editing; typed after
    // them, the number is kept without the blanks.
    void blankNumberIsNoNumber() {
        TestDatabase t;
        grant(QStringLiteral("商品采购入库单管理"));
        setUp();
        RecordMessages rec;
        // Without automatic numbering the new document's number holds only blanks.
        std::unique_ptr<TStockIntoForm> w(newDocument<TStockIntoForm>());
        QVERIFY(w->QyMaster.fieldByName(QStringLiteral("BILL_ID")).asString().trimmed().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->EditProviderName);
        kvtest::TypeText(w->EditProviderName, QStringLiteral("记批"));
        key(Qt::Key_Return);
        enterTo(w->EditGoodsId);
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("6901"));
        // The first Return after the code lands on the price, the second on the quantity, which
        // takes 4.
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        kvtest::TypeText(QApplication::focusWidget(), QStringLiteral("4"));
        key(Qt::Key_F8);
        // A blank number counts as none: the save is refused and the document stays in editing.
        QVERIFY2(rec->texts().contains(QStringLiteral("单据编号必须有一个值")), qPrintable(rec->texts().join('|')));
        QVERIFY(w->QyMaster.editing());
        w->EditBillId->setFocus();
        // End puts the cursor after the blanks; the number typed there is stored as JH-9, without
        // them.
        key(Qt::Key_End);
        kvtest::TypeText(w->EditBillId, QStringLiteral("JH-9"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(head(QStringLiteral("BILL_ID")), QStringLiteral("JH-9"));
    }

    void stockReturnTakesOutAtCost() {
        TestDatabase t;
        grant(QStringLiteral("商品采购退货单管理"));
        setUp();
        // 6901 now holds twenty at 6.5.
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = 20, COST_PRICE = 6.5 WHERE ENDPRODUCT_ID = '6901'")));
        RecordMessages rec;
        auto* w = new TStockReturnForm;
        w->FindDocuments = [](const QString& h, const QString& tail) {
            return std::optional<QString>(h + QStringLiteral("(BILL_ID <> '')") + tail);
        };
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("商品采购退货单管理窗口"));
        // A return window's third tab is its refund page.
        QCOMPARE(w->PageControl1->tabText(2), QStringLiteral("退货收款明细"));
        key(Qt::Key_F10);
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        key(Qt::Key_F3);
        type(w->EditBillId, QStringLiteral("TH-1"));
        type(w->EditProviderName, QStringLiteral("批发"));
        key(Qt::Key_Return);
        w->EditGoodsId->setFocus();
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("6901"));
        key(Qt::Key_Return);
        // The return line's cost price comes from the goods: 6.5.
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("RETURN_COST_PRICE")).asString(), QStringLiteral("6.5"));
        type(w->EditNumber, QStringLiteral("10"));
        type(w->EditPrice, QStringLiteral("3"));  // the provider refunds 3 a piece
        // 10 × 3 = 30 refunded.
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("RETURN_MONEY")).asString(), QStringLiteral("30"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing(), qPrintable(rec->texts().join('|')));
        // The three conditions together evaluate to 1: key prefix C, return kind, receivable.
        QCOMPARE(head(QStringLiteral("BILL_RECORD_ID LIKE 'C%' AND BILL_TYPE = '商品采购退货单' AND PLAN_TYPE = '应收帐款'")),
                 QStringLiteral("1"));
        // The refund of 30 is due and owed; the cost leaving is 10 × 6.5 = 65; a return has no
        // STOCK_MONEY, shown as '-'.
        QCOMPARE(head(QStringLiteral("RETURN_MONEY || '/' || RETURN_SHOULD_MONEY || '/' || RETURN_OWE_MONEY || '/' || "
                                     "RETURN_COST_MONEY || '/' || IFNULL(STOCK_MONEY || '','-')")),
                 QStringLiteral("30.0/30.0/30.0/65.0/-"));
        // Verifying takes 20 − 10 = 10 out at an unchanged 6.5; resetting puts them back.
        w->button_check->click();
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("10.0@6.5"));
        w->button_check->click();
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("20.0@6.5"));
        delete w;
    }

    // Both buttons of the purchase settings store the box.
    // The provider is found by code too (several matches go through the picker), and
    // the line's cost price window edits the cost only while the line is edited.
    void providerByCodeAndCostPrice() {
        TestDatabase t;
        grant(QStringLiteral("商品采购入库单管理"));
        setUp();
        // A second provider, P12 in region 02, whose code starts with P1.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                           "VALUES('P12','P12','李家','02')")));
        RecordMessages rec;
        auto* w = new TStockIntoForm;
        w->FindDocuments = [](const QString& h, const QString& tail) {
            return std::optional<QString>(h + QStringLiteral("(BILL_ID <> '')") + tail);
        };
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        key(Qt::Key_F10);
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        key(Qt::Key_F3);
        type(w->EditBillId, QStringLiteral("JH-1"));
        type(w->EditProviderId, QStringLiteral("P1"));
        {
            // "P1" matches both P1 and P12, so the picker opens with two rows; the script locates
            // P12 and confirms.
            ScopedModalScript s([](QDialog& d) {
                auto& picker = dynamic_cast<TSelectProviderForm&>(d);
                QCOMPARE(picker.Query.recordCount(), 2);
                QVERIFY(picker.Query.locate({QStringLiteral("PROVIDER_ID")}, {QStringLiteral("P12")}));
                picker.button_ok->click();
            });
            key(Qt::Key_Return);
            QCOMPARE(s.runs(), 1);
        }
        // Name and region are copied from the picked provider.
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("PROVIDER_NAME")).asString(), QStringLiteral("李家"));
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("PROVIDER_REGION_ID")).asString(), QStringLiteral("02"));
        w->EditGoodsId->setFocus();
        kvtest::TypeText(w->EditGoodsId, QStringLiteral("6901"));
        key(Qt::Key_Return);
        type(w->EditNumber, QStringLiteral("2"));
        {
            // While the line is edited the cost price window shows the goods' cost 5, editable;
            // 4.75 is typed and Return closes the window, writing it into the line.
            ScopedModalScript s([](QDialog& d) {
                auto& form = dynamic_cast<TCostPriceForm&>(d);
                QCOMPARE(form.windowTitle(), QStringLiteral("商品成本价格输入、编辑、显示窗口"));
                QCOMPARE(form.EditCost->text(), QStringLiteral("5"));
                QVERIFY(!form.EditCost->isReadOnly());
                form.EditCost->setText(QStringLiteral("4.75"));
                QTest::keyClick(form.EditCost, Qt::Key_Return);
            });
            w->ButtonCostPrice->click();
        }
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_COST_PRICE")).asFloat(), 4.75);
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing() && !w->QyDetail.editing(), qPrintable(rec->texts().join('|')));
        {
            // Once saved, the window opens read-only; accepting it leaves 4.75 stored.
            ScopedModalScript s([](QDialog& d) {
                QVERIFY(dynamic_cast<TCostPriceForm&>(d).EditCost->isReadOnly());
                d.accept();
            });
            w->ButtonCostPrice->click();
        }
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STOCK_COST_PRICE FROM KV_STOCK_DETAIL_TABLE")), QStringLiteral("4.75"));
        // The next document keeps this one's employee.
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET EMPLOYEE_NAME = '张''三'")));
        w->QyMaster.refresh();
        key(Qt::Key_F3);
        // The saved document and the new one.
        QVERIFY2(w->QyMaster.recordCount() == 2, qPrintable(rec->texts().join('|')));
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("EMPLOYEE_NAME")).asString(), QStringLiteral("张'三"));
        w->close();
        delete w;
    }

    void purchaseSettingsStoreTheBox() {
        TestDatabase t;
        RecordMessages rec;
        {
            // The box starts unchecked; closing with ButtonClose stores it checked, as
            // PurchaseKeepsCostPrice then reports.
            TSetStockForm f;
            QVERIFY(!f.CheckBox1->isChecked());
            f.CheckBox1->setChecked(true);
            f.ButtonClose->click();
        }
        QVERIFY(PurchaseKeepsCostPrice());
        // A new window reads the stored setting back; OK stores the cleared box.
        TSetStockForm f;
        QVERIFY(f.CheckBox1->isChecked());
        f.CheckBox1->setChecked(false);
        f.ButtonOk->click();
        QVERIFY(!PurchaseKeepsCostPrice());
        // Neither button shows a message.
        QVERIFY(rec->messages.isEmpty());
    }
};

QTEST_MAIN(TestStockBillForm)
#include "tst_stockbillform.moc"
