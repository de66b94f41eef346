#pragma once
// "原单退货窗口": the number of the ticket that sold the goods (typed, or scanned from its
// receipt), its lines with what is left to return, and the quantity taken back of each.
// Up and Down move between the lines, Enter takes the typed quantity and moves on, F5
// takes back everything that is left, F3 confirms, F12 closes.

#include "controls/KVDialog.h"
#include "pos/OriginalReturn.h"

#include <QPair>

class QTableWidget;

namespace kv {

class TKVEdit;

class TPosOriginalReturnForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPosOriginalReturnForm(const Rounding& r, QWidget* parent = nullptr);

    TKVEdit* ticketEdit() const { return ticket_; }
    TKVEdit* quantityEdit() const { return quantity_; }
    QTableWidget* lines() const { return lines_; }
    // After a confirm: the sale and the lines taken back with their quantities.
    const OriginalTicket& sale() const { return *sale_; }
    QList<QPair<OriginalLine, double>> picks() const;

protected:
    bool enterPressed(QWidget* field) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void findTicket();
    bool takeQuantity();  // the typed quantity for the current line; false when refused
    void moveTo(int row);
    void showRow(int row);
    void takeAll();
    void confirm();

    Rounding rounding_;
    TKVEdit* ticket_;
    TKVEdit* quantity_;
    QTableWidget* lines_;
    std::optional<OriginalTicket> sale_;
    QList<double> chosen_;
};

}  // namespace kv
