#pragma once
// The cashier's window "商品销售管理窗口": the entry line, the ticket grid newest line
// first, the totals, the last settled ticket, key hints and the clock. Everything is
// done by keys; the ticket itself lives in PosTicket.

#include "forms/KVBaseFormUnit.h"
#include "pos/PosTicketLogic.h"

#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace kv {

class TKVEdit;
class TKVStrGrid;

// What the sales screen asks of the front-desk devices and settings; the device
// layer fills it in, and without it nothing is printed or opened.
struct SellPosDevices {
    QString printMode;   // "打印单据", "选择打印" or none
    QString drawerMode;  // "自动开启钱箱" opens the drawer before payment
    std::function<void()> loadSettings;                    // also sets printMode, drawerMode, sellType
    // After a payment (paid: tendered, change) or a credit sale (paid part, credit).
    std::function<void(PosTicket&, bool paid, const QString& a, const QString& b)> printReceipt;
    std::function<bool()> openDrawer;                       // true when the drawer was kicked
    std::function<void(const QString& amount)> showAmount;  // the customer display
    std::function<void(double change)> showChange;          // the same after a payment
    // The receipt of a paid ticket printed again, marked as such; true when it went out.
    std::function<bool(const QString& sellRecordId)> reprintReceipt;
    std::function<void(QWidget*)> settingsWindow;           // F7
    std::function<void(QWidget*)> runningTotals;            // Home
};

class TSellPosForm : public TKVBaseForm {
    Q_OBJECT
public:
    explicit TSellPosForm(QWidget* owner = nullptr);
    ~TSellPosForm() override;

    PosTicket Ticket;
    SellPosDevices Devices;
    // Set by the application: the cashier logon (End), the goods picker (Enter on an
    // empty line), the member's points for an amount, the member card window (F12),
    // the gift window (Insert).
    std::function<bool(QWidget*)> ChangeCashier;
    std::function<bool(QWidget*, GoodsForSale&)> PickGoods;
    std::function<QString(const QString& sellType, double due)> PointsFor;
    std::function<QString(QWidget*)> AskMemberCard;  // the chosen card number, empty when closed
    std::function<void(QWidget*, const QString& memberId)> MemberGifts;

    TKVEdit* entry() const { return entry_; }
    TKVStrGrid* grid() const { return grid_; }
    QString totalText(int box) const;  // 0 合计金额, 1 扣率, 2 折扣金额, 3 应付金额
    QString statusLine() const;
    QString memberLine() const;
    QString lastSettled(int box) const;  // the three boxes of the last settled ticket
    // The large figures: the amount due (of the last ticket once it is paid) and its change.
    QString bigDue() const;
    QString bigChange() const;
    bool moneyRight() const;

protected:
    void firstShow() override;
    void showEvent(QShowEvent* e) override;
    bool formKeyDown(QKeyEvent* key) override;
    bool formCloseQuery() override;

private:
    // What the screen shows and does once a ticket is paid or credited.
    struct Finished {
        bool credit = false;
        QString due;
        QString a, b;  // paid: tendered and change; credit: the paid part and the credit
        double change = 0;
        bool cashMoved = false;
        bool print = false;
    };
    // A command of the till: the ticket is first brought in step with the server.
    void tillCommand(const std::function<void()>& f);
    void finish(const Finished& f);
    void finishStoredPayment();
    void entered();
    void addGoods(const GoodsForSale& g, double number = 1);
    bool addWeighed(const QString& text);
    void settle(bool credit);
    void lineDiscount();
    void changeQuantity();
    void changePrice();
    void deleteCommand();
    void holdOrRecall();
    void memberCard();
    void switchKind();
    void changeCashier();
    void note();
    void settings();
    void runningTotals();
    void reprint();
    void returnAgainstSale();
    void openDrawer(const QString& how);
    void loadRights();

    QString selectedKey() const;
    void refreshAfterSave(const QString& key);
    void refreshTotals();
    void refreshGrid();
    void refreshStatus();
    void refreshMember();
    void refreshTill();  // the till number shown and whether it may sell
    void refreshBottom();
    void refreshHints();
    // showZero: the customer display goes back to 0.00 (not after a payment: it shows
    // the change then).
    void clearScreen(bool showZero = true);

    TKVEdit* entry_;
    TKVStrGrid* grid_;
    QLabel* status_;
    QLabel* totals_[4];
    QLabel* last_[3];
    QLabel* lastCaption_[3];
    QLabel* member_;
    QLabel* bigDue_;
    QLabel* bigDueCaption_ = nullptr;  // "应付", or "应退" while taking goods back
    QLabel* bigChange_;
    QString lastPaid_;                   // the ticket a reprint prints
    std::optional<QString> kindBefore_;  // the kind to go back to after a return against a sale
    QLabel* hints_[3];
    QLabel* kindLine_;
    QString tillLabel_;
    QLabel* cashierLine_;
    QTimer* clock_;
};

}  // namespace kv
