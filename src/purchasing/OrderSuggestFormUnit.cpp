/*
 * Runs the order suggestion window: a days field above a table of goods that SuggestOrders reports
 * for that many days. reload() checks and saves the days, fills the table from lines_, counts
 * distinct providers and keeps the cursor row. The first showing, Enter, F10 and the end of F5 all
 * go through reload(). F5 turns every line of the current row's provider into one draft stock-in
 * document via MakeDraftStockIn, and F11 prints the lines as they stand.
 */
#include "purchasing/OrderSuggestFormUnit.h"

#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }
// A negative decimals value prints up to 10 significant digits, so 12.5 stays 12.5. Otherwise the
// decimals are fixed, so n(3.456, 2) gives 3.46.
QString n(double v, int decimals = -1) { return decimals < 0 ? QString::number(v, 'g', 10) : QString::number(v, 'f', decimals); }
// An unset or unparsable AppToday falls back to the system date.
QDate workDay() {
    const QDate d = QDate::fromString(AppToday, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}
// kHeadings, kWidths and cells() must list the same twelve columns in the same order. Columns from
// kFirstNumber (库存数量) onwards are numbers and are right-aligned.
const QStringList kHeadings = {"厂商编号", "厂商名称", "商品编码", "商品名称", "单位",     "库存数量",
                                "待审入库", "库存下限", "库存上限", "日均销量", "建议订货", "进货单价"};
const int kWidths[] = {10, 20, 14, 24, 6, 9, 9, 9, 9, 9, 9, 9};
constexpr int kFirstNumber = 5;

QStringList cells(const OrderLine& l) {
    // A line with no provider name shows a placeholder in the name column; the id is shown as
    // given.
    return {l.providerId, l.providerName.isEmpty() ? S("(没有进货记录)") : l.providerName, l.goodsId, l.goodsName, l.unit, n(l.stock),
            n(l.onOrder), n(l.lowerLimit), n(l.upperLimit), n(l.dailySales, 2), n(l.quantity), n(l.price, 2)};
}
}  // namespace

TOrderSuggestForm::TOrderSuggestForm(QWidget* owner) : TKVAppForm(owner) {
    setObjectName(S("OrderSuggestForm"));
    setWindowTitle(S("商品订货建议"));
    RightGroupName = S("商品采购管理");
    RightProgramName = S("商品订货建议");
    button_add->setText(S("生成入库单F5"));
    button_find->setText(S("刷新F10"));  // the suggestion again, as the stock stands now
    for (QToolButton* hidden : {button_edit, button_delete, button_save, button_cancel, button_check}) hidden->hide();

    EditDays = new TKVEdit(body());
    EditDays->setObjectName(S("EditDays"));
    EditDays->setMaximumWidth(80);
    LabelTotals = new QLabel(body());
    Table = new QTableWidget(0, int(kHeadings.size()), body());
    Table->setObjectName(S("Table"));
    StyleListView(*Table);
    Table->setHorizontalHeaderLabels(kHeadings);
    // Each column's width is given in characters.
    for (int c = 0; c < kHeadings.size(); ++c) SetListColumnChars(*Table, c, kWidths[c], kHeadings[c]);
    // Focus moves to the table whether or not reload accepted the days.
    connect(EditDays, &QLineEdit::returnPressed, this, [this] {
        run([this] {
            reload();
            Table->setFocus();
        });
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("预计天数:"), body()));
    top->addWidget(EditDays);
    top->addWidget(LabelTotals, 1);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(Table, 1);
    setTabOrder(EditDays, Table);
    resize(1000, 600);
}

void TOrderSuggestForm::firstShow() {
    TKVAppForm::firstShow();
    // The stored day count is the default each time the window first opens.
    EditDays->setText(QString::number(OrderDays()));
    reload();
    Table->setFocus();
}

