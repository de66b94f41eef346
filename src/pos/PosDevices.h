#pragma once
// The front desk's devices as the settings describe them: the receipt on its four
// paths, the drawer kick, the customer display, and the port steps they share.
// Every failure is told once in the system's words; none of them touches the sale.

#include "pos/PosSettings.h"
#include "pos/ReceiptTicket.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace kv {

class SerialLayer;

// What the cashier can do about a device fault, added under every device message while
// it lives: after a paid sale that the sale is kept and Ctrl+P prints it again.
class DeviceFaultAdvice {
public:
    explicit DeviceFaultAdvice(QString advice);
    ~DeviceFaultAdvice();
    DeviceFaultAdvice(const DeviceFaultAdvice&) = delete;
    DeviceFaultAdvice& operator=(const DeviceFaultAdvice&) = delete;

private:
    QString previous_;
};

// Prints the ticket's receipt. paid: A tendered, B change; else A paid part, B credit.
// True when the receipt went out.
bool PrintReceipt(const ReceiptTicket& ticket, bool paid, double amountA, double amountB);
// Kicks the cash drawer; true when the kick went out.
bool OpenDrawer();
// "金额: " and the amount on the customer display, when there is one.
bool ShowOnCustomerDisplay(const QString& amountText);
// "找零: " and the change, after a payment.
bool ShowChangeOnCustomerDisplay(double change);

// The shared steps.
bool PrintRawText(const QByteArray& bytes);
bool SendToLpt(const QList<QByteArray>& texts);
bool OpenPrinterSerialPort();
bool OpenDrawerSerialPort();
// Sends the pieces in order; the first failure is reported and ends the sending.
bool SendToPrinterSerial(const QList<QByteArray>& pieces);

// The customer display's bytes for an amount text (an empty text shows 0.00), and for
// the change after a payment ("找零: ").
QList<QByteArray> CustomerDisplayBytes(const QString& amountText);
QList<QByteArray> CustomerDisplayChangeBytes(double change);

// The "普通打印机" receipt: what a template printer gets.
struct TemplateReceiptJob {
    QString templateFile;   // a file shop's body file
    QString templateTable;  // or a server shop's table of bodies, with the body's id
    QString templateId;
    ReceiptTicket ticket;
    QList<QPair<QString, QString>> fields;  // the sales screen's print fields
    QStringList bindings;                   // "SetDataSet(M,SellPosForm.Query);" ...
    QString storeName;                      // the variable "单位名称"
};
using TemplateReceiptPrinter = std::function<bool(const TemplateReceiptJob&)>;
// Replaces the template printing (a test's hook); an empty one restores it.
void SetTemplateReceiptPrinter(TemplateReceiptPrinter printer);

}  // namespace kv
