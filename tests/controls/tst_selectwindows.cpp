// The small modal choices: the item selection window behind ChooseOption*, the stock
// status window, and the column fitting of the data selection window.
#include "TestDatabase.h"
#include "controls/FindStatusFormUnit.h"
#include "controls/ModalRunner.h"
#include "controls/PickerLogic.h"
#include "controls/SelectOptionFormUnit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;


namespace {

// Plays "1".."4" (click that item), "0" (uncheck every item), "F3", "F12" on the window.
void play(TSelectOptionForm& form, const QStringList& steps) {
    // Each step is matched by exact text, and the steps run in list order. "Down" and "Enter" are
    // also handled here besides the listed names. The function keys go to the window itself, while
    // Enter goes to whichever child has focus.
    for (const QString& s : steps) {
        if (s == QLatin1String("F3")) QTest::keyClick(&form, Qt::Key_F3);
        else if (s == QLatin1String("F12")) QTest::keyClick(&form, Qt::Key_F12);
        else if (s == QLatin1String("0")) form.setChosen(0);
        else if (s == QLatin1String("Down")) {
            form.activateWindow();  // the arrows move between the items of the focused window only
            // If the window never becomes active, QVERIFY records the failure and returns from
            // play alone. The remaining steps are then skipped, and the test body goes on to its
            // comparisons.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTest::keyClick(form.focusWidget(), Qt::Key_Down);
        }
        else if (s == QLatin1String("Enter")) QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        else {
            // Item steps are 1-based: "2" picks items().at(1), the second radio button.
            QRadioButton* item = form.items().at(s.toInt() - 1);
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));  // on the indicator
        }
    }
}

}  // namespace