void TOrderSuggestForm::reload() {
    bool ok = false;
    const int days = EditDays->text().trimmed().toInt(&ok);
    // Non-numbers, 0 and negative values are refused and the field is reset to the stored count.
    // The table keeps its previous lines.
    if (!ok || days <= 0) {
        ShowWarning(S("预计天数必须是大于0的整数"));
        EditDays->setText(QString::number(OrderDays()));
        return;
    }
    // A new count is saved only when it differs, so the next opening starts from it.
    if (days != OrderDays()) SaveOrderDays(days);
    // The cursor row is remembered before the refill so it can be put back afterwards.
    const int row = Table->currentRow();
    lines_ = SuggestOrders(workDay(), days);
    Table->setRowCount(int(lines_.size()));
    QStringList providers;
    for (int r = 0; r < lines_.size(); ++r) {
        const QStringList texts = cells(lines_[r]);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c >= kFirstNumber) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Table->setItem(r, c, item);
        }
        // Goods never bought have no provider yet: they are not one.
        const QString p = lines_[r].providerId + QChar(0) + lines_[r].providerName;
        // Lines with neither an id nor a name are left out of the provider count.
        if (!providers.contains(p) && !(lines_[r].providerId.isEmpty() && lines_[r].providerName.isEmpty())) providers << p;
    }
    LabelTotals->setText(S("按近%1天的日均销量,%2天内将缺货或低于库存下限的商品共%3种,涉及%4个厂商")
                             .arg(kSalesDays)
                             .arg(days)
                             .arg(lines_.size())
                             .arg(providers.size()));
    // The old row is clamped to the new size: row 9 with 5 lines goes to row 4, and a row of -1
    // becomes 0.
    if (!lines_.isEmpty()) Table->setCurrentCell(std::clamp(row, 0, int(lines_.size()) - 1), 0);
}

void TOrderSuggestForm::addClick() {
    if (!FormRights.add()) return ShowWarning(S("您没有在程序\"") + RightProgramName + S("\"中的权限"));
    const int row = Table->currentRow();
    // No current row, or an empty table, means there is nothing to order.
    if (row < 0 || row >= lines_.size()) return ShowWarning(S("没有需要订货的商品"));
    const OrderLine& current = lines_[row];
    // Without a provider there is no one to address the draft to.
    if (current.providerId.isEmpty() && current.providerName.isEmpty())
        return ShowWarning(S("该商品没有进货记录,不能确定供货厂商,请在商品采购入库单中录入"));
    QVector<OrderLine> mine;
    // All lines of the same provider, matched on both id and name, go into one draft, not only the
    // current row.
    for (const OrderLine& l : std::as_const(lines_))
        if (l.providerId == current.providerId && l.providerName == current.providerName) mine << l;
    if (!AskYesNo(S("为厂商\"") + current.providerName + S("\"生成%1种商品的商品采购入库单").arg(mine.size()))) return;
    try {
        // The returned record id is kept in lastDraft_. An exception shows its message and returns
        // before the table is reloaded.
        lastDraft_ = MakeDraftStockIn(current.providerId, current.providerName, mine, AppUserName, workDay());
    } catch (const std::exception& e) {
        ShowError(S("生成商品采购入库单时发生错误:") + QString::fromUtf8(e.what()));
        return;
    }
    // Looks up the visible bill number for the record id. When no row comes back, the record id
    // itself is shown.
    Statement st = Database::main().prepare(S("SELECT BILL_ID FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = :R"));
    st.bind(S("R"), lastDraft_);
    const QString number = st.next() ? st.value(0).toString() : lastDraft_;
    ShowInformation(S("已生成商品采购入库单:") + number + S(",请在\"商品采购入库单管理\"中核对并审核"));
    reload();  // the draft's goods are on their way now
}

void TOrderSuggestForm::findClick() { reload(); }

void TOrderSuggestForm::printClick() {
    if (!FormRights.print()) return ShowWarning(S("您没有在程序\"") + RightProgramName + S("\"中的权限"));
    TReportDefinition r;
    r.title = S("商品订货建议表");
    // The header reuses the totals label, so it shows the counts from the last reload.
    r.headerLines = {AppStoreName, LabelTotals->text()};
    r.paper = TReportPaper::A4Landscape();
    for (int c = 0; c < kHeadings.size(); ++c)
        r.columns.push_back({kHeadings[c], kHeadings[c], kWidths[c], c >= kFirstNumber ? Qt::AlignRight : Qt::AlignLeft});
    std::vector<QStringList> rows;
    for (const OrderLine& l : std::as_const(lines_)) rows.push_back(cells(l));
    // A new preview window is created on each F11 and kept in preview_.
    preview_ = new TPrevForm(this);
    preview_->setPages(TReportPages(r, rows));
    preview_->show();
}

TKVBaseForm* NewOrderSuggestForm(QWidget* owner) { return new TOrderSuggestForm(owner); }

}  // namespace kv
