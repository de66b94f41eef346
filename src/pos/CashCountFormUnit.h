#pragma once
// "现金清点窗口": what the tickets say the drawer holds, the cash counted, and the
// difference while it is typed. F3 or Enter stores the count; F12 goes on without one.

#include "controls/KVDialog.h"
#include "pos/CashCount.h"

#include <optional>

class QLabel;

namespace kv {

class TKVEdit;

class TCashCountForm : public TKVDialog {
    Q_OBJECT
public:
    // whose: the cashier (or the settling user) named in the window.
    TCashCountForm(const QString& kind, const QString& whose, double expected, QWidget* parent = nullptr);

    TKVEdit* countedEdit() const { return counted_; }
    QString differenceText() const;
    double counted() const;

protected:
    bool enterPressed(QWidget* field) override;
    void showEvent(QShowEvent* e) override;

private:
    void confirm();
    double expected_;
    TKVEdit* counted_;
    QLabel* difference_;
};

// Asks for the count; none when the user went on without one.
std::optional<double> AskCashCount(const QString& kind, const QString& whose, double expected, QWidget* parent);

}  // namespace kv
