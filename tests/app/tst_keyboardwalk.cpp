// The keyboard walk: every window of the menu is opened by keys from the main window
// (F10, the arrows, Enter) on a shop with goods, documents, tickets and members, on a
// 1024x768 and on a 1280x800 till screen. In each window and in each dialog it opens on
// the way (its finder, its print choice, its preview, and the till's own dialogs) the walk
// fails where a command button shows no key or its key does not reach it, Esc (or F12)
// does not close a dialog as Cancel, Tab or Ctrl+Tab / Ctrl+PgDn cannot reach a field
// or a tab page, a list does not move by PgDn/PgUp/Home/End/Ctrl+Home/Ctrl+End, the
// window is not wholly on the screen, or a text or value is cut. Each screen size runs
// in a process of its own, as the screen is fixed when the program starts.
// KVSHOP_LOOK_DIR=DIR also saves each window and dialog seen as a PNG there.
#include "KeyWalk.h"
#include "../pos/PosFixture.h"
#include "ShopRows.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "app/DMUnit.h"
#include "app/MainFormUnit.h"
#include "app/MenuTable.h"
#include "app/WindowCatalog.h"
#include "controls/ModalRunner.h"
#include "controls/QtMessageService.h"
#include "data/AppValues.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"
#include "goods/GoodsImportLogic.h"
#include "platform/Settings.h"
#include "controls/KVEdit.h"
#include "pos/SellPosFormUnit.h"

#include <QAbstractButton>
#include <QDir>
#include <QDialog>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace kv;
using kvtest::MessageRecorder;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

QString lookDir() { return qEnvironmentVariable("KVSHOP_LOOK_DIR"); }
QString screenName() { return qEnvironmentVariable("KVSHOP_WALK_SCREEN"); }

void save(QWidget& w, const QString& name) {
    if (lookDir().isEmpty()) return;
    QDir().mkpath(lookDir());
    w.grab().save(QDir(lookDir()).filePath(screenName() + QLatin1Char('-') + name + QStringLiteral(".png")));
}

const QString DB = QString::fromUtf8(kDatabaseName);

void exec(const QString& sql) { QVERIFY2(ExecSql(DB, sql), qPrintable(sql)); }

