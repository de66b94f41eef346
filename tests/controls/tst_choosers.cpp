// The folder window ("选择要保存的目录") and the file-open window: what they start on,
// choosing by keys, typing a path, making a new folder, and the Windows-style filters
// matched in any case on real files.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/FileChooser.h"
#include "controls/FolderFormUnit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace kv;

namespace {

// Creates an empty file. Because QVERIFY only returns from this helper, a failure is recorded but
// the calling test goes on.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

class TestChoosers : public QObject {
    Q_OBJECT
private slots:
    void folderByTree();
    void folderByName_data();
    void folderByName();
    void folderByKeys_data();
    void folderByKeys();
    void filterMatches_data();
    void filterMatches();
    void filterOnRealFiles();
    void openFile();
};

// Builds two folders with non-ASCII names, then walks the tree by keys from the start folder down
// to a甲/深.
void TestChoosers::folderByTree() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a甲/深"));
    QVERIFY(QDir(dir.path()).mkpath("b乙"));
    QString startName, startItem;
    ScopedModalScript script([&](QDialog& d) {
        auto* form = qobject_cast<TFolderForm*>(&d);
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("选择要保存的目录"));
        QTreeWidget* tree = form->tree();
        // Captured inside the script and compared after `ChooseFolder` returns, because the dialog
        // is open only while the script runs.
        startName = form->nameEdit()->text();
        startItem = tree->currentItem()->data(0, Qt::UserRole).toString();
        QVERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_Right);  // open the start folder
        QTest::keyClick(tree, Qt::Key_Down);   // a甲
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);   // a甲/深
        // The name field follows the tree's current item.
        QCOMPARE(form->nameEdit()->text(), dir.path() + "/a甲/深");
        QTest::keyClick(tree, Qt::Key_F3);
    });
    // `ChooseFolder` blocks in the modal window, and the script above drives that window until F3
    // accepts it.
    QCOMPARE(ChooseFolder(dir.path()), dir.path() + "/a甲/深");
    QCOMPARE(startName, dir.path());
    QCOMPARE(startItem, dir.path());
}

// `treeOn` names the item that is current when the window opens. An empty result means the window
// was closed with nothing chosen. A trailing slash is dropped, so "/srv/备份/" gives "/srv/备份". A
// start folder that does not exist leaves the tree on the home folder but is kept as given in the
// name field and the result. An empty start gives the home folder in both.
void TestChoosers::folderByName_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("treeOn");  // "home" or "initial"
    QTest::addColumn<QString>("result");
    QTest::newRow("typed, Enter") << "temp" << "/srv/备份/" << int(Qt::Key_Return) << "initial" << "/srv/备份";
    QTest::newRow("missing folder shown as given") << "/no/such/folder" << "" << int(Qt::Key_F3) << "home"
                                                   << "/no/such/folder";
    QTest::newRow("closed") << "temp" << "/srv" << int(Qt::Key_F12) << "initial" << "";
    QTest::newRow("nothing") << "" << "" << int(Qt::Key_F3) << "home" << QDir::homePath();
}

void TestChoosers::folderByName() {
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, treeOn);
    QFETCH(QString, result);
    QTemporaryDir dir;
    // A row's "temp" means the fresh temporary folder as the start.
    if (initial == "temp") initial = dir.path();
    ScopedModalScript script([&](QDialog& d) {
        auto* form = qobject_cast<TFolderForm*>(&d);
        QVERIFY(QTest::qWaitForWindowActive(form));
        const QString item = form->tree()->currentItem()->data(0, Qt::UserRole).toString();
        QCOMPARE(item, treeOn == "home" ? QDir::homePath() : initial);
        QCOMPARE(form->nameEdit()->text(), initial.isEmpty() ? QDir::homePath() : initial);
        if (!typed.isEmpty()) {
            form->nameEdit()->setFocus();
            form->nameEdit()->selectAll();
            kvtest::TypeText(form->nameEdit(), typed);
        }
        // The row's key: Return or F3 accept the name, F12 closes the window.
        QTest::keyClick(form->nameEdit(), Qt::Key(key));
    });
    QCOMPARE(ChooseFolder(initial), result);
}

