/*
 * The original-ticket return dialog. The ticket number typed or scanned goes to findTicket, which
 * loads the sale into the table and resets chosen_, one quantity per line. The single quantity
 * field always shows the current row's entry. Every move made by Enter or Up/Down first runs
 * takeQuantity, which checks the typed number against the line and stores it, and a refused number
 * keeps the row where it is. F5 fills each line with all that is left. picks gives the lines with
 * a positive quantity once the dialog is accepted.
 */
#include "pos/OriginalReturnFormUnit.h"

#include "controls/Colors.h"
#include "controls/KVEdit.h"
#include "controls/WindowKeys.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
// Count is both the number of columns and the size of the title array.
enum Column { Code, Name, Unit, Sold, Returned, Left, Price, Back, Count };
const char* const kTitles[Count] = {"商品编码", "商品名称", "单位", "销售数量", "已退数量", "可退数量", "实售单价", "退货数量"};
}  // namespace

TPosOriginalReturnForm::TPosOriginalReturnForm(const Rounding& r, QWidget* parent) : TKVDialog(parent), rounding_(r) {
    setObjectName(QStringLiteral("PosOriginalReturnForm"));
    setWindowTitle(QStringLiteral("原单退货窗口"));
    // Every entry field gets the same colours and focus colour; only the type and length differ.
    const auto edit = [this](TEditTypes type, int length) {
        auto* e = new TKVEdit(this);
        e->EditType = type;
        e->setMaxLength(length);
        e->setColor(ColorFromBgr(AppEditColor));
        e->ColorOnFocus = ColorFromBgr(AppFocusColor);
        return e;
    };
    // Ticket numbers up to 14 characters; the quantity takes up to 12.
    ticket_ = edit(TEditTypes::etString, 14);
    quantity_ = edit(TEditTypes::etFloat, 12);
    lines_ = new QTableWidget(0, Count, this);
    for (int c = 0; c < Count; ++c) lines_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kTitles[c])));
    lines_->verticalHeader()->hide();
    lines_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MovedFromField(*lines_, *quantity_);  // the keys stay in the quantity; Up and Down move here
    lines_->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    // The slot's first argument is the new current row; showRow loads that row's stored quantity
    // into the field.
    connect(lines_, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("原单据编号"), this), 0, 0);
    fields->addWidget(ticket_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("退货数量"), this), 0, 2);
    fields->addWidget(quantity_, 0, 3);
    auto* all = new QPushButton(QStringLiteral("全部退货[F5]"), this);
    auto* ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    auto* close = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F5, all);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F12, close);
    connect(all, &QPushButton::clicked, this, [this] { takeAll(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("↑↓:选择商品  Enter:确认数量"), this));
    buttons->addStretch();
    buttons->addWidget(all);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lines_, 1);
    layout->addLayout(buttons);
    resize(820, 420);
}

// Focus starts on the ticket number, since nothing can be picked before a sale is loaded.
void TPosOriginalReturnForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    ticket_->setFocus();
}

// Lines come in table order with their chosen quantities; before any ticket is found the list is
// empty.
QList<QPair<OriginalLine, double>> TPosOriginalReturnForm::picks() const {
    QList<QPair<OriginalLine, double>> list;
    if (!sale_) return list;
    for (int i = 0; i < chosen_.size(); ++i)
        if (chosen_[i] > 0) list.append({sale_->lines[i], chosen_[i]});
    return list;
}

bool TPosOriginalReturnForm::enterPressed(QWidget* field) {
    if (field == ticket_) {
        findTicket();
        return true;
    }
    if (field == quantity_) {
        // Another receipt scanned or typed while the lines of one are shown: a number
        // no quantity has (a ticket number's length) is that ticket, not a quantity.
        const QString typed = quantity_->text().trimmed();
        // Eight or more digits and nothing else counts as a ticket number; a shorter number or one
        // with a decimal point stays a quantity.
        static const QRegularExpression ticketNumber(QStringLiteral("^[0-9]{8,}$"));
        if (ticketNumber.match(typed).hasMatch()) {
            quantity_->clear();
            ticket_->setText(typed);
            findTicket();
            return true;
        }
        // Stores the quantity and steps down one row; on the last row moveTo clamps, so the row
        // stays.
        if (takeQuantity()) moveTo(lines_->currentRow() + 1);
        return true;
    }
    return false;
}