// A shop a week into its life: the sample goods, a provider with a verified stock-in, two
// members, kept tickets of a good day and the till's unsettled ones, one held.
void FillShop() {
    exec(QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME) VALUES('G001','丰和超市')"));
    // A server shop's till needs its number before the first sale.
    if (kvtest::OnServer()) QVERIFY(WriteSetting(QStringLiteral("KVPOSNO"), QStringLiteral("1")));
    kvtest::GrantEveryProgram(QStringLiteral("U1"));
    const GoodsImportResult imported = ImportGoodsCsv(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/goods/sample-catalogue.csv"));
    QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
    exec(QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,PROVIDER_REGION_NAME,ORDER_ID) "
                        "VALUES('G00101','G001','本市',1)"));
    exec(QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_REGION_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_PHONE) "
                        "VALUES('P001','G00101','P001','可口可乐华北饮料有限公司','010-88886666')"));
    const QDate day = QDate::currentDate().addDays(-1);
    for (int d = 0; d < 3; ++d) {
        const QString record = QStringLiteral("S2612%1").arg(d + 1, 2, 10, QLatin1Char('0'));
        kvtest::AddStockIn(record, day.addDays(-d), QStringLiteral("P001"), QStringLiteral("可口可乐华北饮料有限公司"));
        kvtest::AddStockInLine(1, record, QStringLiteral("6923466733517"), QStringLiteral("芬达无糖汽水 330ml"), 1200, 2.11);
        kvtest::AddStockInLine(2, record, QStringLiteral("6934753722855"), QStringLiteral("美年达橙味汽水 330ml"), 480, 2.18);
    }
    exec(QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,CLIENT_NAME,STATUS,SUM_INTEGRAL,SUM_USE_MONEY) "
                        "VALUES('8800001','2026-01-05','王小丫','卡有效',12345,98765.43)"));
    exec(QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,CLIENT_NAME,STATUS,SUM_INTEGRAL,SUM_USE_MONEY) "
                        "VALUES('8800002','2026-02-11','李大嘴','卡有效',20,310.5)"));
    // Kept tickets: a good day's large ones.
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("2612100%1").arg(i, 3, 10, QLatin1Char('0'));
        const double money = i == 0 ? 99999.99 : 1000 + i * 37.5;
        kvtest::AddKeptTicket(id, day, QStringLiteral("10:%1:00").arg(i, 2, 10, QLatin1Char('0')), money, money * 0.8,
                              i % 3 ? QString() : QStringLiteral("8800001"));
        kvtest::AddKeptLine(id + QStringLiteral("1"), id, day, QStringLiteral("6923466733517"), QStringLiteral("芬达无糖汽水 330ml"),
                            QString(), 3 + i, money, 2.11);
    }
    exec(QStringLiteral("INSERT INTO KV_SUM_POS_MASTER_TABLE(SUM_RECORD_ID,SELL_SUM_MONEY,SELL_SUM_REAL_MONEY,SELL_TOTAL_CASH_MONEY,"
                        "SUM_NAME,SUM_DATE) VALUES('26121000001',100394.56,100394.56,100394.56,'张三',") +
         DateLiteral(day) + QLatin1Char(')'));
    // The till's tickets of today, not yet settled: the first of a large order, the last held.
    for (int i = 0; i < 24; ++i) {
        kvtest::TicketRow t;
        t.recordId = QStringLiteral("12612121030%1").arg(i, 2, 10, QLatin1Char('0'));
        t.sellId = QStringLiteral("2026121200%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString money = i == 0 ? QStringLiteral("99999.99") : QString::number(12.5 + i);
        t.total = t.real = money;
        if (i == 23) t.status = QStringLiteral("未结帐");
        QVERIFY(kvtest::InsertTicket(t));
        QVERIFY(kvtest::InsertLine(t.recordId, t.recordId + QStringLiteral("1"), QStringLiteral("芬达无糖汽水 330ml"), t.kind,
                                   QStringLiteral("1"), money, QStringLiteral("0"), money));
    }
}

struct Seen {
    QString window, title, size;
    QStringList buttons;
    QStringList dialogs;
};

QWidget* focusIn(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window ? f : window;
}

void press(QWidget* window, QKeyCombination key) {
    QTest::sendKeyEvent(QTest::Click, focusIn(window), key.key(), QString(), key.keyboardModifiers());
}

// The key on the face of the window's button that starts with the caption; none when absent.
QKeyCombination keyOf(QWidget* window, const QString& caption) {
    for (QAbstractButton* b : kvtest::CommandButtons(window))
        if (b->text().startsWith(caption)) return kvtest::KeyOnFace(b->text());
    return {};
}

}  // namespace

class TestKeyboardWalk : public QObject {
    Q_OBJECT

    QStringList problems_;
    QList<Seen> seen_;
    QString current_;
    int shots_ = 0;
    bool opening_ = false;  // dialogs met while a window opens fill it: all rows, or OK

    void look(QWidget& w, const QString& where, bool dialog) {
        QStringList table;
        QStringList found = kvtest::NotOnScreen(&w);
        found << kvtest::CutTexts(&w);
        found << kvtest::ButtonKeyProblems(&w, &table);
        found << kvtest::TabProblems(&w);
        found << kvtest::GridKeyProblems(&w);
        for (const QString& p : found) problems_ << where + QStringLiteral(": ") + p;
        save(w, QStringLiteral("%1-%2").arg(current_).arg(++shots_));
        if (seen_.isEmpty()) return;
        if (dialog) seen_.last().dialogs << QStringLiteral("%1 [%2]").arg(w.windowTitle(), table.join(QLatin1Char(' ')));
        else seen_.last().buttons = table;
    }

