// The maintenance windows driven as a user would: the deletion window with its year
// window and questions, the backup and restore commands with their folder and file
// choices, the repair window.
#include "TestDatabase.h"
#include "Typing.h"

#include "controls/FolderFormUnit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/UserRights.h"
#include "maintenance/DataRebuildFormUnit.h"
#include "maintenance/DeleteDataFormUnit.h"
#include "maintenance/KVbackupUnit.h"
#include "maintenance/YearFormUnit.h"
#include "platform/Settings.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kv;

namespace {

// The id and date are bound as the :ID and :D parameters, not pasted into the SQL text.
void gift(Database& db, const char* id, const char* date) {
    db.execute(QStringLiteral("INSERT INTO KV_CLIENT_GIFT_TABLE (GIFT_ORDER_ID, GIFT_DATE) VALUES (:ID, :D)"),
               {{QStringLiteral("ID"), QString::fromLatin1(id)}, {QStringLiteral("D"), QString::fromLatin1(date)}});
}

// Looks up the group and program ids by their names, then writes the add and browse rights for the
// deletion command. The tests treat the add right as the one that enables the option list.
void grantAdd(const QString& user) {
    const int group = ProgramGroupId(QStringLiteral("系统管理"));
    const int program = ProgramId(QStringLiteral("系统管理"), group, QStringLiteral("过时数据删除"));
    QVERIFY(WriteRight(user, group, program, QStringLiteral("是"), riAdd));
    QVERIFY(WriteRight(user, group, program, QStringLiteral("是"), riBrowse));
}


}  // namespace