void TPosOriginalReturnForm::keyPressEvent(QKeyEvent* e) {
    // Without a loaded sale the arrows go to the base dialog as usual.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && sale_) {
        // A refused quantity keeps the current row, so a wrong number cannot be left behind on a
        // line.
        if (!takeQuantity()) return;
        moveTo(lines_->currentRow() + (e->key() == Qt::Key_Up ? -1 : 1));
        return;
    }
    TKVDialog::keyPressEvent(e);
}

void TPosOriginalReturnForm::findTicket() {
    QString refusal;
    // On refusal, sale_ and the table keep the previous sale, so its choices survive a mistyped
    // number.
    std::optional<OriginalTicket> found = FindOriginalTicket(ticket_->text(), rounding_, &refusal);
    if (!found) {
        ShowWarningOn(this, refusal);
        ticket_->setFocus();
        ticket_->selectAll();
        return;
    }
    sale_ = std::move(found);
    // A new sale discards every earlier choice: one zero per line.
    chosen_ = QList<double>(sale_->lines.size(), 0.0);
    lines_->setRowCount(int(sale_->lines.size()));
    for (int row = 0; row < sale_->lines.size(); ++row) {
        const OriginalLine& l = sale_->lines[row];
        // The return quantity column starts blank and fills as quantities are taken.
        const QString cells[Count] = {l.code, l.name, l.unit, NumberText(l.sold), NumberText(l.returned), NumberText(l.returnable()),
                                      Fixed(rounding_.decimals, l.price), QString()};
        for (int c = 0; c < Count; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Sold and every column after it hold numbers and are right-aligned.
            if (c >= Sold) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lines_->setItem(row, c, item);
        }
    }
    lines_->resizeColumnsToContents();
    // The first line that still has something to return.
    int first = 0;
    while (first < sale_->lines.size() && sale_->lines[first].returnable() <= 0) ++first;
    moveTo(first);
    quantity_->setFocus();
}

// E.g. row −1 becomes 0 and row == size becomes the last row, so arrow keys stop at the ends.
void TPosOriginalReturnForm::moveTo(int row) {
    if (!sale_ || sale_->lines.isEmpty()) return;
    row = qBound(0, row, int(sale_->lines.size()) - 1);
    lines_->setCurrentCell(row, Back);
    showRow(row);
}

void TPosOriginalReturnForm::showRow(int row) {
    if (!sale_ || row < 0 || row >= chosen_.size()) return;
    // A zero quantity shows as a blank field, and selecting all lets the next typing replace it.
    quantity_->setText(chosen_[row] > 0 ? NumberText(chosen_[row]) : QString());
    quantity_->selectAll();
}

bool TPosOriginalReturnForm::takeQuantity() {
    const int row = lines_->currentRow();
    // With no sale or no current row there is nothing to store, and true lets the caller carry on.
    if (!sale_ || row < 0 || row >= chosen_.size()) return true;
    const QString text = quantity_->text().trimmed();
    const double n = ParseMoney(text);
    // Blank or zero input is not checked and clears the line's choice; a negative number is
    // non-zero and gets the quantity refusal.
    if (!text.isEmpty() && n != 0) {
        const QString refusal = ReturnQuantityRefusal(sale_->lines[row], n, rounding_.decimals);
        if (!refusal.isEmpty()) {
            ShowWarningOn(this, refusal);
            quantity_->setFocus();
            quantity_->selectAll();
            return false;
        }
    }
    chosen_[row] = text.isEmpty() ? 0 : n;
    lines_->item(row, Back)->setText(chosen_[row] > 0 ? NumberText(chosen_[row]) : QString());
    return true;
}

// Every line gets all that is left, so fully returned lines stay at zero and drop out of picks.
void TPosOriginalReturnForm::takeAll() {
    if (!sale_) return;
    for (int row = 0; row < chosen_.size(); ++row) {
        chosen_[row] = sale_->lines[row].returnable();
        lines_->item(row, Back)->setText(chosen_[row] > 0 ? NumberText(chosen_[row]) : QString());
    }
    // Reloads the field from the current row so the next Enter or arrow stores the filled value,
    // not the old text.
    showRow(lines_->currentRow());
    quantity_->setFocus();
}

void TPosOriginalReturnForm::confirm() {
    if (!sale_) {
        // Before a sale is loaded, F3 acts like Enter on the ticket number.
        findTicket();
        return;
    }
    // A quantity typed but not yet confirmed with Enter is stored first, so it counts toward
    // picks.
    if (!takeQuantity()) return;
    if (picks().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须选择退货的商品"));
        quantity_->setFocus();
        return;
    }
    accept();
}

}  // namespace kv