// Drives the modal choice windows through ScopedModalScript. Each test then checks the value the
// opening function returns, the window's caption and the messages recorded while it was open.
class TestSelectWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Some columns are read only by the function that uses them. preselect reaches ChooseOption3
    // alone and okOnly reaches ChooseOption4 alone; the other rows fill them with 0 and false.
    void chooseOption_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("preselect");  // ChooseOption3 only
        QTest::addColumn<bool>("okOnly");     // ChooseOption4 only
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("warnings");
        const QStringList none;
        // With nothing clicked, OK returns the first item, so the window starts with item 1
        // chosen.
        QTest::newRow("two: OK takes the first") << 2 << 0 << false << QStringList{"F3"} << 1 << none;
        QTest::newRow("two: the second") << 2 << 0 << false << QStringList{"2", "F3"} << 2 << none;
        QTest::newRow("two: Enter on an item takes it") << 2 << 0 << false << QStringList{"Enter"} << 1 << none;
        QTest::newRow("two: Down and Enter take the second")
            << 2 << 0 << false << QStringList{"Down", "Enter"} << 2 << none;
        // Closing returns 0 even after an item was clicked, so a click alone does not commit a
        // choice.
        QTest::newRow("two: closed") << 2 << 0 << false << QStringList{"2", "F12"} << 0 << none;
        // "0" unchecks everything, so the first F3 warns and leaves the window open. That lets "2"
        // and the second F3 run, and the result is 2 with exactly one warning recorded.
        QTest::newRow("two: none chosen warns and stays")
            << 2 << 0 << false << QStringList{"0", "F3", "2", "F3"} << 2 << QStringList{"必须选择一个选项"};
        QTest::newRow("three: preselected third") << 3 << 3 << false << QStringList{"F3"} << 3 << none;
        QTest::newRow("three: no preselection takes the first") << 3 << 0 << false << QStringList{"F3"} << 1 << none;
        // ChooseOption3 gets no close button (see hasClose below), so F12 does nothing. The later
        // F3 returns the preselected 2.
        QTest::newRow("three: F12 does not close an OK-only window")
            << 3 << 2 << false << QStringList{"F12", "F3"} << 2 << none;
        QTest::newRow("four: the fourth") << 4 << 0 << false << QStringList{"4", "F3"} << 4 << none;
        QTest::newRow("four: closed") << 4 << 0 << false << QStringList{"F12"} << 0 << none;
        // With OkOnly the four-item window behaves like the three-item one: F12 is ignored and F3
        // returns the clicked 3.
        QTest::newRow("four, OK only: F12 ignored") << 4 << 0 << true << QStringList{"3", "F12", "F3"} << 3 << none;
    }
    void chooseOption() {
        QFETCH(int, items);
        QFETCH(int, preselect);
        QFETCH(bool, okOnly);
        QFETCH(QStringList, steps);
        QFETCH(int, result);
        QFETCH(QStringList, warnings);
        // Every message shown while rec lives is collected, so rec->texts() is compared with the
        // row's expected warnings.
        RecordMessages rec;
        QString caption;
        bool hasClose = false;
        // The script receives the dialog the choice function opens. It copies the caption and
        // close-button state out through the reference captures, because the dialog is gone once
        // the call returns.
        ScopedModalScript script([&](QDialog& d) {
            auto& form = dynamic_cast<TSelectOptionForm&>(d);
            caption = form.windowTitle();
            hasClose = form.closeButton() != nullptr;
            play(form, steps);
        });
        // Starting at -1 keeps it apart from every expected result, 0 through 4.
        int got = -1;
        if (items == 2) got = ChooseOption(QStringLiteral("删除选择窗口"), QStringLiteral("删除单条"), QStringLiteral("删除全部"));
        else if (items == 3) got = ChooseOption3(QStringLiteral("删除选择窗口"), "a", "b", "c", preselect);
        else got = ChooseOption4(QStringLiteral("删除选择窗口"), "a", "b", "c", "d", okOnly ? ChoiceButtons::OkOnly : ChoiceButtons::OkAndClose);
        QCOMPARE(got, result);
        QCOMPARE(rec->texts(), warnings);
        QCOMPARE(caption, QStringLiteral("删除选择窗口"));
        // A close button is expected only for the two-item window and for ChooseOption4 with
        // OkAndClose.
        QCOMPARE(hasClose, items == 2 || (items == 4 && !okOnly));
    }

    void itemWindowLooksAndDefaults() {
        // Built directly, with no modal run. An empty caption still yields the print title, and a
        // passed 0 still leaves chosen() at 1.
        TSelectOptionForm form(QString(), {QStringLiteral("不打印序号"), QStringLiteral("打印序号")}, 0, true);
        QCOMPARE(form.windowTitle(), QStringLiteral("打印选择窗口"));
        QCOMPARE(form.items().at(1)->text(), QStringLiteral("打印序号"));
        QCOMPARE(form.okButton()->text(), QStringLiteral("确定[F3]"));
        QCOMPARE(form.closeButton()->text(), QStringLiteral("关闭[F12]"));
        QCOMPARE(form.chosen(), 1);
    }

    void stockStatus_data() {
        // The choice column picks which radio button the script clicks; 0 clicks none.
        QTest::addColumn<int>("choice");  // 0 none, 1 lower limit, 2 upper limit
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("below the lower limit") << 1 << 0 << "库存下限" << " ENDPRODUCT_MIN_NUMBER > ENDPRODUCT_NUMBER @" << QStringList{};
        QTest::newRow("above the upper limit") << 2 << 0 << "库存上限" << " ENDPRODUCT_NUMBER > ENDPRODUCT_MAX_NUMBER @" << QStringList{};
        // With nothing chosen, F3 warns and the window stays open, so the script closes it with
        // F12. The call then returns 1 and leaves name and condition empty.
        QTest::newRow("nothing chosen, then closed") << 0 << 1 << "" << "" << QStringList{"必须选择状态"};
    }
    void stockStatus() {
        QFETCH(int, choice);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, condition);
        QFETCH(QStringList, warnings);
        RecordMessages rec;
        ScopedModalScript script([&](QDialog& d) {
            auto& form = dynamic_cast<TFindStatusForm&>(d);
            QCOMPARE(form.windowTitle(), QStringLiteral("库存状态选择窗口"));
            QCOMPARE(form.chosen(), StockLimit::None);  // nothing preselected
            // Maps choice 1 and 2 to the two radio buttons and 0 to no click at all.
            QRadioButton* item = choice == 1 ? form.belowMinimum() : choice == 2 ? form.aboveMaximum() : nullptr;
            if (item) QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
            QTest::keyClick(&form, Qt::Key_F3);
            // F12 is sent only when F3 did not close the window, which here means the no-choice
            // row.
            if (form.isVisible()) QTest::keyClick(&form, Qt::Key_F12);
        });
        QString gotName, gotCondition;
        // Returns 0 when a limit was chosen and 1 when the window was closed. On success it fills
        // both strings with the values from the row.
        QCOMPARE(PickStockLimitCondition(gotName, gotCondition), code);
        QCOMPARE(gotName, name);
        QCOMPARE(gotCondition, condition);
        QCOMPARE(rec->texts(), warnings);
    }

    // Each row name states the rule its numbers check. The cases cover growth of a total below the
    // window's width, rounding half to even, keeping one-character columns, and shrinking a wide
    // total in steps of a.
    void fitWidths_data() {
        QTest::addColumn<std::vector<int>>("widths");
        QTest::addColumn<std::vector<int>>("fitted");
        QTest::newRow("one short column grows to 101") << std::vector<int>{20} << std::vector<int>{101};
        QTest::newRow("two columns grow alike") << std::vector<int>{16, 50} << std::vector<int>{33, 67};
        // Four columns of 10 each grow by 14 to 24, since the growth of 14.5 named in the row
        // rounds to the even 14.
        QTest::newRow("growth 14.5 rounds to the even 14") << std::vector<int>{10, 10, 10, 10} << std::vector<int>{24, 24, 24, 24};
        QTest::newRow("a total of 101 over two: growth -0.5 rounds to 0") << std::vector<int>{50, 51} << std::vector<int>{50, 51};
        QTest::newRow("negative growth keeps a one-character column")
            << std::vector<int>{1, 50, 50} << std::vector<int>{1, 49, 49};
        // The decreases are 12, 6, 3, 6 and 3, each a multiple of a = 3.
        QTest::newRow("wide total shrinks by steps of a = 3")
            << std::vector<int>{60, 20, 10, 20, 10} << std::vector<int>{48, 14, 7, 14, 7};
        // 100 shrinks by 16 to 84, while 12, exactly 3a with a = 4, is kept as it is.
        QTest::newRow("a narrow column at exactly 3a stays") << std::vector<int>{100, 12} << std::vector<int>{84, 12};
        QTest::newRow("a = 5.5 rounds to the even 6") << std::vector<int>{58, 57} << std::vector<int>{40, 39};
        // Two columns of 51 each gain 4 and end at 55.
        QTest::newRow("exactly 102: a = -1 widens by 4") << std::vector<int>{51, 51} << std::vector<int>{55, 55};
    }
    void fitWidths() {
        QFETCH(std::vector<int>, widths);
        QFETCH(std::vector<int>, fitted);
        QCOMPARE(FitColumnWidths(widths), fitted);
    }
};

QTEST_MAIN(TestSelectWindows)
#include "tst_selectwindows.moc"
