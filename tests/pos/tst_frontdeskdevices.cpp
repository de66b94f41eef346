// The front desk's devices end to end: receipts through a pty, a file and a private
// CUPS scheduler, every drawer route, the customer display, the running totals and
// their printout, and every refusal in the system's words.
#include "../devices/PrivateCups.h"
#include "../devices/Pty.h"
#include "PosFixture.h"
#include "TestDatabase.h"
#include "printing/PrintTemplateLogic.h"
#include "data/AppValues.h"
#include "data/GbkText.h"
#include "platform/Settings.h"
#include "pos/PosDevices.h"
#include "pos/ReceiptBody.h"
#include "pos/RunningTotals.h"

#include <QFile>
#include <QtTest>

using namespace kv;
using namespace kvtest;

namespace {
// The five bytes the drawer tests use as the drawer command and expect, unchanged, on whichever
// device the route picks. The explicit length 5 keeps the embedded zero byte in the array.
const QByteArray kKick("\x1bp\x00\x32\xc8", 5);
// Turns a UTF-8 literal into GBK bytes, so expected printer text compares byte for byte with what
// the device receives.
QByteArray G(const char* text) { return ToGbk(QString::fromUtf8(text)); }
// Returns an empty array when the file cannot be opened, so an unopened device file compares equal
// to "nothing sent".
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Creates or truncates the file, so the LPT1 setting points at an existing path; the QFile closes
// when it goes out of scope.
QString EmptyFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}
// Printer on parallel port number 1 with 75 mm paper. The tests point LPT1 at a temporary file, so
// output can be read back.
PosSettingsData Parallel() {
    PosSettingsData s;
    s.PrinterPortKind = QStringLiteral("安装在电脑并口");
    s.PrinterPortNo = "1";
    s.PaperWidth = "75";
    return s;
}
// Saves the default sale with one line of 2 at 3.5, giving money 7 and no kickback, then reloads
// it as a sale (商品销售) through LoadReceiptTicket.
ReceiptTicket SavedTicket() {
    TicketRow t;
    InsertTicket(t);
    InsertLine(t.recordId, "1", "可口可乐", t.kind, "2", "3.5", "0", "7");
    return *LoadReceiptTicket(t.recordId, QStringLiteral("商品销售"));
}
}  // namespace

class TestFrontDeskDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and resets the global store, user and PosSettings, so no test
    // inherits another's settings.
    void init() {
        AppStoreName = QStringLiteral("丰和超市");
        AppUserName = QStringLiteral("张三");
        AppUserId = QStringLiteral("A1");
        PosSettings = PosSettingsData();
    }

    void receiptOnSerialPty() {
        TestDatabase db;
        RecordMessages rec;
        Pty pty;
        QVERIFY(pty.valid());
        // Serial port number 1 below resolves through the COM1 setting, which now names the pty's
        // slave side.
        QVERIFY(WriteSetting("COM1", pty.slavePath()));
        const ReceiptTicket ticket = SavedTicket();
        PosSettings.PrinterPortKind = QStringLiteral("安装在电脑串口");
        PosSettings.PrinterPortNo = "1";
        PosSettings.PaperWidth = "75";
        PosSettings.ReceiptCopies = 2;
        // The third and fourth arguments are the paid and owed amounts on the receipt:
        // receiptOnParallelFile passes 5 and 2 and finds 付款金额：5.00 and 赊帐金额: 2.00.
        QVERIFY(PrintReceipt(ticket, true, 10, 3));
        const QByteArray got = pty.read();
        // The expected bytes are the body rebuilt with the same arguments and wrapped by
        // SerialReceipt, so the check covers port routing and copies, not layout.
        const ReceiptBody b = BuildReceiptBody(ticket, PosSettings, true, 10, 3, AppUserName);
        QCOMPARE(got, SerialReceipt(b, PosSettings, AppStoreName).join());
        // Two receipts, one cut at the very end.
        QCOMPARE(got.count(G("记录编号：202612120001")), 2);
        QCOMPARE(got.count("\x1bi"), 1);
        QVERIFY(got.endsWith("\x1bi"));
        // The item row: price 3.5, number 2, kickback 0.00 and money 7.00, each at a fixed column.
        QVERIFY(got.contains(" 3.5      2       0.00         7.00\n"));
        // RecordMessages collects every message box shown; an empty list means no error reached
        // the user.
        QVERIFY(rec->messages.isEmpty());
    }

    void receiptOnParallelFile() {
        TestDatabase db;
        RecordMessages rec;
        QTemporaryDir dir;
        QVERIFY(WriteSetting("LPT1", EmptyFile(dir, "lp0")));
        const ReceiptTicket ticket = SavedTicket();
        PosSettings = Parallel();
        PosSettings.ReceiptCopies = 2;
        QVERIFY(PrintReceipt(ticket, false, 5, 2));
        const QByteArray got = ReadFile(dir.filePath("lp0"));
        const ReceiptBody b = BuildReceiptBody(ticket, PosSettings, false, 5, 2, AppUserName);
        // Unlike the serial port, each parallel copy is a full receipt with its own cut, so the
        // file is copy 0 written twice and holds two cuts.
        QCOMPARE(got, ParallelReceipt(b, PosSettings, AppStoreName)[0].join().repeated(2));
        QCOMPARE(got.count("\x1bi"), 2);
        // With paid 5 and owed 2, both amounts share one line, eight spaces apart.
        QVERIFY(got.contains(G("付款金额：5.00") + QByteArray(8, ' ') + G("赊帐金额: 2.00\n")));
        QVERIFY(rec->messages.isEmpty());
    }

    // Each row gives the port kind, the port number, the LPT1 path (empty leaves LPT1 unset) and
    // the one message expected. Number 4 on the serial kind resolves to COM4, which
    // receiptRefusals points at a missing path, so the message names both.
    void receiptRefusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("lpt1");  // the LPT1 setting
        QTest::addColumn<QString>("message");
        QTest::newRow("no port kind") << "" << "1" << "" << "必须先设置打印机端口类别,才能开启打印机";
        QTest::newRow("serial without number") << "安装在电脑串口" << "" << "" << "必须先设置打印机端口号,才能开启打印机";
        QTest::newRow("parallel without number") << "安装在电脑并口" << "" << "" << "必须先设置打印机端口号,才能开启打印机";
        QTest::newRow("missing serial device") << "安装在电脑串口" << "4" << ""
                                               << "没有找到端口COM4对应的设备/nonexistent/ttyS3";
        QTest::newRow("missing parallel device") << "安装在电脑并口" << "1" << "/nonexistent/usb/lp0"
                                                 << "没有找到端口LPT1对应的设备/nonexistent/usb/lp0";
    }
    void receiptRefusals() {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, lpt1);
        QFETCH(QString, message);
        TestDatabase db;
        // Set in every row, but only the serial row with number 4 reaches it.
        QVERIFY(WriteSetting("COM4", "/nonexistent/ttyS3"));
        if (!lpt1.isEmpty()) QVERIFY(WriteSetting("LPT1", lpt1));
        const ReceiptTicket ticket = SavedTicket();
        PosSettings.PrinterPortKind = kind;
        PosSettings.PrinterPortNo = number;
        // Three copies, so a message per copy would show as three entries in rec.
        PosSettings.ReceiptCopies = 3;
        RecordMessages rec;
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        // Told once, not once per copy or piece; the saved ticket is untouched.
        QCOMPARE(rec->texts(), QStringList{message});
        QCOMPARE(rec->messages[0].caption, QStringLiteral("错误信息"));
        // The failed print leaves the saved ticket's status at 已结帐.
        QCOMPARE(QueryString(kDb, "SELECT STATUS FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("已结帐"));
    }

    // 通过COMn口驱动 sends the kick to the drawer's own serial port; 通过打印机驱动 follows the printer's port
    // kind and number.
    void drawerRoutes_data() {
        QTest::addColumn<QString>("drawerPort");
        QTest::addColumn<QString>("printerKind");
        QTest::addColumn<QString>("printerNo");
        QTest::addColumn<QString>("device");  // where the kick must arrive: "pty" or "file"
        QTest::newRow("own serial port") << "通过COM2口驱动" << "安装在电脑并口" << "1" << "pty";
        QTest::newRow("own serial port, printer not set") << "通过COM2口驱动" << "" << "" << "pty";
        QTest::newRow("through a serial printer") << "通过打印机驱动" << "安装在电脑串口" << "2" << "pty";
        QTest::newRow("through a parallel printer") << "通过打印机驱动" << "安装在电脑并口" << "1" << "file";
    }
    void drawerRoutes() {
        QFETCH(QString, drawerPort);
        QFETCH(QString, printerKind);
        QFETCH(QString, printerNo);
        QFETCH(QString, device);
        TestDatabase db;
        RecordMessages rec;
        Pty pty;
        QTemporaryDir dir;
        // Both devices are prepared in every row, so the test can prove the kick reached exactly
        // one of them.
        QVERIFY(WriteSetting("COM2", pty.slavePath()));
        QVERIFY(WriteSetting("LPT1", EmptyFile(dir, "lp0")));
        // DrawerCommand keeps its PosSettingsData default, yet the device still receives kKick.
        PosSettings.DrawerDriveMode = QStringLiteral("用钱箱驱动指令");
        PosSettings.DrawerPort = drawerPort;
        PosSettings.PrinterPortKind = printerKind;
        PosSettings.PrinterPortNo = printerNo;
        QVERIFY(OpenDrawer());
        const QByteArray onPty = pty.read(), inFile = ReadFile(dir.filePath("lp0"));
        // The chosen device must hold exactly the kick, and the other one nothing.
        QCOMPARE(device == "pty" ? onPty : inFile, kKick);
        QCOMPARE(device == "pty" ? inFile : onPty, QByteArray());
        QVERIFY(rec->messages.isEmpty());
    }

    void drawerProgram() {
        TestDatabase db;
        RecordMessages rec;
        QTemporaryDir dir;
        // The program name holds a space, so the path has to reach the shell as one argument.
        const QString program = dir.filePath("drawer kick");
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(dir.filePath("opened")).toUtf8());
        f.close();
        // Owner execute permission, so the script can be started directly as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PosSettings.DrawerDriveMode = QStringLiteral("用钱箱驱动程序");
        PosSettings.DrawerCommand = program;
        QVERIFY(OpenDrawer());
        // Polls until the marker appears, since the script may finish after OpenDrawer returns.
        QTRY_VERIFY(QFile::exists(dir.filePath("opened")));
        QVERIFY(rec->messages.isEmpty());
    }

    void drawerRefusals_data() {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("drawerPort");
        QTest::addColumn<QString>("printerKind");
        QTest::addColumn<QString>("printerNo");
        QTest::addColumn<QString>("message");
        // Latin-1 maps each byte to one character, so the command text stands for exactly the five
        // bytes of kKick.
        const QString cmd = QString::fromLatin1(kKick);
        QTest::newRow("no drawer port") << "用钱箱驱动指令" << cmd << "" << "安装在电脑并口" << "1"
                                        << "必须先设置钱箱驱动端口,才能开启钱箱";
        // The drive mode is checked even when a drawer port is set.
        QTest::newRow("no drive mode") << "" << cmd << "通过COM1口驱动" << "" << "" << "必须先设置钱箱驱动方式,才能开启钱箱";
        QTest::newRow("no program") << "用钱箱驱动程序" << "" << "" << "" << "" << "必须先设置钱箱驱动程序,才能开启钱箱";
        QTest::newRow("no command") << "用钱箱驱动指令" << "" << "通过COM1口驱动" << "" << ""
                                    << "必须先设置钱箱驱动指令,才能开启钱箱";
        // Through the printer, a missing printer kind or number gets the printer message prefixed
        // with 通过打印机驱动开启钱箱.
        QTest::newRow("printer kind not set") << "用钱箱驱动指令" << cmd << "通过打印机驱动" << "" << "1"
                                              << "通过打印机驱动开启钱箱，必须先设置打印机端口类别,才能开启钱箱";
        QTest::newRow("printer number not set") << "用钱箱驱动指令" << cmd << "通过打印机驱动" << "安装在电脑串口" << ""
                                                << "通过打印机驱动开启钱箱，必须先设置打印机端口号,才能开启钱箱";
        // COM3 resolves through the setting drawerRefusals writes below, which names a missing
        // device.
        QTest::newRow("missing drawer device") << "用钱箱驱动指令" << cmd << "通过COM3口驱动" << "" << ""
                                               << "没有找到端口COM3对应的设备/nonexistent/ttyS2";
        QTest::newRow("program that cannot start") << "用钱箱驱动程序" << "/nonexistent/kick.exe" << "" << "" << ""
                                                   << "钱箱驱动程序/nonexistent/kick.exe不能启动";
    }
    void drawerRefusals() {
        QFETCH(QString, drive);
        QFETCH(QString, command);
        QFETCH(QString, drawerPort);
        QFETCH(QString, printerKind);
        QFETCH(QString, printerNo);
        QFETCH(QString, message);
        TestDatabase db;
        // Only the row with the COM3 drawer port reaches this setting.
        QVERIFY(WriteSetting("COM3", "/nonexistent/ttyS2"));
        PosSettings.DrawerDriveMode = drive;
        PosSettings.DrawerCommand = command;
        PosSettings.DrawerPort = drawerPort;
        PosSettings.PrinterPortKind = printerKind;
        PosSettings.PrinterPortNo = printerNo;
        RecordMessages rec;
        QVERIFY(!OpenDrawer());
        // Every refusal shows exactly one message.
        QCOMPARE(rec->texts(), QStringList{message});
    }

    void customerDisplay() {
        TestDatabase db;
        RecordMessages rec;
        Pty pty;
        QVERIFY(WriteSetting("COM3", pty.slavePath()));
        // No display: nothing is sent anywhere.
        QVERIFY(ShowOnCustomerDisplay("12.5"));
        // With DisplayPort at its default, showing still succeeds and nothing arrives on the pty
        // during a short read.
        QCOMPARE(pty.read(50), QByteArray());

        // Display port number 3 resolves through the COM3 setting, now the pty.
        PosSettings.DisplayPort = "3";
        QVERIFY(ShowOnCustomerDisplay("12.5"));
        // Each amount is framed by the same leading bytes and a trailing carriage return: "12.5"
        // is shown as 12.50, and an empty amount as 0.00.
        QCOMPARE(pty.read(), QByteArray("\x0c\x1bQA") + G("金额: 12.50") + "\r");
        QVERIFY(ShowOnCustomerDisplay(""));
        QCOMPARE(pty.read(), QByteArray("\x0c\x1bQA") + G("金额: 0.00") + "\r");
        QVERIFY(rec->messages.isEmpty());

        // A display that is gone is told once while it stays gone, and again after it came back.
        QVERIFY(WriteSetting("COM3", "/nonexistent/ttyS2"));
        // Three failures in a row record only the first; after the success at "4", the next
        // failure is reported again, giving two messages in all.
        for (const char* amount : {"1", "2", "3"}) QVERIFY(!ShowOnCustomerDisplay(amount));
        QCOMPARE(rec->texts(), QStringList{"顾客显示屏：没有找到端口COM3对应的设备/nonexistent/ttyS2"});
        QVERIFY(WriteSetting("COM3", pty.slavePath()));
        QVERIFY(ShowOnCustomerDisplay("4"));
        QVERIFY(WriteSetting("COM3", "/nonexistent/ttyS2"));
        QVERIFY(!ShowOnCustomerDisplay("5"));
        QCOMPARE(rec->messages.size(), 2);
    }

    void runningTotals() {
        TestDatabase db;
        RecordMessages rec;
        // Two sales (one partly on credit) and a return for this cashier, one sale of another.
        TicketRow a;
        // The quote in the name means both the insert and the totals query must escape it.
        a.cashier = QStringLiteral("O'Brien");
        a.total = "100", a.kickback = "10", a.real = "90", a.owe = "0";
        QVERIFY(InsertTicket(a));
        TicketRow b = a;
        b.recordId = "2", b.sellId = "202612120002", b.total = "50", b.kickback = "0", b.real = "50", b.owe = "20";
        QVERIFY(InsertTicket(b));
        TicketRow r = a;
        r.recordId = "3", r.sellId = "202612120003", r.kind = QStringLiteral("客户退货");
        r.total = "30", r.kickback = "5", r.real = "25", r.owe = "0";
        QVERIFY(InsertTicket(r));
        TicketRow other = a;
        other.recordId = "4", other.sellId = "202612120004", other.cashier = QStringLiteral("李四");
        QVERIFY(InsertTicket(other));

        // Only this cashier's rows count. Sales: kickback 10 + 0; real 90 + 50 = 140; owed 20;
        // cash 140 − 20 = 120. The return adds kickback 5, real 25 and cash 25. The cash total is
        // 120 − 25 = 95, and 李四's sale is left out.
        const RunningTotals t = LoadRunningTotals(QStringLiteral("O'Brien"));
        QCOMPARE(t.sellKickback, 10.0);
        QCOMPARE(t.sellReal, 140.0);
        QCOMPARE(t.sellCash, 120.0);
        QCOMPARE(t.sellOwe, 20.0);
        QCOMPARE(t.returnKickback, 5.0);
        QCOMPARE(t.returnReal, 25.0);
        QCOMPARE(t.returnCash, 25.0);
        // The cash in the drawer: taken for sales less paid back for returns.
        QCOMPARE(t.cashTotal(), 95.0);
        // A cashier with no tickets gives zeros rather than a failure.
        QCOMPARE(LoadRunningTotals(QStringLiteral("nobody")).cashTotal(), 0.0);

        const TotalsHeading h{QStringLiteral("丰和超市"), QStringLiteral("O'Brien"), QStringLiteral("A1"),
                              QStringLiteral("2026年12月12日")};
        PosSettingsData s = Parallel();
        s.ExtraFeedLines = 2;
        const QByteArray plain = TotalsPrintoutPlain(t, h, s).join();
        // Values after their heading words; one that would run past the paper (40 columns
        // on 75 mm, 32 on 58 mm) moves to a line of its own against the right edge.
        const QByteArray expected75 =
            "\n" + QByteArray(15, ' ') + G("丰和超市\n") + "\n" + G(" 姓名          编号        统计日期\n") +
            QByteArray(6, ' ') + "O'Brien" + QByteArray(7, ' ') + "A1\n" + QByteArray(26, ' ') + G("2026年12月12日\n") +
            G("---------------商品销售----------------\n") + G(" 折扣      销售      收款      赊帐\n") +
            QByteArray(6, ' ') + "10.00" + QByteArray(5, ' ') + "140.00" + QByteArray(4, ' ') + "120.00\n" +
            QByteArray(35, ' ') + "20.00\n" + G("---------------客户退货----------------\n") +
            G(" 折扣      退货      退款      赊帐\n") + QByteArray(6, ' ') + "5.00" + QByteArray(6, ' ') + "25.00" +
            QByteArray(5, ' ') + "25.00" + QByteArray(5, ' ') + "0.00\n" + QByteArray(39, '-') + "\n" +
            G("现金合计：95.00\n") + "\n\n\n" + "\x1bi";
        QCOMPARE(plain, expected75);
        s.PaperWidth = "58";
        const QByteArray narrow = TotalsPrintoutPlain(t, h, s).join();
        // On 58 mm the sale line is 6+5+3+6+2+6 = 28 columns, so 20.00 again moves to its own
        // line, ending at column 27+5 = 32.
        QVERIFY(narrow.contains(QByteArray(6, ' ') + "10.00" + QByteArray(3, ' ') + "140.00" + QByteArray(2, ' ') +
                                "120.00\n" + QByteArray(27, ' ') + "20.00\n"));
        QVERIFY(narrow.contains(G(" 姓名       编号     统计日期\n")));
        // Width is measured in GBK bytes, two per Chinese character; FromGbk makes a failing line
        // readable.
        for (const QByteArray& line : narrow.split('\n')) QVERIFY2(line.size() <= 32, qPrintable(FromGbk(line)));
        for (const QByteArray& line : plain.split('\n')) QVERIFY2(line.size() <= 40, qPrintable(FromGbk(line)));
        // The serial printout carries the same lines with alignment commands around them.
        QByteArray stripped = TotalsPrintoutSerial(t, h, s).join();
        // The split literal "\x1b" "a" stops the hex escape from swallowing the letter a. The
        // explicit length 6 keeps the zero bytes. Only these two 6-byte sequences are removed
        // before comparing.
        stripped.replace(QByteArray("\x1b" "a\x01\x1b!\x00", 6), "").replace(QByteArray("\x1b" "a\x00\x1b!\x00", 6), "");
        QCOMPARE(stripped, narrow);

        // Printed on the parallel port; refusals when the port is not set.
        QTemporaryDir dir;
        QVERIFY(WriteSetting("LPT1", EmptyFile(dir, "lp0")));
        PosSettings = s;
        QVERIFY(PrintRunningTotals(t, h));
        // The parallel port receives exactly the plain 58 mm printout.
        QCOMPARE(ReadFile(dir.filePath("lp0")), narrow);
        PosSettings.PrinterPortNo.clear();
        // 自动检测打印机 with no port number is refused with the port-number message.
        PosSettings.PrinterPortKind = QStringLiteral("自动检测打印机");
        QVERIFY(!PrintRunningTotals(t, h));
        PosSettings.PrinterPortKind.clear();
        QVERIFY(!PrintRunningTotals(t, h));
        PosSettings.PrinterKind = QStringLiteral("普通打印机");
        // With PrinterKind 普通打印机 and no port kind, printing is refused again but adds no message
        // of its own, so only two texts are recorded.
        QVERIFY(!PrintRunningTotals(t, h));
        QCOMPARE(rec->texts(), (QStringList{"必须先设置打印机端口号,才能开启打印机", "必须先设置打印机端口类别,才能开启打印机"}));
    }

    // A busy day's totals on either paper: no line wider than the paper, every figure
    // whole as a word of its own, the date whole.
    void runningTotalsFitThePaper_data() {
        QTest::addColumn<QString>("width");
        QTest::newRow("58 mm") << "58";
        QTest::newRow("75 mm") << "75";
    }
    void runningTotalsFitThePaper() {
        QFETCH(QString, width);
        RunningTotals t;
        // Six- and seven-figure values, the widest the printout has to place on either paper.
        t.sellKickback = 1234.5, t.sellReal = 100378.69, t.sellCash = 99378.69, t.sellOwe = 1000;
        t.returnKickback = 12.3, t.returnReal = 5432.1, t.returnCash = 5432.1, t.returnOwe = 0;
        // The cash line below expects 93621.59, which is the first tender's 99053.69 less 5432.1.
        // It is not sellCash less returnCash (93946.59), so with tenders set the cash total
        // follows the tender entries.
        t.tenders = {{"01", "现金", true, 99053.69, 5432.1}, {"02", "微信", false, 325, 0}};
        const TotalsHeading h{QStringLiteral("丰和超市"), QStringLiteral("欧阳晓明"), QStringLiteral("0001"),
                              QStringLiteral("2026年12月12日")};
        PosSettingsData s = Parallel();
        s.PaperWidth = width;
        const QByteArray printout = TotalsPrintoutPlain(t, h, s).join();
        QStringList words;
        for (const QByteArray& line : printout.split('\n')) {
            QVERIFY2(line.size() <= (width == QLatin1String("75") ? 40 : 32), qPrintable(FromGbk(line)));
            // Splitting on spaces means each expected figure must appear as a whole word, never
            // cut across lines or run into a neighbour.
            words << FromGbk(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        for (const char* f : {"欧阳晓明", "0001", "2026年12月12日", "1234.50", "100378.69", "99378.69", "1000.00", "12.30", "5432.10",
                              "0.00", "99053.69", "325.00", "现金合计：93621.59"})
            QVERIFY2(words.contains(QString::fromUtf8(f)), f);
    }

    void spooler() {
        PrivateCups cups;
        const QString why = cups.start();
        // Needs a private CUPS scheduler; without one the test is skipped with the reason start()
        // returned.
        if (!why.isEmpty()) QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler here: ") + why));
        TestDatabase db;
        // The template store's data directory is the test database's own.
        AppDataDir = db.dataDir();
        const ReceiptTicket ticket = SavedTicket();
        RecordMessages rec;

        // The ordinary printer: refused step by step until a template printer takes it.
        PosSettings.PrinterKind = QStringLiteral("普通打印机");
        // Each step below adds one missing piece and expects the next refusal: no printer, then no
        // template record, then no template body.
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        QCOMPARE(rec->texts().value(0), QStringLiteral("未安装打印机"));
        // kvraw is added as the default destination; an empty string from the scheduler helpers
        // means success.
        QCOMPARE(cups.addQueue("kvraw", true), QString());
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        QCOMPARE(rec->texts().value(1), QStringLiteral("没有报表模版记录,不能打印报表"));
        QVERIFY(ExecSql(kDb, "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID) "
                             "VALUES ('SellPOSPayForm', '小票', '1', 'P0001')"));
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        // The body is a file of the data directory, or a row of the server's table of bodies.
        const TTemplateStore store = ShopTemplateStore();
        const QString file = AppDataDir + "/P0001";
        auto putBody = [&](const QByteArray& bytes) {
            if (!store.dir.isEmpty()) {
                QFile body(file);
                QVERIFY(body.open(QIODevice::WriteOnly));
                body.write(bytes);
                return;
            }
            Database::main().execute(QStringLiteral("DELETE FROM SYS_PRINT_DATA_TABLE WHERE PRINT_ID = 'P0001'"));
            Database::main().execute(QStringLiteral("INSERT INTO SYS_PRINT_DATA_TABLE (PRINT_ID, PRINT_TABLE) VALUES ('P0001', :B)"),
                                     {{QStringLiteral("B"), bytes}});
        };
        // The message for the refusal at the third step depends on where bodies are kept, and
        // names the file path when they are files.
        QCOMPARE(rec->texts().value(2), store.dir.isEmpty() ? QStringLiteral("数据库里没有找到报表模版文件")
                                                             : QStringLiteral("报表模版文件:") + file + "\n没有找到报表模版文件");
        // An empty body is no template.
        putBody(QByteArray());
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        QCOMPARE(rec->texts().last(), QStringLiteral("报表模版文件格式错误,不能打开报表模版"));
        putBody(R"({"format": "kvshop-print-template", "version": 1, "type": "MD",
                "paper": {"size": "A5", "landscape": false, "margin": 10}, "font": 10, "columns": [40, 20, 20],
                "rows": [{"height": 6, "border": false, "cells": ["<单位名称>", "{单据编号}", ""]},
                         {"height": 6, "border": true, "cells": ["[商品名称]", "[商品数量]", "[金额]"]}]})");
        TemplateReceiptJob seen;
        // The hook receives the job in place of printing, so its template, ticket, data bindings
        // and store name can be checked directly.
        SetTemplateReceiptPrinter([&seen](const TemplateReceiptJob& job) {
            seen = job;
            return true;
        });
        QVERIFY(PrintReceipt(ticket, true, 10, 3));
        // Clearing the hook makes the next call print through the spooler.
        SetTemplateReceiptPrinter({});
        if (store.dir.isEmpty()) QCOMPARE(seen.templateId, QStringLiteral("P0001"));
        else QCOMPARE(seen.templateFile, file);
        QCOMPARE(seen.ticket.SellId, QStringLiteral("202612120001"));
        QCOMPARE(seen.bindings, (QStringList{"SetDataSet(M,SellPosForm.Query);", "SetDataSet(D,SellPosForm.QyDetail);"}));
        QCOMPARE(seen.storeName, QStringLiteral("丰和超市"));
        // Printed for real: a page description reaches the default printer, no preview.
        QVERIFY(PrintReceipt(ticket, true, 10, 3));
        QByteArray page;
        // Polls up to 200 times until the queue output is a complete PDF, from the %PDF header to
        // the %%EOF trailer.
        for (int i = 0; i < 200 && !(page.startsWith("%PDF") && page.trimmed().endsWith("%%EOF")); ++i)
            page = cups.output("kvraw", 1 << 30, 50);
        QVERIFY2(page.startsWith("%PDF"), page.left(40).constData());
        // The saved ticket and its lines filled the template.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // Without pdftotext only the PDF framing is checked.
        if (pdftotext.isEmpty()) {
            qWarning("pdftotext (poppler-utils) is not installed: the printed page's text is not checked");
        } else {
            QProcess p;
            p.start(pdftotext, {cups.outputFile("kvraw"), QStringLiteral("-")});
            QVERIFY(p.waitForFinished(10000));
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            // "口" comes back as the radical "⼝" from the embedded font: the name's last character will do.
            for (const char* word : {"丰和超市", "202612120001", "乐", "7"})
                QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(text));
        }
        // Three refusals above plus the empty-body format error.
        QCOMPARE(rec->messages.size(), 4);

        // The receipt printer on the spooler: one raw job, each copy with its cut.
        PosSettings = PosSettingsData();
        // 自动检测打印机 sends the receipt as one raw job to the spooler.
        PosSettings.PrinterPortKind = QStringLiteral("自动检测打印机");
        PosSettings.ReceiptCopies = 2;
        QVERIFY(PrintReceipt(ticket, true, 10, 3));
        const ReceiptBody b = BuildReceiptBody(ticket, PosSettings, true, 10, 3, AppUserName);
        const QByteArray receipt = SpoolerReceipt(b, PosSettings, AppStoreName);
        // The queue output still starts with the PDF page, so the receipt is compared after its
        // first page.size() bytes.
        const int before = page.size();
        QCOMPARE(cups.output("kvraw", before + receipt.size()).mid(before), receipt);
        QCOMPARE(receipt.count("\x1bi"), 2);

        // The drawer always goes through the spooler then, whatever its own port says.
        PosSettings.DrawerDriveMode = QStringLiteral("用钱箱驱动指令");
        PosSettings.DrawerCommand = QString::fromLatin1(kKick);
        // The drawer's own port is ignored while the printer is on the spooler: the kick follows
        // the receipt in the same queue output.
        PosSettings.DrawerPort = QStringLiteral("通过COM4口驱动");
        QVERIFY(OpenDrawer());
        QCOMPARE(cups.output("kvraw", before + receipt.size() + 5).mid(before), receipt + kKick);

        // A refused job: the receipt says "打印机错误", the drawer adds the spooler's code.
        QCOMPARE(cups.rejectJobs("kvraw"), QString());
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        QCOMPARE(rec->texts().value(4), QStringLiteral("打印机错误"));
        QVERIFY(!OpenDrawer());
        QVERIFY(rec->texts().value(5).startsWith(QStringLiteral("打印机错误：")));
        // 打印机错误： is six characters, so a longer text means the spooler's code was appended.
        QVERIFY(rec->texts().value(5).size() > 6);

        // No default destination: the receipt is refused, the drawer does nothing.
        QCOMPARE(cups.addQueue("kvother", false), QString());
        // Only the non-default kvother remains, so there is no default destination.
        QCOMPARE(cups.removeQueue("kvraw"), QString());
        QVERIFY(!PrintReceipt(ticket, true, 10, 3));
        QCOMPARE(rec->texts().value(6), QStringLiteral("打印机错误"));
        QVERIFY(!OpenDrawer());
        // Seven messages, indices 0 to 6: the last drawer refusal added none.
        QCOMPARE(rec->messages.size(), 7);
    }
};

QTEST_MAIN(TestFrontDeskDevices)
#include "tst_frontdeskdevices.moc"
