// Every window of the menu opens through the main window on a shop with goods, and shows
// its texts whole: no label cut off, no grid title wider than its column, no dialog
// narrower than its caption. With KVSHOP_LOOK_DIR set, each window (and each dialog it
// opens on the way) is also saved there as a PNG to be looked at.
#include "KeyWalk.h"
#include "TestDatabase.h"
#include "YearShop.h"
#include "app/DMUnit.h"
#include "app/KVMainUnit.h"
#include "app/MainFormUnit.h"
#include "app/MenuTable.h"
#include "app/WindowCatalog.h"
#include "controls/DataSetModel.h"
#include "controls/KVComboEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "controls/QtMessageService.h"
#include "forms/AnalyzeSelectFormUnit.h"
#include "data/AppValues.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <functional>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

QString lookDir() { return qEnvironmentVariable("KVSHOP_LOOK_DIR"); }

void save(QWidget& w, const QString& name) {
    if (lookDir().isEmpty()) return;
    QDir().mkpath(lookDir());
    w.grab().save(QDir(lookDir()).filePath(name + QStringLiteral(".png")));
}

// What a person would see cut off in the window.
QStringList clippedTexts(QWidget& window) { return kvtest::CutLabelsAndTitles(&window); }

// Totals a person would see cut off, or not rounded as their column (an amount to the cent).
QStringList cutTotals(QWidget& window) {
    QStringList found;
    for (TKVNDBGrid* g : window.findChildren<TKVNDBGrid*>()) {
        if (!g->isVisibleTo(&window) || !g->hasFooters() || !g->dataModel()) continue;
        const QFontMetrics fm(g->font());
        for (int c = 0; c < g->dataModel()->columnCount(); ++c) {
            const QString text = g->footerText(c);
            if (text.isEmpty() || g->isColumnHidden(c) || g->columnWidth(c) == 0) continue;
            const TField* f = g->dataModel()->fieldAt(c);
            const QString name = f ? f->fieldName() : QString();
            if (fm.horizontalAdvance(text) + 5 > g->columnWidth(c))
                found << QStringLiteral("total %1 of %2 needs %3 px, has %4").arg(text, name).arg(fm.horizontalAdvance(text) + 5).arg(g->columnWidth(c));
            const qsizetype point = text.indexOf(QLatin1Char('.'));
            if (name.contains(QLatin1String("MONEY")) && point >= 0 && text.size() - point - 1 > 2)
                found << QStringLiteral("total %1 of %2 is not rounded to the cent").arg(text, name);
        }
    }
    return found;
}

// The main window of user U1 (张三, an administrator), shown at 1280×800.
struct MainWindowShown {
    RecordMessages messages;
    TDM dm;
    TMainForm main{dm};
    bool show() {
        if (main.createFailed()) return false;
        main.resize(1280, 800);
        main.show();
        return QTest::qWaitForWindowExposed(&main);
    }
};

void SignInAsAdministrator() {
    AppUserId = QStringLiteral("U1");
    AppUserName = QStringLiteral("张三");
    AppIsAdmin = true;
    ExclusionCounters::reset();
}

