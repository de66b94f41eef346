// The main window's manager: one copy of each window, the open-windows menu, the
// exclusion groups, the exclusive window, rights refusals, refusing to quit, and the
// reminders after a logon.
#include "TestDatabase.h"
#include "app/DMUnit.h"
#include "app/DecimalFormUnit.h"
#include "app/HelpFormUnit.h"
#include "app/KVMainUnit.h"
#include "app/MainFormUnit.h"
#include "app/MenuTable.h"
#include "app/StartupChores.h"
#include "app/WindowCatalog.h"
#include "controls/KVDBEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVAnalyzeFormUnit.h"
#include "forms/KVAppUnit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Every SQL helper in these tests is pointed at the same database name that the main window opens
// by itself.
const QString kDb = QString::fromUtf8(kDatabaseName);

// A business window that stands for one not built yet.
class StandIn : public TKVAppForm {
public:
    explicit StandIn(QWidget* owner, const QString& name) : TKVAppForm(owner) {
        setObjectName(name);
        resize(300, 200);
    }
};

// Registers a factory under the name; each call of the factory builds a new StandIn owned by the
// given widget.
void standIn(const QString& name) {
    WindowCatalog::instance().addWindow(name, [name](QWidget* owner) { return new StandIn(owner, name); });
}

// Writes one row of SYS_RIGHT_TABLE in which every right is '是' except browsing, which takes the
// browse argument; the refusals test passes '否' there to keep a program from being browsed.
void grant(const QString& user, int group, int program, const QString& browse) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                        "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) "
                                        "VALUES('%1',%2,%3,'是','是','是','%4','是','是','是')")
                             .arg(user)
                             .arg(group)
                             .arg(program)
                             .arg(browse)));
}

// Every program of every group for the user.
void grantAll(const QString& user) {
    // Entry g-1 is the number of programs granted in group g, so group 3 gets programs 1 to 6, and
    // the seven groups together get 4+4+6+1+7+6+3 = 31 rows.
    const int programs[7] = {4, 4, 6, 1, 7, 6, 3};
    for (int g = 1; g <= 7; ++g)
        for (int p = 1; p <= programs[g - 1]; ++p) grant(user, g, p, QStringLiteral("是"));
}

// The main window on a fresh database, logged on as U1.
struct Shop {
    TestDatabase t;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainForm> main;

