#pragma once
// The payment dialog "商品销售付款结帐窗口" and the credit dialog "商品销售赊帐窗口": the
// four total boxes, the amount due that may be lowered, the tendered amount and the
// change, or the credit amount and the paid part. Confirming saves the ticket through
// the ticket logic; a refused save keeps the dialog open with the system's message.

#include "controls/KVDialog.h"
#include "pos/PosTicketLogic.h"

class QLabel;
class QPushButton;

namespace kv {

class TKVEdit;

class TPosSettleForm : public TKVDialog {
    Q_OBJECT
public:
    enum class Mode { Pay, Credit };
    // moneyRight: the amount due may be lowered (always so for a credit).
    TPosSettleForm(Mode mode, PosTicket& ticket, bool moneyRight, bool askPrint, QWidget* parent = nullptr);

    TKVEdit* dueEdit() const { return due_; }
    TKVEdit* secondEdit() const { return second_; }
    // After a confirm: the boxes as saved, and whether the receipt is wanted.
    const PosPayment& payment() const { return payment_; }
    QString resultText() const;  // "找零金额" or "实付金额"
    bool printWanted() const { return print_; }
    // Points of the member for the amount due; set by the screen.
    std::function<QString(const QString& due)> pointsFor;

protected:
    bool enterPressed(QWidget* field) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void dueTyped();
    void secondChanged();
    void confirm();
    bool selling() const { return ticket_.selling(); }

    Mode mode_;
    PosTicket& ticket_;
    PosTotals boxes_;
    bool askPrint_;
    bool print_ = false;
    PosPayment payment_;
    QLabel *money_, *rate_, *kickback_, *result_, *dueText_;
    TKVEdit* due_;
    TKVEdit* second_;
};

}  // namespace kv
