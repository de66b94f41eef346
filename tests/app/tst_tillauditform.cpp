// The till's audit window: the rows of the chosen days, oldest first, read only;
// the find dialog narrows them inside the days. Set TILL_AUDIT_PNG to keep a picture.
#include "TestDatabase.h"
#include "Typing.h"
#include "app/TillAuditFormUnit.h"
#include "controls/FindFormDialog.h"
#include "controls/FindFormUnit.h"
#include "controls/KVComboEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/TillAudit.h"
#include "forms/AnalyzeSelectFormUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Writes one audit row with a fixed cashier and ticket. A goods name is set only when a goods id
// is given, as for drawer or cashier rows it stays empty.
void add(const char* time, const char* kind, const char* goods, const char* oldValue, const char* newValue) {
    TillAuditRow r;
    r.time = QString::fromUtf8(time);
    r.kind = QString::fromUtf8(kind);
    r.userId = QStringLiteral("0001");
    r.userName = QStringLiteral("张三");
    r.sellId = QStringLiteral("202612120001");
    r.goodsId = QString::fromUtf8(goods);
    r.goodsName = r.goodsId.isEmpty() ? QString() : QStringLiteral("可口可乐");
    r.oldValue = QString::fromUtf8(oldValue);
    r.newValue = QString::fromUtf8(newValue);
    WriteTillAudit(r);
}

// Reads one field across every loaded record by index, so a comparison checks both the rows kept
// and their order.
QStringList column(TDataSet& q, const char* name) {
    QStringList v;
    for (int i = 0; i < q.recordCount(); ++i) v << q.valueAt(i, q.fieldByName(QString::fromLatin1(name)).index()).toString();
    return v;
}

}  // namespace

class TestTillAuditForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Five rows over three days. Only the middle day's three are expected once the range is
    // chosen.
    void listsTheChosenDays() {
        TestDatabase t;
        AppUserName = QStringLiteral("张三");
        add("2026-12-11 09:00:00", "打开钱箱", "", "", "F8");
        add("2026-12-12 10:00:00", "修改价格", "6901", "3", "2.5");
        add("2026-12-12 10:01:00", "删除商品", "6902", "1 × 2", "");
        add("2026-12-12 11:00:00", "更换收银员", "", "0001 张三", "0002 李'四");
        add("2026-12-13 08:00:00", "取单", "", "", "1 行 2");
        RecordMessages rec;
        auto* w = new TTillAuditForm;
        // Showing the form opens the range selector as a modal. The script picks 12 December for
        // both ends, and F3 on the to-date edit confirms it.
        ScopedModalScript script([&](QDialog& d) {
            auto* s = qobject_cast<TKVAnalyzeSelectForm*>(&d);
            QVERIFY(s);
            s->setRange(QDate(2026, 12, 12), QDate(2026, 12, 12));
            QTest::keyClick(s->EditToDate, Qt::Key_F3);
        });
        w->show();
        // This waits because the selector opens only after `show()` returns to the event loop.
        QTRY_COMPARE(script.runs(), 1);
        // Only the 12 December rows, oldest first. The row of the 11th and the row of the 13th are
        // left out.
        QCOMPARE(column(w->Query, "AUDIT_KIND"), (QStringList{"修改价格", "删除商品", "更换收银员"}));
        QCOMPARE(column(w->Query, "NEW_VALUE").last(), QStringLiteral("0002 李'四"));
        QVERIFY(w->LabelHeading->text().contains(QStringLiteral("2026-12-12")));
        QVERIFY(w->button_print->isEnabled());
        QVERIFY(rec->texts().isEmpty());
        if (!qEnvironmentVariableIsEmpty("TILL_AUDIT_PNG")) w->grab().save(qEnvironmentVariable("TILL_AUDIT_PNG"));

        // Find narrows the list inside the chosen days; a quote in the value is safe.
        w->showRange(QDate(2026, 12, 11), QDate(2026, 12, 13));
        ScopedModalScript find([](QDialog& d) {
            auto& f = static_cast<TFindForm&>(d);
            f.fieldBox()->setCurrentIndex(f.fieldBox()->findText(QStringLiteral("新值")));
            // `setCurrentIndex` does not emit `activated`, so it is raised by hand for the dialog
            // to react as if a user had picked it.
            Q_EMIT f.fieldBox()->activated(f.fieldBox()->currentIndex());
            f.relationBox()->setCurrentIndex(f.relationBox()->findText(QStringLiteral("等于")));
            Q_EMIT f.relationBox()->activated(f.relationBox()->currentIndex());
            f.valueEdit()->setText(QStringLiteral("0002 李'四"));
            f.okButton()->click();
        });
        w->activateWindow();
        // F10 must reach the form's own focus widget, so the window has to be active before the
        // key is sent.
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F10);
        QCOMPARE(find.runs(), 1);
        QCOMPARE(column(w->Query, "AUDIT_KIND"), QStringList{QStringLiteral("更换收银员")});
        QVERIFY(rec->texts().isEmpty());

        // Reloading the range drops the Find filter again, and all five rows return.
        w->showRange(QDate(2026, 12, 11), QDate(2026, 12, 13));
        QCOMPARE(w->Query.recordCount(), 5);
        // A day with no rows gives an empty list, not an error message.
        w->showRange(QDate(2026, 12, 14), QDate(2026, 12, 14));
        QCOMPARE(w->Query.recordCount(), 0);
        // The form was made with `new` and has no parent, so it is deleted here.
        delete w;
    }
};

QTEST_MAIN(TestTillAuditForm)
#include "tst_tillauditform.moc"
