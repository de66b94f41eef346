/*
 * A read-only dialog for one stock document: a label summing up its head above a grid of its
 * lines, both read by the bill record id. The kind picks the column set from StockColumnsOf, so a
 * return shows its return price, quantity and amounts and a stock-in shows its purchase ones.
 * withCode decides whether the goods code column shows.
 */
#include "purchasing/SelectStockBillFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TSelectStockBillForm::TSelectStockBillForm(StockBillKind kind, bool withCode, const QString& id, QWidget* parent)
    : TKVDialog(parent) {
    const StockColumns& c = StockColumnsOf(kind);
    const bool ret = kind == StockBillKind::Return;
    // The title follows the kind first, then withCode: a stock-in without the code column gets the
    // outgoing-document title.
    setWindowTitle(ret ? S("商品采购退货单据显示窗口") : withCode ? S("商品采购入库单据显示窗口") : S("商品采购出货单据显示窗口"));
    // The head query asks for five values. The label is filled only when exactly five come back
    // and otherwise stays empty.
    const QVariantList h = QueryValue(QString::fromUtf8("RORareDidoZuvi"),
                                      S("SELECT BILL_ID,BILL_DATE,PROVIDER_NAME,STATUS,") + c.headShould +
                                          S(" FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + Quoted(id))
                               .toList();
    LabelHead = new QLabel(this);
    if (h.size() == 5)
        LabelHead->setText(S("单据编号:") + h[0].toString() + (ret ? S("  退货日期:") : S("  采购日期:")) + h[1].toString() +
                           S("  厂商名称:") + h[2].toString() + S("  状态:") + h[3].toString() +
                           (ret ? S("  实退金额:") : S("  实购金额:")) + h[4].toString());
    // Lines come in DETAIL_RECORD_ID order, and that number is shown as the first column.
    QyDetail.setSql(S("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ") + Quoted(id) +
                    S(" ORDER BY DETAIL_RECORD_ID"));
    // Without withCode the goods code gets width -2, and the loop below also hides that field.
    QyDetail.FieldsData = {{.FieldName = "DETAIL_RECORD_ID", .DisplayLabel = "序号", .DisplayWidth = 4},
                           {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = withCode ? 14 : -2},
                           {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 20},
                           {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
                           {.FieldName = c.price, .DisplayLabel = "商品单价", .Kind = "N"},
                           {.FieldName = c.number, .DisplayLabel = "商品数量", .Footer = "@Sum", .Kind = "N"},
                           {.FieldName = c.money, .DisplayLabel = "商品金额", .Footer = "@Sum", .Kind = "N"},
                           {.FieldName = c.tax, .DisplayLabel = "税金折扣", .Footer = "@Sum", .Kind = "N"},
                           {.FieldName = c.detail, .DisplayLabel = ret ? "实退金额" : "实购金额", .Footer = "@Sum", .Kind = "N"},
                           {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 16}};
    // Only the document kind's own columns show.
    const QStringList other = ret ? QStringList{S("STOCK_")} : QStringList{S("RETURN_")};
    DBGrid1 = new TKVNDBGrid(this);
    QyDetail.open();
    // Visibility is set on the opened fields, so this loop must follow open(). It hides the other
    // kind's prefixed columns, every _NAME field except the goods name, every _DATE field, the
    // record and type ids and the cost prices.
    for (int i = 0; i < QyDetail.fieldCount(); ++i) {
        TField* f = QyDetail.field(i);
        if (f->fieldName().startsWith(other[0]) || (f->fieldName().endsWith(S("_NAME")) && f->fieldName() != S("ENDPRODUCT_NAME")) ||
            f->fieldName().endsWith(S("_DATE")) || f->fieldName() == S("BILL_RECORD_ID") || f->fieldName() == S("ENDPRODUCT_TYPE_ID") ||
            f->fieldName().endsWith(S("COST_PRICE")))
            f->visible = false;
        if (!withCode && f->fieldName() == S("ENDPRODUCT_ID")) f->visible = false;
    }
    DBGrid1->setDataSet(&QyDetail);
    auto* close = new QPushButton(S("关闭[F4]"), this);
    // F4 presses the close button, which rejects the dialog.
    bindKey(Qt::Key_F4, close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHead);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(820, 420);
}

}  // namespace kv
