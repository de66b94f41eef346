// The backup windows as a person uses them: the settings window filled in by keys
// (folders, a passphrase typed twice, a key file made on the spot, the retention), the
// restore command asking for the passphrase of an encrypted archive, and the backup
// command saying what became of the second destination.
#include "TestDatabase.h"
#include "Typing.h"

#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "maintenance/BackupJob.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/BackupSetFormUnit.h"
#include "maintenance/KVbackupUnit.h"
#include "maintenance/PassphraseFormUnit.h"
#include "platform/Settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace kv;

namespace {

// Every key press goes to the widget holding focus, so the tests check after each step that focus
// moved where expected.
QWidget* focused() { return QApplication::focusWidget(); }

void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focused(), Qt::Key(key), m); }

// Replaces what the focused field holds by the text, then Enter.
void fill(const QString& text) {
    // Ctrl+A selects what the field already holds, so the typed text replaces it instead of being
    // added to it.
    press(Qt::Key_A, Qt::ControlModifier);
    kvtest::TypeText(focused(), text);
    press(Qt::Key_Return);
}

// Returns the permission bits (mask 07777) of a path from stat, or 0 when stat fails, so a missing
// file never matches 0600.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Decodes the whole file as UTF-8; a file that can't be opened gives an empty string.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns the name of goods G1, or an empty string when that row is missing.
QString goodsName(kvtest::TestDatabase& t) {
    Statement st = t.db().prepare(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G1'"), false);
    return st.next() ? st.value(0).toString() : QString();
}

}  // namespace

class TestBackupWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and sets the user globals that the windows read.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王经理");
    }

    void settingsWindowByKeys() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        QTemporaryDir out;
        TBackupSetForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        QCOMPARE(focused(), form.firstBox()->folderBox());
        fill(out.path());
        QCOMPARE(focused(), form.firstBox()->encryptionBox());
        // Return on the encryption box keeps its first item, no encryption, and moves on.
        press(Qt::Key_Return);  // 不加密
        QCOMPARE(focused(), form.firstBox()->dailyBox());
        fill(QStringLiteral("10"));
        // These two Returns pass the fields between the daily count and the second folder without
        // changing them.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        fill(QStringLiteral("LABEL=SHOPSTICK"));
        QCOMPARE(focused(), form.secondBox()->encryptionBox());
        // Down moves the second box's encryption choice to its next item, encrypting with a
        // passphrase.
        press(Qt::Key_Down);
        QCOMPARE(form.secondBox()->encryptionBox()->currentText(), QStringLiteral("用口令加密"));
        press(Qt::Key_Return);
        QCOMPARE(focused(), form.secondBox()->passphraseBox());
        // The same three-character passphrase is typed twice; saving with F3 is refused because a
        // passphrase needs at least 8 characters, and focus goes back to the passphrase field.
        fill(QStringLiteral("短口令"));
        fill(QStringLiteral("短口令"));
        press(Qt::Key_F3);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("第二备份位置: 口令至少要8个字符")});
        QCOMPARE(focused(), form.secondBox()->passphraseBox());
        fill(QStringLiteral("店里的备份口令2026"));
        // The two entries differ only in their last digit, so saving is refused again with focus
        // on the repeat field.
        fill(QStringLiteral("店里的备份口令2025"));
        press(Qt::Key_F3);
        QCOMPARE(messages->texts().last(), QStringLiteral("第二备份位置: 两次输入的口令不一样"));
        QVERIFY(ReadSetting(QStringLiteral("BackupSecondDir")).isEmpty());  // nothing saved yet
        QCOMPARE(focused(), form.secondBox()->passphraseAgainBox());
        // Only the repeat field is typed again; the first entry is kept.
        fill(QStringLiteral("店里的备份口令2026"));
        press(Qt::Key_F3);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ReadSetting(QStringLiteral("DUDivuRove")), out.path());
        QCOMPARE(ReadSetting(QStringLiteral("BackupKeepDaily")), QStringLiteral("10"));
        QCOMPARE(ReadSetting(QStringLiteral("BackupSecondDir")), QStringLiteral("LABEL=SHOPSTICK"));
        // The passphrase is stored in a file at PassphraseFilePath(2) with a trailing newline and
        // permissions 0600; the setting holds the file's path.
        const QString pass = ReadSetting(QStringLiteral("BackupSecondPassphraseFile"));
        QCOMPARE(pass, PassphraseFilePath(2));
        QCOMPARE(readAll(pass), QStringLiteral("店里的备份口令2026\n"));
        QCOMPARE(modeOf(pass), 0600u);

        // Again: the passphrase need not be typed; a key file that is not there is made.
        messages->clear();
        // The recorded message box answers yes to the question about making a key file.
        messages->answers = {true};
        TBackupSetForm again;
        again.show();
        QApplication::setActiveWindow(&again);
        QCOMPARE(again.secondBox()->encryptionBox()->currentText(), QStringLiteral("用口令加密"));
        again.firstBox()->encryptionBox()->setFocus();
        // Two Downs select the first box's third encryption item, which leads to the key file
        // field.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(focused(), again.firstBox()->keyFileBox());
        fill(out.filePath(QStringLiteral("shop.key")));
        press(Qt::Key_F3);
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(messages->texts().value(0), QStringLiteral("密钥文件不存在: ") + out.filePath(QStringLiteral("shop.key")) +
                                                 QStringLiteral("\n是否生成新的密钥文件 ?"));
        QVERIFY(messages->texts().value(1).startsWith(QStringLiteral("密钥文件已生成: ")));
        // The generated key file is 32 bytes long.
        QCOMPARE(QFileInfo(out.filePath(QStringLiteral("shop.key"))).size(), 32);
        QCOMPARE(ReadSetting(QStringLiteral("BackupKeyFile")), out.filePath(QStringLiteral("shop.key")));
        // The second passphrase file setting survives although the passphrase was not typed again.
        QCOMPARE(ReadSetting(QStringLiteral("BackupSecondPassphraseFile")), pass);  // kept
    }

    // Choosing the archive to restore: a shop's archives differ only by the time at the
    // end of their names, so the names show whole.
    void restoreListsArchiveNamesWhole() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        AppDataDir = t.location();
        QTemporaryDir out;
        // The two names differ only in the minute, 18.05 against 18.35, at their very end.
        const QStringList names{QStringLiteral("丰和超市divuzur2026-12-13 18.05备份文件"),
                                QStringLiteral("丰和超市divuzur2026-12-13 18.35备份文件")};
        for (const QString& name : names) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        WriteSetting(QStringLiteral("DUDivuRove"), out.path());
        QStringList cut;
        int looked = 0;
        // The script runs when the file dialog opens. It waits for the model to list the files,
        // then checks each visible view that uses this model. An item is cut when it is narrower
        // than the name's text advance plus the icon width plus 8 pixels. Escape then cancels the
        // dialog, so RunRestore returns false.
        ScopedModalScript script([&](QDialog& d) {
            auto* files = qobject_cast<QFileDialog*>(&d);
            QVERIFY(files);
            auto* model = files->findChild<QFileSystemModel*>();
            QVERIFY(model);
            // QFileSystemModel fills in the background, so the test polls until the last file has
            // an index.
            QTRY_VERIFY(model->index(out.filePath(names.last())).isValid());
            QTest::qWait(50);
            for (QAbstractItemView* view : files->findChildren<QAbstractItemView*>()) {
                if (!view->isVisible() || view->visibleRegion().isEmpty() || view->model() != model) continue;
                for (const QString& name : names) {
                    const QRect r = view->visualRect(model->index(out.filePath(name)));
                    ++looked;
                    if (r.width() < view->fontMetrics().horizontalAdvance(name) + view->iconSize().width() + 8)
                        cut << QStringLiteral("%1: %2 px").arg(name).arg(r.width());
                }
            }
            QTest::keyClick(focused(), Qt::Key_Escape);
        });
        QVERIFY(!RunRestore(nullptr));
        // Two checks mean exactly one visible view was measured, once per name.
        QCOMPARE(looked, 2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('|')));
    }

    // The restore command on an encrypted archive asks its passphrase; a wrong one
    // changes nothing.
    void restoreAsksThePassphrase() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        AppDataDir = t.location();  // as the program has it: the alias target
        t.db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', '苹果')"));
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("shop备份文件.enc"));
        BackupRequest r;
        r.archive = archive;
        // The archive is encrypted with a key derived from the passphrase, and the goods name is
        // then changed, so a successful restore shows as the old name coming back.
        r.key = PassphraseKey(QStringLiteral("店里的备份口令2026"));
        QCOMPARE(BackupShopData(t.db(), r), QString());
        t.db().execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '香蕉'"));

        // The wrong passphrase runs first; it must leave 香蕉 in place before the right one restores
        // 苹果.
        for (const QString& typed : {QStringLiteral("别的口令"), QStringLiteral("店里的备份口令2026")}) {
            messages->clear();
            // The yes answer goes to the confirmation that a restore asks for.
            messages->answers = {true};
            int asked = 0;
            ScopedModalScript script([&](QDialog& d) {
                if (auto* files = qobject_cast<QFileDialog*>(&d)) {
                    kvtest::ChooseFileByKeys(*files, archive);
                } else if (auto* pass = qobject_cast<TPassphraseForm*>(&d)) {
                    ++asked;
                    QApplication::setActiveWindow(pass);
                    pass->passphraseBox()->setFocus();
                    kvtest::TypeText(focused(), typed);
                    press(Qt::Key_Return);
                }
            });
            const bool restored = RunRestore(nullptr);
            // Each run asks for the passphrase exactly once, right or wrong.
            QCOMPARE(asked, 1);
            if (typed == QStringLiteral("别的口令")) {
                QVERIFY(!restored);
                QVERIFY2(messages->texts().last().startsWith(QStringLiteral("备份的数据库文件恢复失败\n备份文件的口令不对")),
                         qPrintable(messages->texts().join('|')));
                QCOMPARE(goodsName(t), QStringLiteral("香蕉"));
            } else {
                QVERIFY2(restored, qPrintable(messages->texts().join('|')));
                // On success the message names where the data from before the restore was kept.
                QVERIFY2(messages->texts().last().startsWith(QStringLiteral("备份的数据库文件已成功恢复\n恢复前的数据保存在: ")),
                         qPrintable(messages->texts().join('|')));
                QCOMPARE(goodsName(t), QStringLiteral("苹果"));
            }
        }
    }

    // The backup command's message says what became of the second destination.
    void backupSaysTheSecondDestination() {
        kvtest::TestDatabase t;
        kvtest::RecordMessages messages;
        AppDataDir = t.dataDir();
        AppInstallDir = QFileInfo(t.dataDir()).absolutePath();
        AppStoreName = QString();
        QTemporaryDir out;
        WriteSetting(QStringLiteral("DUDivuRove"), out.path());
        // No disk carries this label, so only the first destination can be written.
        WriteSetting(QStringLiteral("BackupSecondDir"), QStringLiteral("LABEL=KVTEST-NOT-THERE"));
        messages->answers = {true};
        // The backup still succeeds. The last message has the success line with the first folder,
        // then a line saying the labelled disk is not plugged in.
        QVERIFY(RunBackup(nullptr, false));
        const QStringList lines = messages->texts().last().split(QLatin1Char('\n'));
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("数据库成功备份到：") + out.path()), qPrintable(lines.join('|')));
        QCOMPARE(lines.value(1), QStringLiteral("第二备份位置: 没有找到: 标签为 KVTEST-NOT-THERE 的磁盘没有插上"));
    }
};

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
