// Every window of the menu opens through the main window on a shop with goods, and shows
// its texts whole: no label cut off, no grid title wider than its column, no dialog
// narrower than its caption. With KVSHOP_LOOK_DIR set, each window (and each dialog it
// opens on the way) is also saved there as a PNG to be looked at.
#include "KeyWalk.h"
#include "TestDatabase.h"
#include "app/DMUnit.h"
#include "app/KVMainUnit.h"
#include "app/MainFormUnit.h"
#include "app/MenuTable.h"
#include "app/WindowCatalog.h"
#include "controls/ModalRunner.h"
#include "controls/QtMessageService.h"
#include "data/AppValues.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"

#include <QAction>
#include <QDir>
#include <QtTest>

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
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = true;
        ExclusionCounters::reset();
        RecordMessages messages;
        TDM dm;
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        main.resize(1280, 800);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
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
        for (const MenuCommand& c : MenuTable()) {
            if (c.kind != MenuKind::Window || !WindowCatalog::instance().has(c.window)) continue;
            current = c.window;
            dialogs = 0;
            QAction* a = main.menuAction(c.command);
            QVERIFY2(a, qPrintable(c.command));
            a->trigger();
            QCoreApplication::processEvents();
            TKVBaseForm* w = nullptr;
            for (TKVBaseForm* f : main.findChildren<TKVBaseForm*>())
                if (f->objectName() == c.window && !f->closing && f->isVisible()) w = f;
            if (!w) continue;  // refused or closed at once: the rights tests cover that
            looked << c.window;
            QTest::qWait(20);
            for (const QString& p : clippedTexts(*w)) problems << c.window + QStringLiteral(": ") + p;
            save(*w, c.window);
            w->close();
            QCoreApplication::processEvents();
        }
        qInfo().noquote() << "looked at" << looked.size() << "windows:" << looked.join(QLatin1Char(' '));
        if (!problems.isEmpty()) qInfo().noquote() << problems.join(QLatin1Char('\n'));
        QVERIFY(looked.size() > 20);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts cut off").arg(problems.size())));
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