    // Each dialog the walk meets is looked at, then closed: by Esc as Cancel, or while its
    // window opens by the key that fills the window (全部数据, else OK).
    void dialog(QDialog& d) {
        QTest::qWait(5);
        const QString where = current_ + QStringLiteral(" > ") + d.windowTitle();
        look(d, where, true);
        if (opening_) {
            QKeyCombination fill = keyOf(&d, QStringLiteral("全部数据"));
            if (fill.key() == Qt::Key_unknown) fill = keyOf(&d, QStringLiteral("确定"));
            if (fill.key() != Qt::Key_unknown) {
                press(&d, fill);
                if (!d.isVisible()) return;
            }
        }
        // A dialog without a way to cancel (the locked till's logon) keeps Esc.
        const bool cancels = keyOf(&d, QStringLiteral("关闭")).key() != Qt::Key_unknown ||
                             keyOf(&d, QStringLiteral("取消")).key() != Qt::Key_unknown ||
                             keyOf(&d, QStringLiteral("不")).key() != Qt::Key_unknown;
        press(&d, QKeyCombination(Qt::Key_Escape));
        if (cancels && (d.isVisible() || d.result() != QDialog::Rejected)) problems_ << where + QStringLiteral(": Esc does not close it as Cancel");
        if (d.isVisible()) d.reject();
    }

    // A window's other dialogs, reached by their keys.
    void extras(QWidget* w, MessageRecorder& messages) {
        // A closed dialog gives the window back its focus, as the window system does.
        const auto back = [w] {
            QApplication::setActiveWindow(w);
            QCoreApplication::processEvents();
        };
        const auto key = [w, back](Qt::Key k, Qt::KeyboardModifiers m = {}) {
            back();
            press(w, QKeyCombination(m, k));
            QCoreApplication::processEvents();
        };
        const auto type = [w, back](const QString& text) {
            back();
            kvtest::TypeText(focusIn(w), text);
        };
        if (current_ == QLatin1String("SellPosForm")) {
            auto* till = qobject_cast<TSellPosForm*>(w);
            QVERIFY(till);
            type(QStringLiteral("水"));
            key(Qt::Key_Return);  // the pick list, longer than a page
            key(Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("6923466733517"));
            key(Qt::Key_Return);
            QVERIFY2(till->Ticket.lineCount() == 1, qPrintable(messages.texts().join(QLatin1Char('|'))));
            key(Qt::Key_F3);  // the payment window
            key(Qt::Key_F5);  // the quantity
            messages.answers << true;
            key(Qt::Key_Alt);  // held
            key(Qt::Key_Alt);  // the held tickets
            key(Qt::Key_R, Qt::ControlModifier);  // a return against a ticket
            key(Qt::Key_F12);  // the member card
            key(Qt::Key_F7);   // the till's settings
            key(Qt::Key_Home);  // the cashier's totals
        }
        // The finder and the print, where the window has them.
        for (const QString& caption : {QStringLiteral("查找"), QStringLiteral("统计"), QStringLiteral("打印")}) {
            const QKeyCombination k = keyOf(w, caption);
            if (k.key() == Qt::Key_unknown) continue;
            press(w, k);
            QCoreApplication::processEvents();
            // A preview the print opened is a window of its own.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("PrevForm") && top->isVisible()) {
                    QTest::qWait(5);
                    look(*top, current_ + QStringLiteral(" > ") + top->windowTitle(), true);
                    press(top, QKeyCombination(Qt::Key_Escape));
                    if (top->isVisible()) {
                        problems_ << current_ + QStringLiteral(" > ") + top->windowTitle() + QStringLiteral(": Esc does not close it");
                        top->close();
                    }
                }
        }
    }