// Steps: a key name ("Right", "Return", "F5" ...) pressed on the focused widget, or
// "'text" typed there; a step that opens the new-folder window goes on in it.
void TestChoosers::folderByKeys_data() {
    // Every row starts in a folder that holds only a甲 and b乙. "new folder in a typed one" needs
    // two F3 presses: one for the new-folder window and one for the folder window. In "new folder
    // given up", F4 leaves the new-folder window and F3 accepts the start folder itself.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("made");     // a folder that exists afterwards (below the start)
    QTest::addColumn<QString>("result");   // below the start, "/..." as it is, "-" none
    QTest::addColumn<QString>("warning");
    QTest::newRow("typing on the tree starts a path, never a jump") << QStringList{"'b", "Return"} << "" << "b" << "";
    QTest::newRow("a typed path from the root") << QStringList{"'/srv/备份", "Return"} << "" << "/srv/备份" << "";
    QTest::newRow("Enter on the tree moves to the path") << QStringList{"Right", "Down", "Return", "Return"} << ""
                                                          << "a甲" << "";
    QTest::newRow("new folder") << QStringList{"F5", "'备份", "Return", "F3"} << "备份" << "备份" << "";
    QTest::newRow("new folder in an opened one") << QStringList{"Right", "Down", "F5", "'x", "Return", "F3"} << "a甲/x"
                                                 << "a甲/x" << "";
    QTest::newRow("new folder in a typed one") << QStringList{"'b乙", "F5", "'y", "F3", "F3"} << "b乙/y" << "b乙/y" << "";
    QTest::newRow("new folder given up") << QStringList{"F5", "F4", "F3"} << "" << "" << "";
    QTest::newRow("new folder that exists") << QStringList{"F5", "'b乙", "Return", "F3"} << "" << ""
                                            << "文件夹已经存在: ";
    QTest::newRow("new folder without a name") << QStringList{"F5", "BackSpace", "Return", "F12"} << "" << "-"
                                               << "必须输入文件夹名称";
}

void TestChoosers::folderByKeys() {
    QFETCH(QStringList, steps);
    QFETCH(QString, made);
    QFETCH(QString, result);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a甲"));
    QVERIFY(QDir(dir.path()).mkpath("b乙"));
    kvtest::RecordMessages messages;
    QStringList left = steps;
    // One script serves each modal window. A key that opens the new-folder window runs this script
    // again for that window, and it takes steps until that window hides; the outer loop then goes
    // on with whatever steps remain.
    ScopedModalScript script([&](QDialog& d) {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        if (auto* form = qobject_cast<TFolderForm*>(&d)) QVERIFY(form->tree()->hasFocus());
        while (d.isVisible() && !left.isEmpty()) {
            const QString step = left.takeFirst();
            QWidget* focused = d.focusWidget();
            QVERIFY(focused);
            if (step.startsWith(QLatin1Char('\''))) {
                // As a person types: each character to whatever has the focus by then.
                for (const QChar c : step.mid(1)) kvtest::TypeText(d.focusWidget(), c);
                continue;
            }
            // Turns a key name into its key code, for example "Return" into Qt::Key_Return.
            const int key = QKeySequence::fromString(step)[0].key();
            QTest::keyClick(focused, Qt::Key(key));
        }
    });
    const QString chosen = ChooseFolder(dir.path());
    // Any steps left over mean a window closed early; they are shown in the failure message.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    // An empty result gives `cleanPath(start + "/")`, the start folder itself; "-" means no folder
    // at all.
    const QString expected = result == "-" ? QString() : result.startsWith('/') ? result
                                                       : QDir::cleanPath(dir.path() + '/' + result);
    QCOMPARE(chosen, expected);
    if (!made.isEmpty()) QVERIFY(QFileInfo(dir.filePath(made)).isDir());
    // The start folder keeps its two folders unless a new one was made directly in it: "备份" makes
    // 3, while "a甲/x" leaves 2.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), made.isEmpty() || made.contains('/') ? 2 : 3);
    // `section(dir.path(), 0, 0)` keeps only the text before the first temporary path, so
    // "文件夹已经存在: <start>/b乙" compares as "文件夹已经存在: ".
    QCOMPARE(messages->texts().join('|').section(dir.path(), 0, 0), warning);
}

