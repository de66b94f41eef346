// Maintenance as a shop owner meets it in the main window: the backup offer at start,
// backup and restore from the menu (the change after the backup is gone), a damaged
// archive refused with the data intact, old gifts of a year deleted, and a repair.
#include "OtherProcess.h"
#include "TestDatabase.h"
#include "Typing.h"

#include "app/DMUnit.h"
#include "app/KVMainUnit.h"
#include "app/MainFormUnit.h"
#include "controls/FolderFormUnit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "forms/ExclusionGroups.h"
#include "maintenance/DataRebuildFormUnit.h"
#include "maintenance/DeleteDataFormUnit.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/YearFormUnit.h"
#include "platform/Settings.h"

#include <QAction>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kv;

namespace {

// Every helper below passes this name to ExecSql or QueryNumber, so they all read and write the
// one database named by kDatabaseName.
const QString kDb = QString::fromUtf8(kDatabaseName);

// Inserts one SYS_RIGHT_TABLE row for each (group, program) pair, with every right set to '是'.
// Groups run from 1 to 7, and programs[g - 1] is how many programs group g gets: group 1 gets
// programs 1 to 4 and group 5 gets 1 to 7, which makes 31 rows in all. A failing QVERIFY here
// returns from this helper only.
void grantAll(const QString& user) {
    const int programs[7] = {4, 4, 6, 1, 7, 6, 3};
    for (int g = 1; g <= 7; ++g)
        for (int p = 1; p <= programs[g - 1]; ++p)
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                                "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) "
                                                "VALUES('%1',%2,%3,'是','是','是','是','是','是','是')")
                                     .arg(user)
                                     .arg(g)
                                     .arg(p)));
}

// The row count of the gift table is the visible measure of what each maintenance command left
// behind: backup, restore, deletion and repair.
int gifts() { return int(QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM KV_CLIENT_GIFT_TABLE"))); }

// The id and date are substituted straight into the SQL text, so callers pass only fixed literals
// without quotes in them.
void addGift(const char* id, const char* date) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_CLIENT_GIFT_TABLE (GIFT_ORDER_ID, GIFT_DATE) VALUES ('%1', '%2')")
                             .arg(QString::fromLatin1(id), QString::fromLatin1(date))));
}

// Drops as many leading characters as the success prefix has (9) and keeps the rest as the archive
// path. For example, "数据库成功备份到：/tmp/a" gives "/tmp/a". The message is assumed to start with that
// prefix.
QString archiveOf(const QString& message) { return message.mid(QStringLiteral("数据库成功备份到：").size()); }

}  // namespace

