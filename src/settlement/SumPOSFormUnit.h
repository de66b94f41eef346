#pragma once
// The daily settlement window: the working tickets and their lines, the credit
// correction, and "日结", which asks the date, the question and the note before the
// work starts and runs the settlement (one transaction) under the progress window.

#include "controls/KVDialog.h"
#include "forms/KVBillFormUnit.h"

#include "printing/PrintTemplate.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace kv {

// The note of a settlement: one field "备注", "确定" (Esc presses it too).
class TSumDayNoteForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSumDayNoteForm(QWidget* parent = nullptr);
    QLineEdit* NoteEdit;

protected:
    void reject() override { accept(); }
};

class TSumPOSForm : public TKVBillForm {
    Q_OBJECT
public:
    explicit TSumPOSForm(QWidget* owner = nullptr);

    // Asked before the settlement starts: true while the sales screen is open in this
    // program (front desks must not write tickets into a running settlement).
    std::function<bool()> SalesScreenOpen;
    // The dialogs of "日结", replaceable by tests: the date ("YYYY-MM-DD", empty when
    // cancelled) and the note.
    std::function<QString()> AskDate;
    std::function<QString()> AskNote;
    // The cash counted against what the tickets to settle took in cash (none: not counted).
    std::function<std::optional<double>(double expected)> AskCount;
    // The cost price dialog: the line's price in, the typed one out (nothing when closed).
    std::function<std::optional<QString>(const QString& price)> AskCostPrice;
    // Shows the template window of "打印F11" (modal by default); a test looks at it instead.
    std::function<void(class TSelectPrintTableForm&)> PrintWindow;

    void settle();        // "日结"
    void changeCredit();  // the button of "赊帐金额"
    void changeCostPrice();  // the button of "成本价" of a line

protected:
    void firstShow() override;
    void checkClick() override { settle(); }
    bool formKeyDown(QKeyEvent* key) override;
    void printClick() override;

private:
    std::vector<std::unique_ptr<ScopedDataBinding>> bindings_;
};

// The credit amount of the current ticket of a list, in the table the list shows.
void ChangeTicketCredit(TKVQuery& tickets, const QString& table, bool moneyRight, QWidget* parent);

}  // namespace kv
