/*
 * Drives the till's receipt printer, cash drawer and customer display as the global PosSettings
 * describe them, choosing on each call between a template printer, the system spooler, a serial
 * port and a parallel port. Every failure goes through Fault, which shows the message with any
 * advice a live DeviceFaultAdvice has installed, and the call then returns false. PrintReceipt and
 * OpenDrawer check the settings first and open the serial port before sending on it; the printer
 * and drawer serial paths share the one PrinterSerialPort object. The customer display opens and
 * closes its own port on each update and reports only the first failure of a run.
 */
#include "pos/PosDevices.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "platform/devices/DrawerProgram.h"
#include "printing/PrintTemplateLogic.h"
#include "platform/devices/PortNames.h"
#include "platform/devices/RawSpooler.h"
#include "platform/devices/SerialLayer.h"
#include "platform/devices/TextDevice.h"
#include "pos/ReceiptBody.h"
#include "pos/ReceiptTemplates.h"

#include <QFileInfo>
#include <utility>

namespace kv {

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
// Every serial port opened here (printer, drawer and customer display) uses this rate.
constexpr int kBaud = 2400;

// A function-local static, built on first use; SetTemplateReceiptPrinter replaces it, and
// PrintByTemplate calls whatever it holds at that moment.
TemplateReceiptPrinter& TemplatePrinter() {
    static TemplateReceiptPrinter printer = PrintReceiptWithTemplate;
    return printer;
}

QString U(const char* text) { return QString::fromUtf8(text); }

// Added by the spooler paths only, and always, whether or not a DeviceFaultAdvice is alive.
const QString kPrinterAdvice = QStringLiteral("请检查打印机是否开机、有纸，系统的默认打印机是不是小票打印机");

// Empty unless a DeviceFaultAdvice is alive; Fault then puts it on its own line under the message.
QString& Advice() {
    static QString advice;
    return advice;
}

// A device fault as an error or a warning, with what the cashier can do now.
void Fault(const QString& text, bool warning = false) {
    // Example: text "X" with advice "Y" shows "X\nY"; with no advice it shows "X" unchanged.
    const QString shown = Advice().isEmpty() ? text : text + QStringLiteral("\n") + Advice();
    if (warning) ShowWarning(shown);
    else ShowError(shown);
}
void FaultWarning(const QString& text) { Fault(text, true); }

bool PrintByTemplate(const ReceiptTicket& ticket) {
    if (!AnyPrinterInstalled()) {
        FaultWarning(QStringLiteral("未安装打印机"));
        return false;
    }
    // A return ticket takes the return form's template record, any other ticket takes the sale
    // form's.
    const QString index = ticket.returning() ? QStringLiteral("ReturnPOSPayForm") : QStringLiteral("SellPOSPayForm");
    auto rows = OpenSqlQuery(kDb, QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = '") + index +
                                      QStringLiteral("' ORDER BY PRINT_TYPE"));
    // A failed query and an empty result both end here with the same warning.
    if (!rows || rows->isEmpty()) {
        FaultWarning(QStringLiteral("没有报表模版记录,不能打印报表"));
        return false;
    }
    const TTemplateStore store = ShopTemplateStore();
    // Only one PRINT_ID is read, so the ORDER BY PRINT_TYPE above decides which template record is
    // used.
    const QString id = rows->fieldByName(QStringLiteral("PRINT_ID")).asString();
    TemplateReceiptJob job;
    // With no template directory the body is read from the store's table by id; otherwise the file
    // named by the id must exist in that directory.
    if (store.dir.isEmpty()) {
        job.templateTable = store.table;
        job.templateId = id;
    } else {
        const QString path = store.dir + QStringLiteral("/") + id;
        if (!QFileInfo::exists(path)) {
            FaultWarning(QStringLiteral("报表模版文件:") + path + QStringLiteral("\n") + QStringLiteral("没有找到报表模版文件"));
            return false;
        }
        job.templateFile = path;
    }
    job.ticket = ticket;
    job.fields = SalesPrintFields();
    job.bindings = {QStringLiteral("SetDataSet(M,SellPosForm.Query);"), QStringLiteral("SetDataSet(D,SellPosForm.QyDetail);")};
    job.storeName = AppStoreName;
    // The result is whatever the current template printer returns.
    return TemplatePrinter()(job);
}

// The display is refreshed with every total: a broken one is told once, until it works again.
bool& DisplayFailing() {
    static bool failing = false;
    return failing;
}
}  // namespace

// Swaps the new advice in and keeps the old one, which the destructor puts back; nested scopes
// stack, so outer "A" and inner "B" show "B" until the inner one ends, then "A" again.
DeviceFaultAdvice::DeviceFaultAdvice(QString advice) : previous_(std::exchange(Advice(), std::move(advice))) {}
DeviceFaultAdvice::~DeviceFaultAdvice() { Advice() = previous_; }

