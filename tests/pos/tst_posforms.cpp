// The front desk's settings row and its window "系统设置窗口", and the running totals
// window, driven by keys.
#include "../devices/Pty.h"
#include "PosFixture.h"
#include "TestDatabase.h"
#include "printing/PrintTemplateLogic.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/GbkText.h"
#include "platform/Settings.h"
#include "pos/FrontDeskDevices.h"
#include "pos/TenderLogic.h"
#include "pos/POSPayDefaultFormUnit.h"
#include "pos/PosDevices.h"
#include "pos/ShowMoneyFormUnit.h"
#include "printing/SelectPrintTableFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace kv;
using namespace kvtest;

namespace {
// Checks that the settings row for a till in KV_DATA_TABLE loads into the global PosSettings, and
// that the settings window TPOSPayDefaultForm shows, checks, saves and cancels those settings
// through keys. It also checks that the saved values then drive the printer, drawer and customer
// display. The running totals window TShowMoneyForm is tested with and without per-tender takings.
// Tests share global state (PosSettings, AppPosLetter, AppSellType and other App values), so init
// resets it, and each test opens its own TestDatabase. kKick is the expected drawer command when
// no program path is in force; its explicit length of 5 keeps the embedded zero byte in the
// string.
const QString kKick = QString::fromLatin1("\x1bp\x00\x32\xc8", 5);
// Reads the row for till letter A, DATA_ID 1, as 19 values in a fixed order: DATA_STR1..9 at
// indexes 0–8, then DATA_NUMBER1..10 at 9–18. So row[6] is DATA_STR7 and row[13] is DATA_NUMBER5.
QVariantList Row() {
    return QueryValue(kDb, "SELECT DATA_STR1, DATA_STR2, DATA_STR3, DATA_STR4, DATA_STR5, DATA_STR6, DATA_STR7, "
                           "DATA_STR8, DATA_STR9, DATA_NUMBER1, DATA_NUMBER2, DATA_NUMBER3, DATA_NUMBER4, DATA_NUMBER5, "
                           "DATA_NUMBER6, DATA_NUMBER7, DATA_NUMBER8, DATA_NUMBER9, DATA_NUMBER10 FROM KV_DATA_TABLE "
                           "WHERE RECORD_ID = 'A' AND DATA_ID = 1")
        .toList();
}
// Turns a row into text so it can be compared in one step. NULL becomes the marker <null> so it
// differs from an empty string, as for DATA_NUMBER7 when no customer display is chosen.
QStringList Texts(const QVariantList& row) {
    QStringList t;
    for (const QVariant& v : row) t << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return t;
}
}  // namespace