    // Sets the logged-on user and resets the exclusion counters, so no count is left over from a
    // previous test; rights must be written between this and start(), as every test does.
    explicit Shop(bool admin = true) {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = admin;
        ExclusionCounters::reset();
    }
    void start() {
        t.db().close();  // the main window connects by itself
        dm = std::make_unique<TDM>();
        // The manager is built from the data module, so dm must live as long as main; members are
        // destroyed in reverse order, so main goes first.
        main = std::make_unique<TMainForm>(*dm);
        QVERIFY(!main->createFailed());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTest::qWait(10);  // the reminders after the first show
    }
    void choose(const char* command) {
        QAction* a = main->menuAction(QString::fromUtf8(command));
        QVERIFY2(a, command);
        a->trigger();
        // Lets queued work from the triggered action run before the caller checks windows or
        // messages.
        QCoreApplication::processEvents();
    }
    // Only valid after start(), because main is empty until then.
    TKVMain& kv() { return *main->KVMain(); }
    QStringList openItems() {
        QStringList items;
        // The list is empty if there is no open-windows menu.
        if (QMenu* m = kv().openWindowsMenu())
            for (QAction* a : m->actions()) items << a->text();
        return items;
    }
    template <class T = TKVBaseForm>
    T* window(const char* name) {
        for (T* w : main->findChildren<T*>())
            if (w->objectName() == QLatin1String(name) && !w->closing) return w;
        return nullptr;
    }
};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        for (const char* n : {"SellPosForm", "EndprouctTypeForm", "StockIntoForm", "EndProductForm", "DeleteDataForm", "ClientForm"})
            standIn(QString::fromUtf8(n));
    }

    void fullMenuAndToolbar() {
        Shop s;
        RecordMessages rec;
        s.start();
        // Only visible top-level actions are compared, in menu order, so a hidden top menu does
        // not break the list.
        const QStringList tops{"商品销售管理", "会员管理", "商品采购管理", "商品库房管理", "数据统计报表",
                               "基本数据录入编辑", "系统管理", "帮助[F1]"};
        QStringList shown;
        for (QAction* a : s.main->menuBar()->actions())
            if (a->isVisible()) shown << a->text();
        QCOMPARE(shown, tops);
        QVERIFY(s.main->menuAction(QStringLiteral("会员购买商品数据查询")));
        // Admin is the default in Shop, and with no rights rows the toolbar still holds 10
        // actions.
        QCOMPARE(s.main->MainToolBar()->actions().size(), 10);
        QVERIFY(rec->texts().isEmpty());
    }

    void secondChoiceBringsTheFirstForward() {
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        s.choose("金额小数位数及进位方式设置");
        auto* first = s.window<TDecimalForm>("DecimalForm");
        QVERIFY(first);
        QVERIFY(!s.main->MainToolBar()->isVisible());  // hidden while a window shows
        first->DecimalEdit->setFocus();
        first->button_edit->click();  // a half-edited row survives the second choice
        s.choose("金额小数位数及进位方式设置");
        // The same pointer shows that the second choice raised the existing window instead of
        // building another one.
        QCOMPARE(s.window<TDecimalForm>("DecimalForm"), first);
        // The edit started by button_edit is still in progress, so bringing the window forward
        // does not cancel or post the row.
        QVERIFY(first->Query.editing());
        QCOMPARE(s.openItems(), QStringList{"金额小数位数及进位方式设置"});
        // Its menu item brings it forward too.
        s.kv().openWindowsMenu()->actions().first()->trigger();
        QCOMPARE(s.openItems().size(), 1);
        first->button_cancel->click();
        QVERIFY(first->close());
        // QTRY_VERIFY keeps running the event loop until the entry is gone or the wait times out.
        QTRY_VERIFY(s.openItems().isEmpty());
        QTRY_VERIFY(s.main->MainToolBar()->isVisible());
        // When no window is listed, the open-windows submenu itself is hidden.
        QVERIFY(!s.kv().openWindowsMenu()->menuAction()->isVisible());
        QVERIFY(rec->texts().isEmpty());
    }

    // A window that went without telling the manager leaves a stale record: the next
    // choice drops it and opens a new window, listed once.
    void staleRecordIsDropped() {
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        s.choose("会员资料管理");
        // Deleting the widget directly means the manager is never told, so its record of
        // ClientForm still points at a window that no longer exists.
        delete s.window("ClientForm");
        s.choose("会员资料管理");
        QVERIFY(s.window("ClientForm"));
        QCOMPARE(s.openItems(), QStringList{"会员资料管理"});
        // One record rather than two shows that the stale record was dropped and not kept next to
        // the new one.
        QCOMPARE(s.kv().records().size(), 1);
    }

    void groupAItemsComeBackWithTheLastWindow() {
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        QAction* sales = s.main->menuAction(QStringLiteral("商品销售管理"));
        QAction* goods = s.main->menuAction(QStringLiteral("商品资料录入编辑"));
        QAction* goodsButton = s.main->toolbarAction(QStringLiteral("商品资料录入编辑"));
        s.choose("商品销售管理");
        // Opening the sales window disables its own command, the goods command and the matching
        // toolbar button; the next two lines show that a second command is disabled too while a
        // purchase command stays enabled.
        QVERIFY(!sales->isEnabled() && !goods->isEnabled() && !goodsButton->isEnabled());
        QVERIFY(!s.main->menuAction(QStringLiteral("商品销售日结管理"))->isEnabled());
        QVERIFY(s.main->menuAction(QStringLiteral("商品采购入库单管理"))->isEnabled());
        s.choose("商品类别资料录入编辑");  // group A too, under its own tag
        QVERIFY(s.window("EndprouctTypeForm"));
        s.window("SellPosForm")->close();
        // The type window still belongs to the same group, so closing only the sales window leaves
        // the items disabled.
        QVERIFY(!sales->isEnabled());
        s.window("EndprouctTypeForm")->close();
        QVERIFY(sales->isEnabled() && goods->isEnabled() && goodsButton->isEnabled());
    }

    void exclusiveWindowHoldsTheOthersOff() {
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        s.choose("会员资料管理");
        s.choose("过时数据删除");
        // The deletion window is refused while another window is open, and no window is built.
        QCOMPARE(rec->texts(), QStringList{"请先关闭其它的窗口"});
        QVERIFY(!s.window("DeleteDataForm"));
        s.window("ClientForm")->close();
        QTRY_VERIFY(s.openItems().isEmpty());
        rec->clear();
        s.choose("过时数据删除");
        QVERIFY(s.window("DeleteDataForm"));
        s.choose("会员资料管理");
        s.choose("过时数据删除");  // its own command brings it forward
        // Only one message appears for the two choices: the other command is refused, and choosing
        // the exclusive window's own command brings it forward without a further message.
        QCOMPARE(rec->texts(), QStringList{"当数据备份与恢复窗口打开时,不能打开其它的窗口"});
        QCOMPARE(s.openItems(), QStringList{"过时数据删除"});
        s.window("DeleteDataForm")->close();
        // The exclusive flag is cleared only once the close has been handled, so the test polls
        // before choosing again.
        QTRY_VERIFY(!s.kv().exclusive);
        s.choose("会员资料管理");
        QVERIFY(s.window("ClientForm"));
    }

    void quittingWithAWindowOpenIsRefused() {
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        s.choose("会员资料管理");
        // close() returns false, so the main window stays up while a child window is listed.
        QVERIFY(!s.main->close());
        QCOMPARE(rec->texts(), QStringList{"请先关闭打开的全部子程序后,才能退出系统"});
        s.window("ClientForm")->close();
        QTRY_VERIFY(s.openItems().isEmpty());
        QVERIFY(s.main->close());
    }

    // Every row runs as a non-admin user; the rights written in refusals() cover only programs 1
    // and 2 of group 2.
    void refusals_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("browse right no") << false << "会员资料管理" << QStringList{"您没有在程序\"会员资料管理\"中的权限"};
        QTest::newRow("no rights row") << false << "会员礼品赠送管理" << QStringList{"您没有在程序\"会员礼品赠送管理\"中的权限"};
        // The expected message names a program text that differs from the command's own text.
        QTest::newRow("users, not admin") << false << "用户管理" << QStringList{"您没有在程序\"人员管理\"中的权限"};
        QTest::newRow("numbering, not admin") << false << "编号方式设置修改"
                                              << QStringList{"只有系统管理员才能有设置修改编号方式的权限"};
        QTest::newRow("restore, not admin") << false << "数据恢复" << QStringList{"只有系统管理员才能有恢复数据库的权限"};
    }
    void refusals() {
        QFETCH(bool, admin);
        QFETCH(QString, command);
        QFETCH(QStringList, texts);
        Shop s(admin);
        grant(QStringLiteral("U1"), 2, 1, QStringLiteral("否"));  // 会员资料管理 without browsing
        grant(QStringLiteral("U1"), 2, 2, QStringLiteral("是"));  // 会员生日查询
        RecordMessages rec;
        s.start();
        s.main->menuAction(command)->trigger();
        QCOMPARE(rec->texts(), texts);
        QVERIFY(s.openItems().isEmpty());
        // No business window is left behind as a child after a refusal.
        QVERIFY(s.main->findChildren<TKVBaseForm*>().isEmpty());
    }

    // A menu window this build does not have yet says so and opens nothing.
    void notBuiltWindowSaysSo() {
        QString command;
        for (const MenuCommand& c : MenuTable())
            if (c.kind == MenuKind::Window && !WindowCatalog::instance().has(c.window)) {
                command = c.command;
                break;
            }
        if (command.isEmpty()) QSKIP("every window of the menu is built");
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        s.main->menuAction(command)->trigger();
        QCOMPARE(rec->texts(), QStringList{NotBuiltText(command)});
        QVERIFY(s.openItems().isEmpty());
    }

    // Yes to the birthday question lists today's birthdays at once, without the finder.
    void birthdayReminderOpensTheList() {
        Shop s;
        // An ISO date reads yyyy-MM-dd, so characters 5 to 9 are MM-dd; each inserted birthday
        // keeps today's month and day with its own year.
        const QString md = QDate::currentDate().toString(Qt::ISODate).mid(5, 5);
        // Three members have today's month and day and differ in status, while C3 is born on
        // another day; the list is expected to hold two records, so one of the three is left out.
        for (const QString& m : QStringList{"('C1','卡有效','1980-" + md + "')", "('C2','卡作废','1990-" + md + "')",
                                            "('C3','卡有效','1985-01-01')", "('C4','未审核','2001-" + md + "')"})
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,STATUS,CLIENT_BIRTHDAY) VALUES") + m));
        // The birthday reminder switch must be on, or no question is asked after the logon.
        QVERIFY(SaveAutoNumbered(QStringLiteral("会员生日提醒"), QStringLiteral("是")));
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        // The recorded question is answered with yes.
        rec->answers = {true};
        bool finderShown = false;
        // The script sees every modal dialog that is run and notes whether the finder dialog was
        // among them.
        ScopedModalScript script([&finderShown](QDialog& d) { finderShown = finderShown || d.objectName() == QLatin1String("FindBirthdayForm"); });
        s.start();
        QTRY_VERIFY(s.window("ClientBirthdayQueryForm"));
        auto* w = qobject_cast<TKVAnalyzeForm*>(s.window("ClientBirthdayQueryForm"));
        QVERIFY(w);
        QTRY_COMPARE(w->Query.recordCount(), 2);
        // The extra wait gives a finder dialog time to appear before the check that it never did.
        QTest::qWait(20);
        QVERIFY(!finderShown);
        w->close();
    }

    void remindersCount() {
        Shop s;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString md = today.mid(5, 5);
        // G1 (1 against a minimum of 5) and G2 (5 against 5) are at or below the minimum, G3 (9
        // against 9) is at or above the maximum, and G4 (3 between 1 and none) is neither, which
        // gives the counts 2 and 1; since G1 and G4 have no maximum and would also count if a NULL
        // maximum were taken as zero, NULL limits are not counted.
        const QStringList goods{"('G1','甲',1,5,NULL)", "('G2','乙',5,5,9)", "('G3','丙',9,NULL,9)", "('G4','丁',3,1,NULL)"};
        for (const QString& g : goods)
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_NUMBER,"
                                                "ENDPRODUCT_MIN_NUMBER,ENDPRODUCT_MAX_NUMBER) VALUES") + g));
        const QStringList members{"('C1','卡有效','1980-" + md + "')", "('C2','卡作废','1990-" + md + "')",
                                  "('C3','卡有效','1985-01-01')", "('C4','未审核','2001-" + md + "')"};
        for (const QString& m : members)
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,STATUS,CLIENT_BIRTHDAY) VALUES") + m));
        // With the switches still off, neither reminder reports anything, even with matching rows
        // in the tables.
        QVERIFY(StockLimitWarnings(true).isEmpty());  // the switches are off
        QCOMPARE(TodaysBirthdays(today).count, 0);
        for (const char* sw : {"启动最小库存提醒", "启动最大库存提醒", "会员生日提醒"})
            QVERIFY(SaveAutoNumbered(QString::fromUtf8(sw), QStringLiteral("是")));
        QCOMPARE(StockLimitWarnings(true),
                 (QStringList{"有 2 个产品库存数量小于等于最小库存", "有 1 个产品库存数量大于等于最大库存"}));
        // Passing false gives no warnings even with the switches on.
        QVERIFY(StockLimitWarnings(false).isEmpty());
        const BirthdayReminder b = TodaysBirthdays(today);
        QCOMPARE(b.count, 2);
        QCOMPARE(b.heading, QStringLiteral("有 2 个今天过生日的会员"));
        QVERIFY(b.question.startsWith(QStringLiteral("今天日期：") +
                                      QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char('\n')));

        // After the logon: the warnings, then the question; No opens nothing.
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        // Two stock warnings and the birthday question are shown after the first show; no answer
        // is set, so the question gets the recorded default and no window opens.
        QTRY_COMPARE(rec->texts().size(), 3);
        QCOMPARE(rec->texts().last(), b.question + QStringLiteral(" ?"));
        QVERIFY(s.openItems().isEmpty());
    }

    void decimalsAreRefusedOutsideZeroToTwo() {
        Shop s;
        grantAll(QStringLiteral("U1"));
        RecordMessages rec;
        s.start();
        s.choose("金额小数位数及进位方式设置");
        auto* w = s.window<TDecimalForm>("DecimalForm");
        // Moves the query to the row of one form before editing, so the later SELECTs read the
        // same row.
        QVERIFY(w->Query.locate({QStringLiteral("FORM_NAME")}, {QStringLiteral("商品销售单")}));
        QTest::keyClick(w, Qt::Key_F6);
        w->DecimalEdit->selectAll();
        QTest::keyClicks(w->DecimalEdit, "3");
        // With the value 3 the post is refused with the upper-bound message and the row stays in
        // edit, so the value can be typed again.
        QTest::keyClick(w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{"金额小数位数不能大于二"});
        QVERIFY(w->Query.editing());
        w->DecimalEdit->selectAll();
        QTest::keyClicks(w->DecimalEdit, "0");
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY(!w->Query.editing());
        QCOMPARE(QueryString(kDb, QStringLiteral("SELECT DECIMAL_NUMBER FROM KV_DECIMAL_TABLE WHERE FORM_NAME = '商品销售单'")),
                 QStringLiteral("0"));
        // The row records the name of the logged-on user, which Shop set to 张三.
        QCOMPARE(QueryString(kDb, QStringLiteral("SELECT EDIT_NAME FROM KV_DECIMAL_TABLE WHERE FORM_NAME = '商品销售单'")),
                 QStringLiteral("张三"));
        // The lower bound is checked by the same refusal function, outside the form.
        QCOMPARE(DecimalNumberRefusal(QStringLiteral("-1")), QStringLiteral("金额小数位数不能小于零"));
    }

    void secondCopyHandsOverToTheFirst() {
        QTemporaryDir home;
        // The variable is set before either TKVMain is built or checked.
        qputenv("KVSHOP_HOME", home.path().toUtf8());
        RecordMessages rec;
        QMainWindow first, second;
        TKVMain a(&first, QString()), b(&second, QString());
        QVERIFY(a.singleInstanceCheck(QStringLiteral("丰和超市收银管理系统")));
        // The first check with a name succeeds and a second check with the same name fails and
        // records one message.
        QVERIFY(!b.singleInstanceCheck(QStringLiteral("丰和超市收银管理系统")));
        QCOMPARE(rec->texts(), QStringList{"程序已经运行"});
        // A second TKVMain for a window that already has one throws kv::Exception from its
        // constructor.
        QVERIFY_THROWS_EXCEPTION(kv::Exception, TKVMain(&first, QString()));
    }

    void helpOpensTheTopic() {
        Shop s;
        RecordMessages rec;
        s.start();
        AppHelpContext = 27;
        s.choose("帮助");
        auto* help = s.main->findChild<THelpForm*>();
        QVERIFY(help && help->isVisible());
        // The topic number in AppHelpContext picks the page file, so 27 opens a page ending in
        // 27.html.
        QVERIFY(help->currentPage().endsWith(QStringLiteral("27.html")));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("用户管理")));
        // A topic number with no page falls back to the index page.
        QVERIFY(HelpPage(999).endsWith(QStringLiteral("index.html")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
