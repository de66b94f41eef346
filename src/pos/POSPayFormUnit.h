#pragma once
// The payment dialog "商品销售付款结帐窗口" and the credit dialog "商品销售赊帐窗口": the
// four total boxes, the amount due that may be lowered, the tendered amount and the
// change, or the credit amount and the paid part. A payment may be split over the
// shop's tenders: an amount typed, then the tender's key; what is left shows as the
// remainder; Enter takes the typed amount as cash. Confirming saves the ticket with its
// tenders through the ticket logic; a refused save keeps the dialog open.

#include "controls/KVDialog.h"
#include "pos/PosTicketLogic.h"

#include <optional>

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
    QString resultText() const;  // "找零金额" (or "还差金额") or "实付金额"
    QString resultCaption() const;
    QString remainderText() const;  // "未付金额" (or "未退金额")
    // The tenders taken so far, one line each: name, amount and the code's last digits.
    QStringList tenderLines() const;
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
    void showChange(double typed, double due);
    void takeTender(const Tender& t);
    void enteredInSecond();
    void refreshTenders();
    void confirm();
    bool selling() const { return ticket_.selling(); }

    Mode mode_;
    PosTicket& ticket_;
    PosTotals boxes_;
    bool askPrint_;
    bool print_ = false;
    PosPayment payment_;
    QList<Tender> tenders_;
    std::optional<TenderSplit> split_;  // payments only
    QLabel *money_, *rate_, *kickback_, *result_, *dueText_;
    QLabel* resultCaption_ = nullptr;  // "找零金额", "还差金额" or "实付金额"
    QLabel* taken_ = nullptr;
    QLabel* remainder_ = nullptr;
    QLabel* tenderList_ = nullptr;
    TKVEdit* due_;
    TKVEdit* second_;
};

}  // namespace kv