// init() runs before each slot, and each slot makes its own TestDatabase and message recorder.
class TestMaintenanceForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fixed user and a fixed today (2026-12-12) give the year checks and dates the same inputs
    // on every run.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppToday = QStringLiteral("2026-12-12");
    }

    // G24 is dated 2024-06-01 and G25 is dated 2025-06-01, so a deletion for 2024 should leave
    // exactly one gift.
    void deletionWindow() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        gift(t.db(), "G24", "2024-06-01");
        gift(t.db(), "G25", "2025-06-01");
        {
            // This form is built before any right is granted. The inner block destroys it before
            // grantAdd changes the rights.
            TDeleteDataForm none;
            none.show();
            QVERIFY(!none.optionList()->isEnabled());  // no add right
        }
        grantAdd(AppUserId);
        TDeleteDataForm form;
        form.show();
        QVERIFY(form.optionList()->isEnabled());

        // Pressing OK with no option chosen gives just this one message and deletes nothing.
        form.okButton()->click();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("必须选择一个删除选项")});

        // The year window: a bad year is refused there, a good one deletes.
        form.option(2)->setChecked(true);
        // Both texts are typed in one run of the script. The year window refuses "20a4" and stays
        // open, and then accepts "2024".
        QStringList typed{QStringLiteral("20a4"), QStringLiteral("2024")};
        {
            // The block ends the script before the steps below, so the later questions are
            // answered only from messages->answers.
            ScopedModalScript script([&](QDialog& d) {
                auto* year = qobject_cast<TYearForm*>(&d);
                QVERIFY(year);
                for (const QString& text : typed) {
                    year->yearBox()->setText(text);
                    year->okButton()->click();
                }
            });
            messages->clear();
            form.okButton()->click();
        }
        // The refusal message comes first, then the success message.
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\""),
                                                 QStringLiteral("数据成功删除")}));
        // G24 is gone and G25 remains.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_CLIENT_GIFT_TABLE")), 1);
        // The year form keeps the accepted year for the next time it is used.
        QCOMPARE(form.yearForm()->year(), QStringLiteral("2024"));  // kept for the next use

        // Everything: two questions; a No at the second deletes nothing.
        form.option(5)->setChecked(true);
        messages->clear();
        messages->answers = {true, false};
        form.okButton()->click();
        // Only two messages were recorded: the two questions, with no success message after the
        // No.
        QCOMPARE(messages->messages.size(), 2);
        QCOMPARE(messages->messages[0].text, QStringLiteral("是否删除包括商品资料、厂商资料、会员资料等全部资料 ?"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_CLIENT_GIFT_TABLE")), 1);
        // The same option with two Yes answers deletes everything, including G25.
        messages->answers = {true, true};
        form.okButton()->click();
        QCOMPARE(messages->texts().last(), QStringLiteral("数据成功删除"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_CLIENT_GIFT_TABLE")), 0);
    }

    // Backup from the menu into the stored folder, the document copy declined, then the
    // restore of that archive through the file window brings the old data back.
    void backupAndRestoreCommands() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        // AppDataDir is the location itself, and the install folder is the folder that holds
        // dataDir().
        AppDataDir = t.location();  // as the program has it: the alias target
        AppInstallDir = QFileInfo(t.dataDir()).absolutePath();
        AppStoreName = QStringLiteral("丰和");
        QDir().mkpath(AppInstallDir + QStringLiteral("/DataFile"));
        QTemporaryDir out;
        WriteSetting(QStringLiteral("DUDivuRove"), out.path());
        gift(t.db(), "G1", "2025-01-01");

        // The answers are used in order: Yes to saving in the stored folder, then No to the
        // electronic documents.
        messages->answers = {true, false};  // the stored folder: yes; the documents: no
        // RunBackup is called here with false, and with true in the start-up test below.
        QVERIFY(RunBackup(nullptr, false));
        QCOMPARE(messages->texts().value(0), QStringLiteral("是否备份文件保存到:") + out.path() + QStringLiteral(" ?"));
        QCOMPARE(messages->texts().value(1), QStringLiteral("是否备份电子文件 ?"));
        const QString done = messages->texts().value(2);
        // The archive name begins with AppStoreName followed by fixed text, inside the stored
        // folder.
        QVERIFY2(done.startsWith(QStringLiteral("数据库成功备份到：") + out.path() + QStringLiteral("/丰和divuzur")), qPrintable(done));
        // Removing the prefix leaves the archive path, which the restore picks below.
        const QString archive = done.mid(QStringLiteral("数据库成功备份到：").size());
        QVERIFY(QFileInfo(archive).isFile());

        // G2 is added after the backup, so the restore must remove it.
        gift(t.db(), "G2", "2025-01-02");
        messages->clear();
        messages->answers = {true};
        {
            ScopedModalScript script([&](QDialog& d) {
                auto* files = qobject_cast<QFileDialog*>(&d);
                QVERIFY(files);
                kvtest::ChooseFileByKeys(*files, archive);
            });
            // The script picks the archive in the file window, and the single Yes answers the
            // confirmation that quotes its path.
            QVERIFY(RunRestore(nullptr));
        }
        QCOMPARE(messages->texts().value(0), QStringLiteral("如果进行恢复操作，该备份文件以后进行的数据库操作的数据会丢失，\n是否用文件：\"") +
                                                 archive + QStringLiteral("\" 恢复数据库 ?"));
        QCOMPARE(messages->texts().value(1).section(QLatin1Char('\n'), 0, 0), QStringLiteral("备份的数据库文件已成功恢复"));
        QVERIFY(messages->texts().value(1).section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("恢复前的数据保存在: ")));
        // Only G1 is left, as it was when the backup was made.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_CLIENT_GIFT_TABLE")), 1);
    }

    // The start-up backup when the stored folder is gone: another is chosen and stored.
    void startupBackupChoosesAnotherFolder() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        AppDataDir = t.dataDir();
        AppInstallDir = QFileInfo(t.dataDir()).absolutePath();
        QTemporaryDir out;
        // The stored folder does not exist, which leads to the question about choosing a new
        // folder.
        WriteSetting(QStringLiteral("DUDivuRove"), out.path() + QStringLiteral("/gone"));
        messages->answers = {true};
        ScopedModalScript script([&](QDialog& d) {
            auto* folder = qobject_cast<TFolderForm*>(&d);
            QVERIFY(folder);
            folder->setFolder(out.path());
            folder->accept();
        });
        // With true, the missing folder is followed by a folder window, which the script answers
        // with the temporary folder.
        QVERIFY(RunBackup(nullptr, true));
        // The folder that was chosen replaces the stored setting.
        QCOMPARE(ReadSetting(QStringLiteral("DUDivuRove")), out.path());
        QVERIFY(messages->texts().value(0).endsWith(QStringLiteral("此路径不存在,是否选择新的保存数据备份文件的路径 ?")));
        // The new folder holds exactly one file, the archive.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    }

    void repairWindow() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        AppDataDir = t.location();
        QTemporaryDir out;
        TDataRebuildForm form;
        // Only folder windows are answered: the repair asks where to put its copy first.
        ScopedModalScript script([&](QDialog& d) {
            if (auto* folder = qobject_cast<TFolderForm*>(&d)) {
                folder->setFolder(out.path());
                folder->accept();
            }
        });
        form.repairButton()->click();
        const QStringList texts = messages->texts();
        QCOMPARE(texts.value(0), QStringLiteral("修复前需要备份一下数据库文件,请选择保存备份文件的位置"));
        // The copy set aside is named with fixed text inside the chosen folder.
        QVERIFY(texts.value(1).startsWith(QStringLiteral("数据库文件成功备份到：") + out.path() + QStringLiteral("/vevuvovi数据修复前")));
        QCOMPARE(texts.value(2), QStringLiteral("数据库文件修复完成"));
        // After a clean repair, no lines are reported and the long text stays hidden.
        QVERIFY(form.lastLines().isEmpty());
        QVERIFY(form.longText()->isHidden());
        // The test's connection is open again after the repair.
        QVERIFY(t.db().isOpen());
        // On a server the copy set aside is a single archive file that is not empty. Locally it is
        // a folder that holds kvshop.sqlite.
        if (kvtest::OnServer()) {  // the copy aside of a server's shop is an archive of it
            const QStringList archives = QDir(out.path()).entryList(QDir::Files);
            QCOMPARE(archives.size(), 1);
            QVERIFY(QFileInfo(out.path() + QLatin1Char('/') + archives[0]).size() > 0);
            return;
        }
        const QStringList copies = QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(copies.size(), 1);
        QVERIFY(QFileInfo(out.path() + QLatin1Char('/') + copies[0] + QStringLiteral("/kvshop.sqlite")).size() > 0);
    }
};

QTEST_MAIN(TestMaintenanceForms)
#include "tst_maintenanceforms.moc"