void TestChoosers::filterMatches_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("matches");
    // Each filter is made of "description|patterns" pairs, with the patterns split by ';'. As the
    // rows show, matching ignores case and needs the whole name, so a.bmp.bak fails. A later pair
    // such as "*.*" lets any file through, and an empty filter matches everything.
    const QString pictures = QStringLiteral("BMP,JPG,JPEG|*.Bmp;*.jpg;*.Jpeg");
    QTest::newRow("upper case") << pictures << "A.BMP" << true;
    QTest::newRow("lower case") << pictures << "a.bmp" << true;
    QTest::newRow("mixed case") << pictures << "照片.JpEg" << true;
    QTest::newRow("other extension") << pictures << "a.png" << false;
    QTest::newRow("extension inside the name") << pictures << "a.bmp.bak" << false;
    QTest::newRow("comma slip") << "BMP,JPG,JPEG|*.Bmp;*.jpg;*,Jpeg" << "a.jpeg" << true;
    QTest::newRow("second pair") << "txt|*.txt|All|*.*" << "a.log" << true;
    QTest::newRow("only pair") << "txt|*.txt" << "a.log" << false;
    QTest::newRow("no filter") << "" << "anything" << true;
}

void TestChoosers::filterMatches() {
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(bool, matches);
    QCOMPARE(FileFilterMatches(filter, file), matches);
}

// The patterns as the file window's model uses them, on a case-sensitive file system.
void TestChoosers::filterOnRealFiles() {
    QTemporaryDir dir;
    for (const char* name : {"a.BMP", "b.jpg", "c.JpEg", "d.txt", "e.bmp.bak", "f.Bmp"}) touch(dir.filePath(name));
    const QString pictures = QStringLiteral("BMP,JPG,JPEG|*.Bmp;*.jpg;*.Jpeg");
    // On a case-sensitive file system, the patterns still pick the four pictures in any spelling
    // and leave out d.txt and e.bmp.bak.
    QCOMPARE(QDir(dir.path()).entryList(FileFilterPatterns(pictures), QDir::Files, QDir::Name),
             (QStringList{"a.BMP", "b.jpg", "c.JpEg", "f.Bmp"}));
    // Each letter becomes a two-case bracket class, so Qt's name filter ignores case too.
    QCOMPARE(QtFileFilters(pictures), QStringList{"BMP,JPG,JPEG (*.[Bb][Mm][Pp] *.[Jj][Pp][Gg] *.[Jj][Pp][Ee][Gg])"});
}

void TestChoosers::openFile() {
    QTemporaryDir dir;
    touch(dir.filePath("照片.JPG"));
    touch(dir.filePath("b.txt"));
    const QString filter = QStringLiteral("BMP,JPG,JPEG|*.Bmp;*.jpg;*.Jpeg");
    QStringList filters;
    ScopedModalScript script([&](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        QVERIFY(fd);
        QVERIFY(QTest::qWaitForWindowActive(fd));
        QCOMPARE(fd->windowTitle(), QStringLiteral("打开"));
        QCOMPARE(fd->labelText(QFileDialog::FileName), QStringLiteral("文件名:"));
        filters = fd->nameFilters();
        // "fileNameEdit" exists only in Qt's own widget-based file window, not in a native one.
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setFocus();
        kvtest::TypeText(name, QStringLiteral("照片.JPG"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(ChooseOpenFile(filter, dir.path()), dir.filePath("照片.JPG"));
    // The window showed exactly the converted filters.
    QCOMPARE(filters, QtFileFilters(filter));

    // Rejecting the window makes `ChooseOpenFile` return an empty string.
    ScopedModalScript closing([](QDialog& d) { d.reject(); });
    QCOMPARE(ChooseOpenFile(filter, dir.path()), QString());
}

QTEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
