// Every window of the menu that finds its rows through the find dialog, opened from
// the main window as a user opens it: the dialog (at opening, or on F10) offers the
// fields the window describes, and "全部数据".
#include "TestDatabase.h"

#include "app/DMUnit.h"
#include "app/MainFormUnit.h"
#include "controls/FindFormUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

using namespace kv;

namespace {

// The database name as a QString, as ExecSql takes it.
const QString kDb = QString::fromUtf8(kDatabaseName);

// Every right of every program for the user.
void grantAll(const QString& user) {
    // Inserts one SYS_RIGHT_TABLE row for each SYS_PROGRAM_TABLE row, with all seven right columns
    // set to '是'. The user id is placed into the SQL text inside quotes as given.
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                        "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT '%1',COMPOSE_ID,PROGRAM_ID,"
                                        "'是','是','是','是','是','是','是' FROM SYS_PROGRAM_TABLE")
                             .arg(user)));
}

}  // namespace

// Opens each find-based menu window through the real main window and menu action. It then records
// what the find dialog offers, whether that dialog comes up at opening or on F10.
class TestMenuFindDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the menu command text, whether the find dialog appears as the window opens
    // (else only after F10), and field labels the dialog's field box must contain. The box may
    // hold more than these.
    void findDialogOffersTheWindowsFields_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("atOpening");  // else F10 in the window
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("商品销售日结管理") << "商品销售日结管理" << true << QStringList{"状态", "单据编号", "单据日期", "单据类别"};
        QTest::newRow("商品销售日结数据查询") << "商品销售日结数据查询" << true << QStringList{"日结编号", "日结日期", "日结人员"};
        QTest::newRow("已日结商品销售单据查询") << "已日结商品销售单据查询" << true
                                                << QStringList{"状态", "单据编号", "单据日期", "商品编码"};
        QTest::newRow("会员资料管理") << "会员资料管理" << true << QStringList{"会员卡号", "会员名称", "证件类别"};
        QTest::newRow("会员礼品赠送管理") << "会员礼品赠送管理" << true << QStringList{"会员卡号", "礼品名称"};
        QTest::newRow("厂商资料录入编辑") << "厂商资料录入编辑" << false
                                          << QStringList{"厂商编号", "厂商名称", "厂商类别", "厂商状态", "主管员工"};
        QTest::newRow("商品采购入库单管理") << "商品采购入库单管理" << true
                                            << QStringList{"单据编号", "采购日期", "厂商名称", "厂商区域", "经办人员", "发票类别"};
        QTest::newRow("商品采购退货单管理") << "商品采购退货单管理" << true
                                            << QStringList{"单据编号", "退货日期", "厂商名称", "厂商区域", "经办人员", "发票类别", "退货原因"};
        QTest::newRow("商品采购收付款单管理") << "商品采购收付款单管理" << true
                                              << QStringList{"帐款名称", "付款方式", "付款金额", "收款金额", "厂商名称"};
        QTest::newRow("商品采购应收应付帐款管理") << "商品采购应收应付帐款管理" << true
                                                  << QStringList{"帐款日期", "帐款类别", "帐款名称", "厂商名称", "应付金额", "应收金额"};
        QTest::newRow("商品资料录入编辑") << "商品资料录入编辑" << false << QStringList{"商品类别", "商品编码", "商品名称", "库存状态"};
        QTest::newRow("门店员工资料录入编辑") << "门店员工资料录入编辑" << false << QStringList{"员工编号", "经办人员", "职务"};
        QTest::newRow("用户管理") << "用户管理" << false << QStringList{"用户编号", "用户姓名"};
    }
    void findDialogOffersTheWindowsFields() {
        QFETCH(QString, command);
        QFETCH(bool, atOpening);
        QFETCH(QStringList, fields);
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        // The user name holds an apostrophe, so any window that puts it into SQL without quoting
        // would raise a message. The end of the test requires that no such message appears.
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppIsAdmin = true;
        // ExclusionCounters::reset is a static call, so its state outlives a single data row. Each
        // row starts from a reset.
        ExclusionCounters::reset();
        // Rights are granted before TDM opens, so every menu command is available to U1.
        grantAll(AppUserId);
        // The test's own connection is closed before TDM and the main window open theirs.
        t.db().close();
        TDM dm;
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        // BackupOffer is replaced by an empty function, so start-up does nothing for the backup
        // offer beyond its question.
        main.BackupOffer = [] {};
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        int finds = 0;
        QStringList offered;
        bool allRows = false;
        // Answers every modal dialog in turn. For a find dialog it counts the opening, copies
        // every field label and notes whether the all-rows button is visible, then closes it with
        // F12. The order chooser takes its first order with F3 and returns early, skipping F12.
        // Any other dialog gets F12.
        ScopedModalScript s([&](QDialog& d) {
            if (auto* find = qobject_cast<TFindForm*>(&d)) {
                ++finds;
                for (int i = 0; i < find->fieldBox()->count(); ++i) offered << find->fieldBox()->itemText(i);
                allRows = find->allButton()->isVisible();
            } else if (qobject_cast<TSelectOptionForm*>(&d)) {
                QTest::keyClick(&d, Qt::Key_F3);  // the first order
                return;
            }
            QTest::keyClick(&d, Qt::Key_F12);
        });
        // The action is looked up by its menu text; a missing command fails here.
        QAction* a = main.menuAction(command);
        QVERIFY(a);
        a->trigger();
        // Lets the triggered action run. QTRY_VERIFY then polls until the base-form window exists.
        QCoreApplication::processEvents();
        TKVBaseForm* w = nullptr;
        QTRY_VERIFY((w = main.findChild<TKVBaseForm*>()) != nullptr);
        // A window that offers find only on demand must not have shown the dialog while opening.
        // F10 goes to the focused widget, or to the window when nothing has focus.
        if (!atOpening) {
            QCOMPARE(finds, 0);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F10);
        }
        // Exactly one find dialog is expected, whichever way it was reached.
        QTRY_COMPARE(finds, 1);
        for (const QString& f : fields) QVERIFY2(offered.contains(f), qPrintable(f + QStringLiteral(" not in ") + offered.join('|')));
        QVERIFY2(allRows, "全部数据");
        // The start-up's backup offer may come first; nothing else is said.
        QStringList said = messages->texts();
        // The backup question is the only message allowed; anything left over fails the row and is
        // listed.
        said.removeAll(QStringLiteral("是否备份数据 ?"));
        QVERIFY2(said.isEmpty(), qPrintable(said.join('|')));
        w->close();
    }
};

QTEST_MAIN(TestMenuFindDialogs)
#include "tst_menufinddialogs.moc"