void SetTemplateReceiptPrinter(TemplateReceiptPrinter printer) {
    // An empty function object puts the default PrintReceiptWithTemplate back.
    TemplatePrinter() = printer ? std::move(printer) : TemplateReceiptPrinter(PrintReceiptWithTemplate);
}

bool OpenPrinterSerialPort() {
    const PosSettingsData& s = PosSettings;
    // Any port kind other than serial counts as success with nothing opened, so callers can call
    // this on every path.
    if (!s.PrinterPortKind.contains(U(pos::kPortSerial))) return true;
    if (s.PrinterPortNo.isEmpty()) {
        Fault(QStringLiteral("必须指定打印机串口号"));
        return false;
    }
    SerialLayer& port = PrinterSerialPort();
    // com_rest is called on the shared port before each com_init, here and in
    // OpenDrawerSerialPort.
    port.com_rest();
    // The port number is the settings text read with toInt.
    if (!port.com_init(s.PrinterPortNo.toInt(), kBaud)) {
        Fault(port.error());
        return false;
    }
    return true;
}

// A drawer port text of the form built by ComDriveText opens that COM port on the printer's
// SerialLayer; drawer-by-printer falls back to the printer's own serial setup; any other text is a
// fault.
bool OpenDrawerSerialPort() {
    const int n = pos::ComDrivePort(PosSettings.DrawerPort);
    if (n > 0) {
        SerialLayer& port = PrinterSerialPort();
        port.com_rest();
        if (!port.com_init(n, kBaud)) {
            Fault(port.error());
            return false;
        }
        return true;
    }
    if (PosSettings.DrawerPort == U(pos::kDrawerByPrinter)) return OpenPrinterSerialPort();
    Fault(QStringLiteral("没有指定钱箱驱动端口，不能打开钱箱驱动端口"));
    return false;
}

bool SendToPrinterSerial(const QList<QByteArray>& pieces) {
    SerialLayer& port = PrinterSerialPort();
    // Pieces go out in order and the first failure stops the rest, so the pieces before it have
    // already been sent.
    for (const QByteArray& piece : pieces) {
        if (!port.com_send(piece)) {
            Fault(port.error());
            return false;
        }
    }
    return true;
}

bool SendToLpt(const QList<QByteArray>& texts) {
    QString error;
    // The LPT port number comes from the printer port number; WritePortTexts fills error on
    // failure.
    if (WritePortTexts(LptPortName(PosSettings.PrinterPortNo.toInt()), texts, &error)) return true;
    Fault(error);
    return false;
}

bool PrintRawText(const QByteArray& bytes) {
    // Without a default printer this fails with no message shown.
    if (DefaultPrinterName().isEmpty()) return false;
    const SpoolResult r = SpoolRawJob(QStringLiteral("PrintStr"), bytes);
    if (r.ok) return true;
    FaultWarning(QStringLiteral("打印机错误：") + QString::number(r.errorCode) + QStringLiteral("\n") + kPrinterAdvice);
    return false;
}

bool PrintReceipt(const ReceiptTicket& ticket, bool paid, double amountA, double amountB) {
    const PosSettingsData& s = PosSettings;
    // The plain-printer kind takes the template path, which uses neither the port settings nor the
    // two amounts.
    if (s.PrinterKind == U(pos::kPlainPrinter)) return PrintByTemplate(ticket);
    if (s.PrinterPortKind.isEmpty()) {
        Fault(QStringLiteral("必须先设置打印机端口类别,才能开启打印机"));
        return false;
    }
    // The auto port kind goes through the spooler and needs no port number; every other kind does.
    if (s.PrinterPortKind != U(pos::kPortAuto) && s.PrinterPortNo.isEmpty()) {
        Fault(QStringLiteral("必须先设置打印机端口号,才能开启打印机"));
        return false;
    }
    // The body is built once, then formatted for whichever of the three port paths follows.
    const ReceiptBody body = BuildReceiptBody(ticket, s, paid, amountA, amountB, AppUserName);
    if (s.PrinterPortKind == U(pos::kPortAuto)) {
        const SpoolResult r = SpoolRawJob(QStringLiteral("消费小票打印"), SpoolerReceipt(body, s, AppStoreName));
        if (!r.ok) FaultWarning(QStringLiteral("打印机错误\n") + kPrinterAdvice);
        return r.ok;
    }
    if (s.PrinterPortKind == U(pos::kPortSerial)) {
        if (!OpenPrinterSerialPort()) return false;
        return SendToPrinterSerial(SerialReceipt(body, s, AppStoreName));
    }
    // ParallelReceipt yields one list per copy; a failing copy stops the rest, and earlier copies
    // are already printed.
    for (const QList<QByteArray>& copy : ParallelReceipt(body, s, AppStoreName))
        if (!SendToLpt(copy)) return false;
    return true;
}