// Opens each window of the menu by its keys, hands it to `look` and closes it; false when
// a menu command cannot be reached. Windows refused or closed at once are skipped: the rights
// tests cover them.
bool EachMenuWindow(TMainForm& main, const std::function<void(const QString&)>& opening,
                    const std::function<void(TKVBaseForm&, const QString&)>& look) {
    for (const MenuCommand& c : MenuTable()) {
        if (c.kind != MenuKind::Window || !WindowCatalog::instance().has(c.window)) continue;
        if (opening) opening(c.window);
        if (!kvtest::ChooseMenuByKeys(main, c.menu, c.command)) return false;
        QCoreApplication::processEvents();
        TKVBaseForm* w = nullptr;
        for (TKVBaseForm* f : main.findChildren<TKVBaseForm*>())
            if (f->objectName() == c.window && !f->closing && f->isVisible()) w = f;
        if (!w) continue;
        QTest::qWait(20);
        look(*w, c.window);
        w->close();
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace

class TestWindowLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyMenuWindowShowsItsTextsWhole() {
        QApplication::setApplicationDisplayName(QStringLiteral("丰和超市收银管理系统"));
        TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME) VALUES('G001','丰和超市')"));
        // Every right of every program of the seven groups.
        t.db().execute(QStringLiteral(
            "WITH RECURSIVE g(c, n) AS (VALUES (1,4),(2,4),(3,6),(4,1),(5,7),(6,6),(7,3)), "
            "p(c, k, n) AS (SELECT c, 1, n FROM g UNION ALL SELECT c, k + 1, n FROM p WHERE k < n) "
            "INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,"
            "PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'U1', c, k, '是','是','是','是','是','是','是' FROM p"));
        t.db().close();
        SignInAsAdministrator();
        MainWindowShown shown;
        QVERIFY(shown.show());
        QTest::qWait(10);

        QStringList problems, looked;
        QString current;
        int dialogs = 0;
        // Dialogs opened on the way (selection windows, finds) are looked at and closed.
        ScopedModalScript script([&](QDialog& d) {
            const QString title = d.windowTitle();
            // The window manager's caption: the title, the program's name, icon and buttons.
            const int need = d.fontMetrics().horizontalAdvance(WindowCaptionText(title)) + 100;
            if (need > d.width())
                problems << QStringLiteral("%1: dialog \"%2\" is %3 px wide, its caption needs %4")
                                .arg(current, title)
                                .arg(d.width())
                                .arg(need);
            for (const QString& p : clippedTexts(d)) problems << current + QStringLiteral(": ") + title + QStringLiteral(": ") + p;
            save(d, QStringLiteral("%1-dialog%2").arg(current).arg(++dialogs));
            d.reject();
        });
        const auto opening = [&](const QString& window) {
            current = window;
            dialogs = 0;
        };
        QVERIFY(EachMenuWindow(shown.main, opening, [&](TKVBaseForm& w, const QString& window) {
            looked << window;
            for (const QString& p : clippedTexts(w)) problems << window + QStringLiteral(": ") + p;
            save(w, window);
        }));
        qInfo().noquote() << "looked at" << looked.size() << "windows:" << looked.join(QLatin1Char(' '));
        if (!problems.isEmpty()) qInfo().noquote() << problems.join(QLatin1Char('\n'));
        QVERIFY(looked.size() > 20);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts cut off").arg(problems.size())));
    }

    // With a year of settled days every list with totals shows them whole and rounded as
    // their column: the finds take every row, the statistics the whole year.
    void totalsWholeWithAYearOfData() {
        QApplication::setApplicationDisplayName(QStringLiteral("丰和超市收银管理系统"));
        TestDatabase t;
        kvtest::YearShopSize size;
        size.goods = 2000;
        size.categories = 40;
        size.ticketsPerDay = 6;
        size.linesPerTicket = 5;
        const kvtest::YearShopFigures year = kvtest::FillYearShop(t.db(), size);
        t.db().execute(QStringLiteral(
            "INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,"
            "VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'U1',COMPOSE_ID,PROGRAM_ID,'是','是','是','是','是','是','是' FROM SYS_PROGRAM_TABLE"));
        t.db().close();
        SignInAsAdministrator();
        AppToday = year.last.toString(Qt::ISODate);
        MainWindowShown shown;
        QVERIFY(shown.show());

        QStringList problems;
        int answered = 0;
        ScopedModalScript script([&](QDialog& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text().startsWith(QStringLiteral("全部数据")) && b->isEnabled()) {
                    ++answered;
                    b->setFocus();
                    QTest::keyClick(b, Qt::Key_Space);
                    return;
                }
            if (auto* s = qobject_cast<TKVAnalyzeSelectForm*>(&d)) {
                s->EditFromDate->setText(size.first.toString(Qt::ISODate));
                s->EditToDate->setText(year.last.toString(Qt::ISODate));
                ++answered;
                s->ButtonOK->setFocus();
                QTest::keyClick(s->ButtonOK, Qt::Key_Space);
                if (s->result() == QDialog::Accepted) return;
            }
            d.reject();
        });
        int withTotals = 0;
        QVERIFY(EachMenuWindow(shown.main, {}, [&](TKVBaseForm& w, const QString& window) {
            for (TKVNDBGrid* g : w.findChildren<TKVNDBGrid*>())
                if (g->isVisibleTo(&w) && g->hasFooters() && g->dataSet() && g->dataSet()->active() && !g->dataSet()->isEmpty()) ++withTotals;
            for (const QString& p : cutTotals(w)) problems << window + QStringLiteral(": ") + p;
            save(w, window + QStringLiteral("-year"));
        }));
        if (!problems.isEmpty()) qInfo().noquote() << problems.join(QLatin1Char('\n'));
        // The settled tickets, the settlements and the statistics at least.
        QVERIFY2(withTotals >= 4 && answered >= 4, qPrintable(QStringLiteral("%1 lists with totals, %2 answers").arg(withTotals).arg(answered)));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 totals cut off or not rounded").arg(problems.size())));
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
