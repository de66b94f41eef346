#pragma once
// The receipt of a ticket as bytes (GBK text and printer commands): one body built
// from the ticket and the settings, and the three ways it goes to a receipt printer.

#include "pos/PosSettings.h"
#include "pos/ReceiptTicket.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace kv {

struct ReceiptBody {
    QByteArray S;   // the dashed rule with its LF
    QByteArray B1;  // ticket number, and the member with or without points
    QByteArray B2;  // S, the column heading, S
    QList<QPair<QByteArray, QByteArray>> B3;  // per line: the name, the amounts line (each with LF)
    QByteArray B4, B5, B6, B7, B8, B9;
    QByteArray lines() const;  // B3 joined
    QByteArray all() const;    // B1 to B9
};

// paid: A is the tendered amount and B the change; otherwise A is the paid part and B
// the credit.
ReceiptBody BuildReceiptBody(const ReceiptTicket& ticket, const PosSettingsData& settings, bool paid, double amountA,
                             double amountB, const QString& cashier);
// The amounts line of one ticket line, each value starting under its heading word; a
// value too wide for its column moves to a line of its own (lines joined by LF).
QByteArray ReceiptAmountsLine(const QString& price, const QString& number, double kickback, double money, bool wide);
// Characters a line of the paper holds: 40 on 75 mm, 32 on 58 mm.
int ReceiptPaperColumns(bool wide);
// Figures placed at their column starts (bytes from the left edge). One that would run
// into the next column (a blank stays between two figures) or past the paper's edge
// moves to a line of its own, at its start when it fits there, else against the right
// edge: no figure is ever cut or run into another. The lines joined by LF, no LF at
// the end. When every figure fits, the bytes are those of padding to each start.
QByteArray PlaceFigures(const QStringList& values, const QList<int>& starts, int columns);
// A text printed on one line when it fits the paper, else broken at its last blank
// before the edge (or at the edge, never inside a character); every line ends with LF.
QByteArray FitLine(const QString& text, int columns);
// Two decimals, rounded half away from zero.
QString F2(double value);

// Every piece sent to a serial receipt printer, all copies, one cut at the end.
QList<QByteArray> SerialReceipt(const ReceiptBody& body, const PosSettingsData& settings, const QString& storeName);
// One list of texts per copy, each copy ending with its cut.
QList<QList<QByteArray>> ParallelReceipt(const ReceiptBody& body, const PosSettingsData& settings,
                                         const QString& storeName);
// The one raw spooler document of all copies, each copy ending with its cut.
QByteArray SpoolerReceipt(const ReceiptBody& body, const PosSettingsData& settings, const QString& storeName);

// ESC "a" n (alignment: 0 left, 1 centre) and ESC "!" 0 (normal print).
QByteArray EscAlign(int n);
QByteArray EscNormal();

}  // namespace kv