// Each slot builds its own test database and its own main window, and sets the shared App* globals
// again before it starts.
class TestMainMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One main window runs through every stage in order. Each stage's expected gift count depends
    // on what the stage before it left: 1 after the start, 2 after a change, 1 after the restore,
    // 2 after the refused restore, 1 after the deletion and after the repair.
    void maintenanceFromTheMenu() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        // These globals are set before TDM and TMainForm are built, so the window starts as an
        // administrator who holds the rights granted below.
        AppUserId = QStringLiteral("U1");
        AppIsAdmin = true;
        ExclusionCounters::reset();
        grantAll(AppUserId);
        addGift("G24", "2024-03-03");
        QTemporaryDir out;
        // With the stored folder pointing at an existing temporary folder, both the start-up
        // backup and the menu backup write there without opening a folder window.
        WriteSetting(QStringLiteral("DUDivuRove"), out.path());
        // The test's own connection is closed before TDM is built, so the test holds no connection
        // of its own while the window works on the database.
        t.db().close();

        TDM dm;
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        // The hook must be set before show(), because the backup offer runs when the window first
        // appears.
        main.BackupOffer = [&main] { StartupBackup(&main); };
        // Finds the menu action by its caption and triggers it. The events are then processed so
        // that queued work ends before the checks that follow.
        auto choose = [&](const char* command) {
            main.menuAction(QString::fromUtf8(command))->trigger();
            QCoreApplication::processEvents();
        };

        // At start: "是否备份数据", Yes, into the stored folder without asking.
        messages->answers = {true};
        // The single Yes in answers goes to the "是否备份数据" question that the start-up offer asks.
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The offer runs after the window is exposed, so this waits until both the question and
        // its result message have been recorded.
        QTRY_VERIFY(messages->texts().size() >= 2);
        QCOMPARE(messages->texts().value(0), QStringLiteral("是否备份数据 ?"));
        // The result names the stored folder, which shows that no folder window was asked for.
        QVERIFY(messages->texts().value(1).startsWith(QStringLiteral("数据库成功备份到：") + out.path()));

        // From the menu; then a change; then the restore takes it back.
        messages->clear();
        messages->answers = {true};
        choose("数据备份");
        // Message 0 is the confirmation question and message 1 is the success text that carries
        // the path.
        const QString archive = archiveOf(messages->texts().value(1));
        QVERIFY2(QFileInfo(archive).isFile(), qPrintable(messages->texts().join('|')));
        // G25 is added after the archive was made, so the count goes to 2 and a restore must bring
        // it back to 1.
        addGift("G25", "2025-03-03");
        QCOMPARE(gifts(), 2);
        // The script captures pick by reference, so setting it again below points the next file
        // window at the damaged copy.
        QString pick = archive;
        // The script stays in scope for the rest of the test and answers every modal window that
        // opens. The file window picks pick, the folder window takes the temporary folder, the
        // year window gets 2024, and the repair window has its repair button pressed.
        ScopedModalScript files([&](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                kvtest::ChooseFileByKeys(*f, pick);
            } else if (auto* folder = qobject_cast<TFolderForm*>(&d)) {
                folder->setFolder(out.path());
                folder->accept();
            } else if (auto* year = qobject_cast<TYearForm*>(&d)) {
                year->yearBox()->setText(QStringLiteral("2024"));
                year->okButton()->click();
            } else if (auto* repair = qobject_cast<TDataRebuildForm*>(&d)) {
                repair->repairButton()->click();
            }
        });
        messages->clear();
        messages->answers = {true};
        choose("数据恢复");
        // The last message has two lines: the success text, and then where the data from before
        // the restore were saved.
        QCOMPARE(messages->texts().last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("备份的数据库文件已成功恢复"));
        QVERIFY(messages->texts().last().section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("恢复前的数据保存在: ")));
        // Only G24 was in the archive, so G25 is gone.
        QCOMPARE(gifts(), 1);

        // A damaged copy of the archive is refused and the shop's data stay.
        addGift("G26", "2026-03-03");
        // The damaged copy sits next to the archive in the same folder, so the archive itself
        // stays whole.
        pick = out.filePath(QStringLiteral("damaged"));
        QFile::copy(archive, pick);
        // Cutting the file to half its size is enough for the restore to refuse it.
        QFile::resize(pick, QFileInfo(pick).size() / 2);
        messages->clear();
        messages->answers = {true};
        choose("数据恢复");
        QVERIFY(messages->texts().last().startsWith(QStringLiteral("备份的数据库文件恢复失败")));
        // G24 and G26 are both still there, so the refused restore left the data as they were.
        QCOMPARE(gifts(), 2);

        // Old gifts of 2024 through the deletion window.
        messages->clear();
        // The deletion window is not modal: the script does not see it, and the test finds it as a
        // child of the main window.
        choose("过时数据删除");
        auto* form = main.findChild<TDeleteDataForm*>();
        QVERIFY(form);
        // Option 2 leads to the year window, where the script answers 2024. That deletes G24
        // (2024) and keeps G26 (2026).
        form->option(2)->setChecked(true);
        form->okButton()->click();
        // The list holds exactly one message, the success text, so the deletion asked no question.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("数据成功删除")});
        QCOMPARE(gifts(), 1);
        form->close();
        // Closing the form has to clear the exclusive flag of KVMain. QTRY_VERIFY waits because
        // this may happen only after events are processed.
        QTRY_VERIFY(!main.KVMain()->exclusive);

        // Repair: copy aside, every table verified, done.
        messages->clear();
        // The repair window is modal. The script presses its repair button, and the folder window
        // for the copy set aside gets the temporary folder.
        choose("数据修复管理");
        QCOMPARE(messages->texts().last(), QStringLiteral("数据库文件修复完成"));
        // The repair leaves the gift data unchanged.
        QCOMPARE(gifts(), 1);
        // close() returns true only if the window accepted the close.
        QVERIFY(main.close());
    }

    // A second till has the shop open: whatever would replace the data is refused in
    // the windows, naming that till, and nothing changes.
    void anotherTillIsNamed() {
        // The setup is the same as above, except that BackupOffer is not set, so no start-up
        // question appears.
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        AppUserId = QStringLiteral("U1");
        AppIsAdmin = true;
        ExclusionCounters::reset();
        grantAll(AppUserId);
        addGift("G24", "2024-03-03");
        QTemporaryDir out;
        WriteSetting(QStringLiteral("DUDivuRove"), out.path());
        t.db().close();
        TDM dm;
        TMainForm main(dm);
        QVERIFY(!main.createFailed());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto choose = [&](const char* command) {
            main.menuAction(QString::fromUtf8(command))->trigger();
            QCoreApplication::processEvents();
        };
        messages->answers = {true};
        // This archive is made before the other process starts, so the restore below has a sound
        // file and is refused only because of the holder.
        choose("数据备份");  // backed up while nobody else is there
        const QString archive = archiveOf(messages->texts().value(1));
        QVERIFY2(QFileInfo(archive).isFile(), qPrintable(messages->texts().join('|')));

        // This is a separate process that holds the shop at t.location() as "收银程序" on till 2.
        kvtest::ShopHolderProcess till(t.location(), {QStringLiteral("收银程序"), QStringLiteral("2"), true, false});
        QVERIFY2(till.holding(), qPrintable(till.error()));
        // The expected start of the refusal text, with the holder's real process id. What follows
        // the last ", " is left unchecked.
        const QString holder = QStringLiteral("收银程序 (PID %1, 收银机 2, ").arg(till.pid());
        // There are no folder or repair branches, because this test opens neither window.
        ScopedModalScript files([&](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                kvtest::ChooseFileByKeys(*f, archive);
            } else if (auto* year = qobject_cast<TYearForm*>(&d)) {
                year->yearBox()->setText(QStringLiteral("2024"));
                year->okButton()->click();
            }
        });
        messages->clear();
        messages->answers = {true};
        choose("数据恢复");
        // The first line says the restore failed, and the next line begins by naming the holding
        // till.
        QVERIFY2(messages->texts().last().startsWith(QStringLiteral("备份的数据库文件恢复失败\n") + holder),
                 qPrintable(messages->texts().join('|')));
        // The refusal ends by asking for the holder to be closed first.
        QVERIFY(messages->texts().last().endsWith(QStringLiteral("正在使用数据库,请先关闭")));

        messages->clear();
        choose("过时数据删除");
        auto* form = main.findChild<TDeleteDataForm*>();
        QVERIFY(form);
        form->option(2)->setChecked(true);
        form->okButton()->click();
        // The deletion's messages name the holder, and the count stays at 1, so nothing was
        // deleted.
        QVERIFY2(messages->texts().join('|').contains(holder), qPrintable(messages->texts().join('|')));
        QCOMPARE(gifts(), 1);
        form->close();
        // The exclusive flag is cleared even when the deletion was refused.
        QTRY_VERIFY(!main.KVMain()->exclusive);

        // The backup still works: a snapshot needs nobody out of the shop.
        messages->clear();
        messages->answers = {true};
        choose("数据备份");
        // The backup succeeds although the till still holds the shop.
        QVERIFY2(messages->texts().value(1).startsWith(QStringLiteral("数据库成功备份到：")), qPrintable(messages->texts().join('|')));
        QVERIFY(main.close());
    }
};

QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
