// "打印F11" of the user window: the preview of the user list, its PDF copy and its
// spreadsheet export.
#include "TestDatabase.h"
#include "app/UserFormUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "forms/KVChildUnit.h"
#include "platform/Settings.h"
#include "printing/PrevFormUnit.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name as a QString, the form that `Transaction` and `ExecSql` take.
const QString kDb = QString::fromUtf8(kDatabaseName);

// Returns the first visible `TPrevForm` among the top-level windows, or nullptr when none is
// shown, so a preview that is hidden but not yet deleted is never picked up.
TPrevForm* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// Collects the text items of every page, in page order, skipping items of other kinds, so the
// report's content can be checked without rendering it.
QStringList texts(const TReportLayout& l) {
    QStringList out;
    for (const TReportPage& p : l.pages)
        for (const TReportItem& it : p.items)
            if (it.kind == TReportItem::Text) out << it.text;
    return out;
}

}  // namespace

class TestUserPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printKeyPreviewsTheUserList();
};

void TestUserPrint::printKeyPreviewsTheUserList() {
    TestDatabase t;
    RecordMessages rec;
    // Signs in as A1, an administrator; the footer text "打印人:张三" checked below comes from this
    // sign-in.
    AppUserId = QStringLiteral("A1");
    AppUserName = QStringLiteral("张三");
    AppIsAdmin = true;
    {
        // One transaction for all 60 inserts; nothing is visible to the form until the commit.
        Transaction tx(kDb);
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT,CREATE_DATE) "
                                            "VALUES('A1','张三','pw','是','有效','2026-12-01')")));
        // Adds users U02 to U60; `arg(i, 2, 10, '0')` pads to two digits, so i = 2 gives "U02".
        // With A1 that makes 60 rows, enough for the two pages checked below. The note "O'Brien
        // <&>" goes through `Quoted` for SQL, and later shows whether the preview and the
        // spreadsheet XML keep the quote and the markup characters.
        for (int i = 2; i <= 60; ++i)
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT,NOTE) "
                                                "VALUES(%1,%2,'pw','否','有效',%3)")
                                     .arg(Quoted(QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0'))),
                                          Quoted(QStringLiteral("收银员%1").arg(i)), Quoted(QStringLiteral("O'Brien <&>")))));
        tx.commit();
    }
    auto* w = new TUserForm;
    w->KVChild->show(90);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Puts the cursor on record 4 so that the checks of `recNo()` after the preview and after the
    // export can show that printing does not move it.
    w->Query.setRecNo(4);
    // F11 goes to the focused widget, or to the form itself when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F11);
    // A QPointer becomes null once the preview is deleted, and the QTRY_VERIFY calls further down
    // wait for that.
    QPointer<TPrevForm> p = openPreview();
    QVERIFY(p);
    QCOMPARE(w->Query.recNo(), 4);
    QCOMPARE(p->windowTitle(), QStringLiteral("打印预览窗口"));
    QCOMPARE(p->pageCount(), 2);
    QCOMPARE(p->statusText(), QStringLiteral("总共2页,第1页"));
    const QStringList all = texts(p->report());
    for (const QString& s : {QStringLiteral("用户列表"), QStringLiteral("用户编号"), QStringLiteral("注册日期"),
                             QStringLiteral("收银员60"), QStringLiteral("O'Brien <&>"), QStringLiteral("2026-12-01"),
                             QStringLiteral("打印人:张三"), QStringLiteral("共2页  第2页")})
        QVERIFY2(all.contains(s), qPrintable(s));
    QVERIFY(p->excelButton->isVisible());
    // The default paper is A4 portrait, in millimetres.
    QCOMPARE(p->report().pageMm, QSizeF(210, 297));
    p->nextButton->click();
    QCOMPARE(p->statusText(), QStringLiteral("总共2页, 第2页"));

    if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty()) {
        p->resize(900, 700);
        p->wholePageButton->click();
        QTest::qWait(50);
        p->grab().save(shots + QStringLiteral("/user-preview.png"));
    }

    const QString pdf = t.dataDir() + QStringLiteral("/users.pdf");
    // Replaces the save dialog with a fixed path; a size over 1000 bytes shows that a real PDF was
    // written.
    TPrevForm::PdfFileChooser() = [&](const QString&) { return pdf; };
    p->pdfButton->click();
    QVERIFY(QFileInfo(pdf).size() > 1000);

    const QString xlsx = t.dataDir() + QStringLiteral("/users.xlsx");
    QString opened;
    TKVExcel::SaveFileChooser() = [&](const QString& proposed) {
        // QVERIFY returns void when it fails, which cannot compile in a lambda that returns
        // QString, so it runs in a lambda invoked on the spot.
        [&] { QVERIFY(proposed.endsWith(QStringLiteral("/用户列表.xlsx"))); }();
        return xlsx;
    };
    // Records the path instead of launching a program; returning true reports a successful open.
    TKVExcel::FileOpener() = [&](const QString& f) {
        opened = f;
        return true;
    };
    p->excelButton->click();
    QCOMPARE(opened, xlsx);
    QCOMPARE(w->Query.recNo(), 4);
    // Skipped when unzip is not installed. `-p` prints the shared-strings part to stdout, and both
    // spellings of the apostrophe are valid XML text.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        unzip.waitForFinished(20000);
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(strings.contains(QStringLiteral("收银员60")));
        QVERIFY(strings.contains(QStringLiteral("O&apos;Brien &lt;&amp;&gt;")) || strings.contains(QStringLiteral("O'Brien &lt;&amp;&gt;")));
    }
    // No message box came up during preview, PDF or export.
    QVERIFY(rec->texts().isEmpty());
    if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty()) {
        QFile::remove(shots + QStringLiteral("/users.xlsx"));
        QFile::copy(xlsx, shots + QStringLiteral("/users.xlsx"));
        QFile::remove(shots + QStringLiteral("/users.pdf"));
        QFile::copy(pdf, shots + QStringLiteral("/users.pdf"));
    }

    // Landscape paper: chosen in "打印设置", it holds from the next preview on.
    QVERIFY(p->settingButton->isVisible());
    {
        // Answers the "打印设置" option window by choosing option 2; according to the check below,
        // that choice is stored as "1" under RepUserList.
        kv::ScopedModalScript script([](QDialog& d) {
            auto& f = dynamic_cast<TSelectOptionForm&>(d);
            f.setChosen(2);
            f.okButton()->click();
        });
        p->settingButton->click();
    }
    // The open preview keeps its paper and only asks to be reopened.
    QCOMPARE(rec->texts(), QStringList{QStringLiteral("请关闭打印预览窗口后，再重新打开")});
    QCOMPARE(ReadSetting(QStringLiteral("RepUserList")), QStringLiteral("1"));
    // F4 closes the preview; the QPointer turning null shows that the window was deleted.
    QTest::keyClick(p, Qt::Key_F4);
    QTRY_VERIFY(p.isNull());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F11);
    p = openPreview();
    QVERIFY(p);
    // The new preview now uses landscape A4.
    QCOMPARE(p->report().pageMm, QSizeF(297, 210));
    p->close();
    QTRY_VERIFY(p.isNull());
    w->close();
}

QTEST_MAIN(TestUserPrint)
#include "tst_userprint.moc"