bool OpenDrawer() {
    const PosSettingsData& s = PosSettings;
    const bool program = s.drawerByProgram();
    // The command drive mode needs a drawer port; the drive-mode check comes after this one.
    if (s.DrawerPort.isEmpty() && s.DrawerDriveMode == U(pos::kDriveCommand)) {
        Fault(QStringLiteral("必须先设置钱箱驱动端口,才能开启钱箱"));
        return false;
    }
    if (s.DrawerDriveMode.isEmpty()) {
        Fault(QStringLiteral("必须先设置钱箱驱动方式,才能开启钱箱"));
        return false;
    }
    // ReadPosSettings fills the kick command for every mode but program mode, so with settings
    // read there this mostly catches a program mode with no program set.
    if (s.DrawerCommand.isEmpty()) {
        Fault(program ? QStringLiteral("必须先设置钱箱驱动程序,才能开启钱箱")
                          : QStringLiteral("必须先设置钱箱驱动指令,才能开启钱箱"));
        return false;
    }
    // Program mode starts the configured program instead of sending bytes to a port.
    if (program) {
        QString error;
        if (StartDrawerProgram(s.DrawerCommand, &error)) return true;
        Fault(error);
        return false;
    }
    // The drawer port text decides the route below; drawer-by-printer replaces it with the
    // printer's port kind and number joined together.
    QString target = s.DrawerPort;
    if (s.DrawerPort == U(pos::kDrawerByPrinter)) {
        if (s.PrinterPortKind.isEmpty()) {
            Fault(QStringLiteral("通过打印机驱动开启钱箱，必须先设置打印机端口类别,才能开启钱箱"));
            return false;
        }
        if (s.PrinterPortKind != U(pos::kPortAuto) && s.PrinterPortNo.isEmpty()) {
            Fault(QStringLiteral("通过打印机驱动开启钱箱，必须先设置打印机端口号,才能开启钱箱"));
            return false;
        }
        target = s.PrinterPortKind + s.PrinterPortNo;
    }
    // toLatin1 keeps each character's low byte, so a command built with fromLatin1 goes out byte
    // for byte.
    const QByteArray command = s.DrawerCommand.toLatin1();
    // The spooler path is taken whenever the printer port kind is auto, before the target is
    // looked at.
    if (s.PrinterPortKind == U(pos::kPortAuto)) return PrintRawText(command);
    // A target naming a COM port or the serial kind goes to the serial port; anything else goes to
    // the parallel port.
    if (target.contains(QStringLiteral("COM")) || target.contains(U(pos::kPortSerial))) {
        if (!OpenDrawerSerialPort()) return false;
        return SendToPrinterSerial({command});
    }
    return SendToLpt({command});
}

namespace {
QList<QByteArray> DisplayLine(const QString& caption, double value) {
    // Two pieces: a leading control piece, then the caption and the value as GBK text, ended by a
    // carriage return.
    return {QByteArray("\x0c"), QByteArray("\x1bQA") + ToGbk(caption + F2(value)) + QByteArray("\r")};
}

bool SendToCustomerDisplay(const QList<QByteArray>& pieces) {
    // With no display port set, nothing is sent and the call succeeds.
    if (PosSettings.DisplayPort.isEmpty()) return true;
    // A local port, separate from the printer's, is opened and reset again on each call.
    SerialLayer display;
    bool ok = display.com_init(PosSettings.DisplayPort.toInt(), kBaud);
    for (const QByteArray& piece : pieces) {
        // Sending stops at the first failure, including a failed open.
        if (!ok) break;
        ok = display.com_send(piece);
    }
    // The error text is read before com_rest, so the reset cannot change the message.
    const QString error = display.error();
    display.com_rest();
    // Example: the first failure shows the message and sets the flag; later failures stay silent;
    // one success clears the flag, so the next failure is shown again.
    if (!ok && !DisplayFailing()) Fault(QStringLiteral("顾客显示屏：") + error);
    DisplayFailing() = !ok;
    return ok;
}
}  // namespace

QList<QByteArray> CustomerDisplayBytes(const QString& amountText) {
    // The amount text goes through ParseMoney before it is shown.
    return DisplayLine(QStringLiteral("金额: "), ParseMoney(amountText));
}
QList<QByteArray> CustomerDisplayChangeBytes(double change) { return DisplayLine(QStringLiteral("找零: "), change); }

bool ShowOnCustomerDisplay(const QString& amountText) { return SendToCustomerDisplay(CustomerDisplayBytes(amountText)); }
bool ShowChangeOnCustomerDisplay(double change) { return SendToCustomerDisplay(CustomerDisplayChangeBytes(change)); }

}  // namespace kv