private Q_SLOTS:
    void everyWindowByKeys() {
        QApplication::setApplicationDisplayName(QStringLiteral("丰和超市收银管理系统"));
        TestDatabase t;
        FillShop();
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = true;
        // The program lays its till out for the screen it starts on.
        AppScreenWidth = QApplication::primaryScreen()->geometry().width();
        ExclusionCounters::reset();
        RecordMessages messages;
        TDM dm;
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::qWait(10);
        messages->clear();

        ScopedModalScript script([this](QDialog& d) { dialog(d); });
        int opened = 0;
        for (const MenuCommand& c : MenuTable()) {
            if (c.kind == MenuKind::Command || !WindowCatalog::instance().has(c.window)) continue;
            current_ = c.window;
            shots_ = 0;
            seen_ << Seen{c.window, c.command, {}, {}, {}};
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            opening_ = true;
            if (!kvtest::ChooseMenuByKeys(main, c.menu, c.command)) {
                problems_ << c.command + QStringLiteral(": the menu does not reach it by keys");
                continue;
            }
            QCoreApplication::processEvents();
            QTest::qWait(5);  // a first statistic asks for its choices once the window shows
            opening_ = false;
            TKVBaseForm* w = nullptr;
            for (TKVBaseForm* f : main.findChildren<TKVBaseForm*>())
                if (f->objectName() == c.window && !f->closing && f->isVisible()) w = f;
            if (!w) continue;  // a modal window, looked at as a dialog
            ++opened;
            QApplication::setActiveWindow(w);
            QTest::qWait(20);
            seen_.last().title = w->windowTitle();
            seen_.last().size = QStringLiteral("%1x%2").arg(w->frameGeometry().width()).arg(w->frameGeometry().height());
            look(*w, c.window, false);
            extras(w, *messages);
            // Closed by its 关闭 key, or Esc where it has no such button (the till).
            QKeyCombination close = keyOf(w, QStringLiteral("关闭"));
            if (close.key() == Qt::Key_unknown) close = QKeyCombination(Qt::Key_Escape);
            press(w, close);
            QCoreApplication::processEvents();
            if (w->isVisible() && !w->closing) {
                problems_ << c.window + QStringLiteral(": ") + kvtest::KeyName(close) + QStringLiteral(" does not close it ") +
                                 messages->texts().join(QLatin1Char('|'));
                w->close();
            }
            QCoreApplication::processEvents();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!before.contains(top) && top->isVisible() && top != &main) top->close();
            messages->clear();
        }
        for (const Seen& s : seen_)
            qInfo().noquote() << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                                     .arg(s.window, s.title, s.size, s.buttons.join(QLatin1Char(' ')), s.dialogs.join(QStringLiteral("; ")));
        if (!problems_.isEmpty()) qInfo().noquote() << problems_.join(QLatin1Char('\n'));
        QVERIFY(opened > 30);
        QVERIFY2(problems_.isEmpty(), qPrintable(QStringLiteral("%1 problems on the %2 screen").arg(problems_.size()).arg(screenName())));
    }
};

// Without KVSHOP_WALK_SCREEN the walk runs itself once per till screen.
int main(int argc, char** argv) {
    const QString screen = qEnvironmentVariable("KVSHOP_WALK_SCREEN");
    if (screen.isEmpty()) {
        QCoreApplication app(argc, argv);
        int failed = 0;
        for (const char* size : {"1024x768", "1280x800"}) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KVSHOP_WALK_SCREEN"), QString::fromLatin1(size));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
            child.waitForFinished(-1);
            if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) ++failed;
        }
        return failed;
    }
    const QStringList wh = screen.split(QLatin1Char('x'));
    kvtest::UseScreenSize(QSize(wh.value(0).toInt(), wh.value(1).toInt()));
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestKeyboardWalk walk;
    return QTest::qExec(&walk, argc, argv);
}

#include "tst_keyboardwalk.moc"