// Drives the forms with QTest key clicks and checks the database and the globals after each step.
class TestPosForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test. Letter A matches the RECORD_ID that Row reads, and the selling kind
    // is put back because tests change it and LoadPosSettings sets it.
    void init() {
        PosSettings = PosSettingsData();
        AppPosLetter = "A";
        AppSellType = QStringLiteral("商品销售");
    }

    // With no stored row, loading still replaces every field: the PrintMode of x is cleared,
    // copies default to 1, the drawer command to kKick, the printer kind to POS打印机 and the pay
    // mode to 现金结帐. The kind set before the call is replaced by 商品销售.
    void loadWithoutRow() {
        TestDatabase db;
        PosSettings.PrintMode = "x";
        AppSellType = QStringLiteral("客户退货");
        LoadPosSettings();
        const PosSettingsData& s = PosSettings;
        QCOMPARE(s.PrintMode, QString());
        QCOMPARE(s.PrinterPortKind, QString());
        QCOMPARE(s.PrinterPortNo, QString());
        QCOMPARE(s.ReceiptCopies, 1);
        QCOMPARE(s.ExtraFeedLines, 0);
        QCOMPARE(s.DrawerCommand, kKick);
        QCOMPARE(s.PrinterKind, QStringLiteral("POS打印机"));
        QVERIFY(!s.PrintPoints);
        QVERIFY(!s.wide());
        QCOMPARE(s.DisplayPort, QString());
        QCOMPARE(s.PayModeSetting, QStringLiteral("现金结帐"));
        QCOMPARE(s.CutCommand, QByteArray("\x1bi"));
        QVERIFY(!s.ScaleBarcodeOn);
        QCOMPARE(AppSellType, QStringLiteral("商品销售"));
    }

    // Each row stores a settings row with the given drawer drive mode, program path, copies and
    // DATA_NUMBER6, plus a KVSELL_TYPE setting. It then expects a command, copies, points flag and
    // kind. DATA_NUMBER6 of 0 loads as printing points; 1 or NULL loads as not. Copies round to
    // the nearest whole number and 0 becomes 1, so 2.6 gives 3.
    void loadRow_data() {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("points");    // DATA_NUMBER6
        QTest::addColumn<QString>("kindSetting");  // KVSELL_TYPE
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("copiesLoaded");
        QTest::addColumn<bool>("pointsLoaded");
        QTest::addColumn<QString>("kind");
        QTest::newRow("command mode ignores a stored path") << "用钱箱驱动指令" << "/opt/kick" << "2" << "0" << "客户退货"
                                                           << kKick << 2 << true << "客户退货";
        // Only program mode takes DATA_STR7 as the command, and a path with a space is kept whole.
        // An unknown kind setting x falls back to 商品销售.
        QTest::newRow("program mode") << "用钱箱驱动程序" << "/opt/kick it" << "0" << "1" << "x" << "/opt/kick it" << 1
                                      << false << "商品销售";
        // An empty drive mode also yields kKick, and a NULL DATA_NUMBER6 reads as no points.
        QTest::newRow("copies rounded") << "" << "" << "2.6" << "" << "" << kKick << 3 << false << "商品销售";
    }
    // The checks below fix the column map. DATA_NUMBER1 is the printer port number, NUMBER2 the
    // extra feed lines, NUMBER4 the paper width (75 counts as wide) and NUMBER5 of 1 the ordinary
    // printer. NUMBER7 is the display port, NUMBER8 the copies, and NUMBER9 and NUMBER10 of 1 turn
    // the scale barcode on with 重量. DATA_NUMBER3 is left out of the insert.
    void loadRow() {
        QFETCH(QString, drive);
        QFETCH(QString, program);
        QFETCH(QString, copies);
        QFETCH(QString, points);
        QFETCH(QString, kindSetting);
        QFETCH(QString, command);
        QFETCH(int, copiesLoaded);
        QFETCH(bool, pointsLoaded);
        QFETCH(QString, kind);
        TestDatabase db;
        // The doubled quote in O''Brien is stored as one quote and loads back as O'Brien. Empty
        // points are written as NULL rather than as an empty number.
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_DATA_TABLE (RECORD_ID, DATA_ID, DATA_STR1, DATA_STR2, "
                                            "DATA_STR3, DATA_STR4, DATA_STR5, DATA_STR6, DATA_STR7, DATA_STR8, DATA_STR9, "
                                            "DATA_NUMBER1, DATA_NUMBER2, DATA_NUMBER4, DATA_NUMBER5, DATA_NUMBER6, "
                                            "DATA_NUMBER7, DATA_NUMBER8, DATA_NUMBER9, DATA_NUMBER10) VALUES ('A', 1, "
                                            "'客户退货', '打印单据', '安装在电脑串口', '自动开启钱箱', ") +
                                 Quoted(drive) + QStringLiteral(", '通过COM2口驱动', ") + Quoted(program) +
                                 QStringLiteral(", '谢谢', 'O''Brien', 2, 3, 75, 1, ") +
                                 (points.isEmpty() ? QStringLiteral("NULL") : points) + QStringLiteral(", 4, ") + copies +
                                 QStringLiteral(", 1, 1)")));
        QVERIFY(WriteSetting("KVSELL_TYPE", kindSetting));
        LoadPosSettings();
        const PosSettingsData& s = PosSettings;
        QCOMPARE(s.PrintMode, QStringLiteral("打印单据"));
        QCOMPARE(s.PrinterPortKind, QStringLiteral("安装在电脑串口"));
        QCOMPARE(s.PrinterPortNo, QStringLiteral("2"));
        QCOMPARE(s.DrawerOpenMode, QStringLiteral("自动开启钱箱"));
        QCOMPARE(s.DrawerPort, QStringLiteral("通过COM2口驱动"));
        QCOMPARE(s.DrawerCommand, command);
        QCOMPARE(s.ReceiptFooter1, QStringLiteral("谢谢"));
        QCOMPARE(s.ReceiptFooter2, QStringLiteral("O'Brien"));
        QCOMPARE(s.ExtraFeedLines, 3);
        QVERIFY(s.wide());
        QCOMPARE(s.PrinterKind, QStringLiteral("普通打印机"));
        QCOMPARE(s.PrintPoints, pointsLoaded);
        QCOMPARE(s.DisplayPort, QStringLiteral("4"));
        QCOMPARE(s.ReceiptCopies, copiesLoaded);
        QVERIFY(s.ScaleBarcodeOn);
        QCOMPARE(s.ScaleBarcodeValue, QStringLiteral("重量"));
        // The kind comes from the machine's setting, never from the row.
        QCOMPARE(AppSellType, kind);
    }

    // The preset globals must appear in the fields: display port 2 shows as 通过COM2口驱动, paper width
    // 75 as 75毫米, and PrintPoints as 打印会员积分.
    void dialogSavesEveryField() {
        TestDatabase db;
        RecordMessages rec;
        PosSettings.PrintMode = QStringLiteral("选择打印");
        PosSettings.DrawerDriveMode = QStringLiteral("用钱箱驱动程序");
        PosSettings.DrawerCommand = "/opt/kick";
        PosSettings.PaperWidth = "75";
        PosSettings.DisplayPort = "2";
        PosSettings.PrintPoints = true;
        TPOSPayDefaultForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("系统设置窗口"));
        // The fields show the current settings.
        QCOMPARE(form.printModeBox()->currentText(), QStringLiteral("选择打印"));
        QCOMPARE(form.drawerProgramBox()->text(), QStringLiteral("/opt/kick"));
        QCOMPARE(form.paperWidthBox()->currentText(), QStringLiteral("75毫米"));
        QCOMPARE(form.displayPortBox()->currentText(), QStringLiteral("通过COM2口驱动"));
        QCOMPARE(form.pointsBox()->currentText(), QStringLiteral("打印会员积分"));
        QCOMPARE(form.drawerOpenBox()->currentText(), QStringLiteral("不自动开启"));
        QCOMPARE(form.printerKindBox()->currentText(), QStringLiteral("POS打印机"));
        // Focus starts on the print mode box, and Return moves it on, here to the printer kind
        // box.
        QCOMPARE(QApplication::focusWidget(), form.printModeBox());
        QTest::keyClick(form.printModeBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.printerKindBox());

        form.printModeBox()->setCurrentText(QStringLiteral("打印单据"));
        form.portKindBox()->setCurrentText(QStringLiteral("安装在电脑并口"));
        form.portNoBox()->setFocus();
        // The saved port number ends up as 1, so the letter and the second digit are both dropped.
        QTest::keyClicks(form.portNoBox(), "1x2");  // one digit
        form.paperWidthBox()->setCurrentText(QStringLiteral("58毫米"));
        form.copiesBox()->setText("2");
        form.feedBox()->setText("3");
        form.pointsBox()->setCurrentText(QStringLiteral("不打印会员积分"));
        form.footer1Box()->setText(QStringLiteral("12/25/2026"));  // text that looks like a date
        form.footer2Box()->setText(QStringLiteral("O'Brien's"));
        form.drawerOpenBox()->setCurrentText(QStringLiteral("自动开启钱箱"));
        form.drawerDriveBox()->setCurrentText(QStringLiteral("用钱箱驱动指令"));
        form.drawerPortBox()->setCurrentText(QStringLiteral("通过打印机驱动"));
        form.displayPortBox()->setCurrentText(QStringLiteral("无顾客显示屏"));
        form.scaleBox()->setChecked(true);
        form.scaleValueBox()->setCurrentText(QStringLiteral("重量"));
        // F3 confirms from any field. With a print mode chosen nothing is refused, no message is
        // shown and the dialog closes as accepted.
        QTest::keyClick(form.footer1Box(), Qt::Key_F3);
        QVERIFY(rec->messages.isEmpty());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));

        // The saved row in column order: the kind comes from AppSellType and DATA_STR7 is empty
        // because command mode keeps no path. The date-like footer and the apostrophe are stored
        // verbatim, and DATA_NUMBER3 is 0. DATA_NUMBER5 of 0 means the POS printer, DATA_NUMBER6
        // of 1 means no points, and the no-display choice is NULL.
        QCOMPARE(Texts(Row()), (QStringList{"商品销售", "打印单据", "安装在电脑并口", "自动开启钱箱", "用钱箱驱动指令",
                                            "通过打印机驱动", "", "12/25/2026", "O'Brien's", "1", "3", "0", "58", "0",
                                            "1", "<null>", "2", "1", "1"}));
        // The new values are in force at once, and read back the same.
        QCOMPARE(PosSettings.DrawerCommand, kKick);
        QCOMPARE(PosSettings.PrinterPortNo, QStringLiteral("1"));
        // Reads the row afresh for letter A, so footers, copies and scale settings are checked as
        // stored, not only as held in PosSettings.
        const PosSettingsData back = ReadPosSettings("A");
        QCOMPARE(back.ReceiptFooter1, QStringLiteral("12/25/2026"));
        QCOMPARE(back.ReceiptFooter2, QStringLiteral("O'Brien's"));
        QCOMPARE(back.ReceiptCopies, 2);
        QVERIFY(back.ScaleBarcodeOn);
        QCOMPARE(back.ScaleBarcodeValue, QStringLiteral("重量"));

        // Saved again: the row is edited, not doubled; a program path is kept.
        PosSettings.DrawerDriveMode = QStringLiteral("用钱箱驱动程序");
        // The second window opens with program mode, a path containing a space and the ordinary
        // printer already set, and F3 saves them without edits. AppSellType is changed so that the
        // stored kind shows the row was rewritten.
        PosSettings.DrawerCommand = "/opt/kick it";
        PosSettings.PrinterKind = QStringLiteral("普通打印机");
        AppSellType = QStringLiteral("客户退货");
        TPOSPayDefaultForm again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTest::keyClick(again.printModeBox(), Qt::Key_F3);
        // One row after two saves means the existing row was updated. row[0] is the new kind,
        // row[6] the path, and row[13] (DATA_NUMBER5) is 1 for the ordinary printer.
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_DATA_TABLE"), 1);
        const QStringList row = Texts(Row());
        QCOMPARE(row[0], QStringLiteral("客户退货"));
        QCOMPARE(row[6], QStringLiteral("/opt/kick it"));
        QCOMPARE(row[13], QStringLiteral("1"));
        QCOMPARE(PosSettings.DrawerCommand, QStringLiteral("/opt/kick it"));
    }

    // With fresh settings the print mode is empty. F3 is then refused with a message, the window
    // stays open, focus jumps back to the print mode box and no row is written.
    void dialogRefusesAndCancels() {
        TestDatabase db;
        RecordMessages rec;
        TPOSPayDefaultForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.portNoBox()->setFocus();
        QTest::keyClick(form.portNoBox(), Qt::Key_F3);
        QCOMPARE(rec->texts(), QStringList{"必须选择是否打印单据"});
        QVERIFY(form.isVisible());
        QCOMPARE(QApplication::focusWidget(), form.printModeBox());
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_DATA_TABLE"), 0);
        form.printModeBox()->setCurrentText(QStringLiteral("打印单据"));
        // F12 cancels even after a valid choice: nothing is stored and PosSettings keeps its empty
        // PrintMode, so edits take effect only through a save.
        QTest::keyClick(form.printModeBox(), Qt::Key_F12);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_DATA_TABLE"), 0);
        QCOMPARE(PosSettings.PrintMode, QString());
    }

    // Enter walks the fields to "确定[F3]" and confirms there; the last field's Enter
    // never reaches "设计报表".
    void enterWalksToConfirm_data() {
        QTest::addColumn<bool>("scaleOn");  // the scale's value field is the last one then
        QTest::newRow("scale off") << false;
        QTest::newRow("scale on") << true;
    }
    // Two hooks record unwanted actions: a design call sets designed, and any modal dialog is
    // counted and closed with F12. Return is pressed at most 40 times on whatever has focus, and
    // each class name is logged for the failure text.
    void enterWalksToConfirm() {
        QFETCH(bool, scaleOn);
        TestDatabase db;
        RecordMessages rec;
        bool designed = false;
        SetReceiptTemplateDesigner([&designed](QWidget*, const ReceiptTemplateDesign&) { designed = true; });
        PosSettings.PrintMode = QStringLiteral("打印单据");
        PosSettings.ScaleBarcodeOn = scaleOn;
        int runs = 0;
        ScopedModalScript anyWindow([&runs](QDialog& d) {
            ++runs;
            QTest::keyClick(d.focusWidget(), Qt::Key_F12);
        });
        TPOSPayDefaultForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList walked;
        for (int i = 0; i < 40 && form.isVisible(); ++i) {
            walked << form.focusWidget()->metaObject()->className();
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        }
        // The hook is cleared before the checks, so an early return from a failing QVERIFY cannot
        // leave it set for later tests.
        SetReceiptTemplateDesigner({});
        QVERIFY2(!form.isVisible(), qPrintable(walked.join(' ')));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!designed);
        // No modal window opened during the walk, and the last widget with focus was a push button
        // whose Return accepted the dialog and saved the row.
        QCOMPARE(runs, 0);
        QCOMPARE(walked.last(), QStringLiteral("QPushButton"));
        QCOMPARE(Texts(Row()).value(1), QStringLiteral("打印单据"));
        QCOMPARE(rec->texts(), QStringList());
    }

    // A new till set up in the window, then one paid ticket: the receipt and the
    // drawer kick reach the parallel printer, the amount reaches the display.
    void settingsDriveTheDevices() {
        // LPT1 is mapped to an empty temporary file and COM2 to the Pty's slave path, so printer
        // and display output can be read back.
        TestDatabase db;
        RecordMessages rec;
        AppStoreName = QStringLiteral("丰和超市");
        AppUserName = QStringLiteral("张三");
        QTemporaryDir dir;
        const QString lp = dir.filePath("receipts");
        // Creates the file empty before the printer writes to it.
        QFile(lp).open(QIODevice::WriteOnly);
        Pty display;
        QVERIFY(WriteSetting("LPT1", lp));
        QVERIFY(WriteSetting("COM2", display.slavePath()));

        TPOSPayDefaultForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.printModeBox()->setCurrentText(QStringLiteral("打印单据"));
        form.portKindBox()->setCurrentText(QStringLiteral("安装在电脑并口"));
        form.portNoBox()->setText("1");
        form.paperWidthBox()->setCurrentText(QStringLiteral("58毫米"));
        form.drawerDriveBox()->setCurrentText(QStringLiteral("用钱箱驱动指令"));
        form.drawerPortBox()->setCurrentText(QStringLiteral("通过打印机驱动"));
        form.displayPortBox()->setCurrentText(QStringLiteral("通过COM2口驱动"));
        // Saves with F3; the globals are then reset and reloaded so the devices work only from the
        // stored row.
        QTest::keyClick(form.printModeBox(), Qt::Key_F3);
        QVERIFY(!form.isVisible());

        PosSettings = PosSettingsData();
        LoadPosSettings();
        TicketRow t;
        t.total = "7", t.real = "7";
        QVERIFY(InsertTicket(t));
        // One line: quantity 2 at 3.5 with nothing off, money 7, matching the ticket total.
        QVERIFY(InsertLine(t.recordId, "1", "可口可乐", t.kind, "2", "3.5", "0", "7"));
        const auto ticket = LoadReceiptTicket(t.recordId, AppSellType);
        QVERIFY(ticket);
        QVERIFY(ShowOnCustomerDisplay("7"));
        QVERIFY(PrintReceipt(*ticket, true, 10, 3));
        QVERIFY(OpenDrawer());
        // The display receives the amount with two decimals in GBK text, ending in a carriage
        // return.
        QCOMPARE(display.read(), QByteArray("\x0c\x1bQA") + ToGbk(QStringLiteral("金额: 7.00")) + "\r");
        QFile f(lp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray printed = f.readAll();
        // The receipt begins with a blank line, the store name and the record number. The item row
        // shows price, quantity, 0.00 off and 7.00. It ends with the default cut command followed
        // by the kKick bytes, because the drawer is driven through the printer.
        QVERIFY(printed.startsWith("\n" + ToGbk(QStringLiteral("丰和超市\n\n记录编号：202612120001\n"))));
        QVERIFY(printed.contains(" 3.5    2     0.00       7.00\n"));
        QVERIFY(printed.endsWith(QByteArray("\x1bi\x1bp\x00\x32\xc8", 7)));
        QVERIFY(rec->messages.isEmpty());
    }

    // AppDataDir points at the test database's folder. The designer hook captures the design
    // instead of opening a designer. The option window opened by the design button is answered
    // with choice 2, the return receipt.
    void designTemplate() {
        TestDatabase db;
        RecordMessages rec;
        AppDataDir = db.dataDir();
        AppStoreName = QStringLiteral("丰和超市");
        ReceiptTemplateDesign seen;
        SetReceiptTemplateDesigner([&seen](QWidget*, const ReceiptTemplateDesign& d) { seen = d; });
        TPOSPayDefaultForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QString caption;
        {
            ScopedModalScript script([&caption](QDialog& d) {
                caption = d.windowTitle();
                auto& choice = static_cast<TSelectOptionForm&>(d);
                choice.setChosen(2);
                choice.okButton()->click();
            });
            form.designButton()->click();
        }
        SetReceiptTemplateDesigner({});
        QCOMPARE(caption, QStringLiteral("操作选择窗口"));
        // Choice 2 gives the return receipt: index ReturnPOSPayForm, master and detail bindings,
        // the shop template store, export off, and a field list holding ENDPRODUCT_REAL_MONEY as
        // 应付金额.
        QCOMPARE(seen.printIndex, QStringLiteral("ReturnPOSPayForm"));
        QCOMPARE(seen.title, QStringLiteral("设置商品退货单据(报表模版)"));
        QCOMPARE(seen.reportName, QStringLiteral("商品退货单据"));
        QCOMPARE(seen.bindings, (QStringList{"M,SellPosForm.Query", "D,SellPosForm.QyDetail"}));
        QCOMPARE(seen.templateFolder, ShopTemplateStore().dir);
        QCOMPARE(seen.templateTable, ShopTemplateStore().table);
        QVERIFY(!seen.exportEnabled);
        QVERIFY(seen.fields.contains(qMakePair(QStringLiteral("ENDPRODUCT_REAL_MONEY"), QStringLiteral("应付金额"))));
        QVERIFY(rec->messages.isEmpty());

        // Without a replacement the template list window of the selling receipts opens.
        QStringList titles;
        // Starts true so the check below fails if the template list window never appears.
        bool excelShown = true;
        {
            // With the hook cleared, choice 1 leads to the selling receipts and opens the template
            // list window; its settings are checked and the window is closed.
            ScopedModalScript script([&](QDialog& d) {
                titles << d.windowTitle();
                if (auto* choice = qobject_cast<TSelectOptionForm*>(&d)) {
                    choice->setChosen(1);
                    choice->okButton()->click();
                } else if (auto* list = qobject_cast<TSelectPrintTableForm*>(&d)) {
                    excelShown = list->excelButton->isVisible();
                    QCOMPARE(list->PrintIndex, QStringLiteral("SellPOSPayForm"));
                    QCOMPARE(list->MasterBinding, QStringLiteral("M,SellPosForm.Query"));
                    QCOMPARE(list->TemplateDir, ShopTemplateStore().dir);
                    QCOMPARE(list->TemplateTable, ShopTemplateStore().table);
                    list->closeButton->click();
                }
            });
            form.designButton()->click();
        }
        // Both windows came up in turn, and the list window's Excel button was hidden.
        QCOMPARE(titles, (QStringList{"操作选择窗口", "设置商品销售单据(报表模版)"}));
        QVERIFY(!excelShown);
    }

    // A sale of 100 with 30 on credit, and a return of 20. The window shows 收款 100 − 30 = 70, 赊帐
    // 30, 退款 20 and 现金合计 70 − 20 = 50, with 2026-12-12 shown as 2026年12月12日.
    void runningTotalsWindow() {
        TestDatabase db;
        RecordMessages rec;
        AppUserName = QStringLiteral("张三");
        AppUserId = QStringLiteral("A1");
        AppToday = QStringLiteral("2026-12-12");
        TicketRow sale;
        sale.total = "100", sale.real = "100", sale.owe = "30";
        QVERIFY(InsertTicket(sale));
        // The return copies the sale and changes its record id, kind and money, with nothing owed.
        TicketRow back = sale;
        back.recordId = "2", back.kind = QStringLiteral("客户退货"), back.total = "20", back.real = "20", back.owe = "0";
        QVERIFY(InsertTicket(back));
        QTemporaryDir dir;
        const QString lp = dir.filePath("lp0");
        QFile(lp).open(QIODevice::WriteOnly);
        QVERIFY(WriteSetting("LPT1", lp));
        PosSettings.PrinterPortKind = QStringLiteral("安装在电脑并口");
        PosSettings.PrinterPortNo = "1";

        TShowMoneyForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("商品销售金额统计数据显示窗口"));
        QCOMPARE(form.shown("操作员姓名:"), QStringLiteral("张三"));
        QCOMPARE(form.shown("统计日期:"), QStringLiteral("2026年12月12日"));
        QCOMPARE(form.shown("收款金额:"), QStringLiteral("70.00"));
        QCOMPARE(form.shown("销售赊帐金额:"), QStringLiteral("30.00"));
        QCOMPARE(form.shown("退款总额:"), QStringLiteral("20.00"));
        QCOMPARE(form.shown("现金合计:"), QStringLiteral("50.00"));
        // F7 prints the totals to the parallel port mapped to lp0, and F12 closes the window.
        QTest::keyClick(&form, Qt::Key_F7);
        QFile f(lp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(ToGbk(QStringLiteral("现金合计：50.00\n"))));
        QVERIFY(rec->messages.isEmpty());
        QTest::keyClick(&form, Qt::Key_F12);
        QVERIFY(!form.isVisible());
    }

    // Home: each tender's takings beside the old boxes; the cash is what no other tender
    // took, so the return paid before tenders were kept counts as cash. The printout lists
    // the tenders once one that is not cash was used.
    void runningTotalsByTender() {
        // The sale takes 40 by 微信 and 50 in cash, written in a committed transaction. Cash on
        // screen is 收款 70 minus 微信 40, minus the refund 20: 70 − 40 − 20 = 10. 支付宝 shows 0.00 on
        // screen but is left out of the printout, which lists only the tenders that were used.
        TestDatabase db;
        RecordMessages rec;
        AppUserName = QStringLiteral("张三");
        AppUserId = QStringLiteral("A1");
        AppToday = QStringLiteral("2026-12-12");
        TicketRow sale;
        sale.total = "100", sale.real = "100", sale.owe = "30";
        QVERIFY(InsertTicket(sale));
        {
            Transaction tx(Database::main());
            WriteTicketTenders(sale.recordId, {{"02", QStringLiteral("微信"), false, 40, {}}, {"01", QStringLiteral("现金"), true, 50, {}}},
                               20, AppUserName, AppToday);
            tx.commit();
        }
        TicketRow back = sale;
        back.recordId = "2", back.kind = QStringLiteral("客户退货"), back.total = "20", back.real = "20", back.owe = "0";
        QVERIFY(InsertTicket(back));
        QTemporaryDir dir;
        const QString lp = dir.filePath("lp0");
        QFile(lp).open(QIODevice::WriteOnly);
        QVERIFY(WriteSetting("LPT1", lp));
        PosSettings.PrinterPortKind = QStringLiteral("安装在电脑并口");
        PosSettings.PrinterPortNo = "1";
        PosSettings.PaperWidth = "75";

        TShowMoneyForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.shown("收款金额:"), QStringLiteral("70.00"));
        QCOMPARE(form.shown("现金:"), QStringLiteral("10.00"));
        QCOMPARE(form.shown("微信:"), QStringLiteral("40.00"));
        QCOMPARE(form.shown("支付宝:"), QStringLiteral("0.00"));
        QCOMPARE(form.shown("现金合计:"), QStringLiteral("10.00"));
        QTest::keyClick(&form, Qt::Key_F7);
        QFile f(lp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray printed = f.readAll();
        // A net too wide for the last column of 40 moves to a line of its own.
        const QByteArray sp5(5, ' '), sp11(11, ' '), sp35(35, ' ');
        // Cash row: 收款 30.00 (70 − 40) and 退款 20.00, with the net 10.00 on its own line after 35
        // spaces. The 微信 row has 40.00 and 0.00, then its 40.00 net on its own line the same way.
        QVERIFY2(printed.contains(ToGbk(QStringLiteral("---------------付款方式----------------\n")) +
                                  ToGbk(QStringLiteral(" 方式      收款      退款      合计\n")) + ToGbk(QStringLiteral(" 现金")) + sp11 +
                                  "30.00" + sp5 + "20.00\n" + sp35 + "10.00\n" + ToGbk(QStringLiteral(" 微信")) + sp11 + "40.00" + sp5 +
                                  "0.00\n" + sp35 + "40.00\n"),
                 printed.constData());
        QVERIFY(printed.contains(ToGbk(QStringLiteral("现金合计：10.00\n"))));
        QVERIFY(!printed.contains(ToGbk(QStringLiteral("支付宝"))));
        QVERIFY(rec->messages.isEmpty());
    }
};

// The widget tests need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestPosForms)
#include "tst_posforms.moc"
