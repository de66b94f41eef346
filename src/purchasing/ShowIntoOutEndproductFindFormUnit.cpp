#include "purchasing/ShowIntoOutEndproductFindFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "purchasing/PurchaseQueryLogic.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TShowIntoOutEndproductFindForm::TShowIntoOutEndproductFindForm(const QString& id, const QString& name, QWidget* parent)
    : TKVDialog(parent), goodsId_(id), goodsName_(name) {
    setObjectName(S("ShowIntoOutEndproductForm"));
    setWindowTitle(S("商品入出库明细显示窗口"));
    LabelHead = new QLabel(S("商品编码:") + id + S(" ") + S("商品名称") + S(":") + name, this);
    Query.setTableName(S("KV_ENDPRODUCT_INTO_OUT_TABLE"));
    Query.useTableStatements();
    Query.setSql(S("SELECT * FROM KV_ENDPRODUCT_INTO_OUT_TABLE WHERE BILL_RECORD_ID = 'BILL_RECORD_ID'"));
    Query.FieldsData = {{.FieldName = "BILL_RECORD_ID", .DisplayWidth = -2},
                        {.FieldName = "BILL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 16, .Footer = "合计"},
                        {.FieldName = "BILL_DATE", .DisplayLabel = "单据日期", .DisplayWidth = 12, .Footer = "@Count", .Kind = "D"},
                        {.FieldName = "BILL_TYPE", .DisplayLabel = "单据类别", .DisplayWidth = 10},
                        {.FieldName = "STOCK_NUMBER", .DisplayLabel = "采购数量", .Footer = "@Sum", .Kind = "N"},
                        {.FieldName = "STOCK_MONEY", .DisplayLabel = "金额", .Footer = "@Sum", .Kind = "N"},
                        {.FieldName = "SELL_NUMBER", .DisplayLabel = "销售数量", .Footer = "@Sum", .Kind = "N"},
                        {.FieldName = "SELL_MONEY", .DisplayLabel = "销售金额", .Footer = "@Sum", .Kind = "N"}};
    DBGrid1 = new TKVNDBGrid(this);
    DBGrid1->setDataSet(&Query);
    LabelNet = new QLabel(this);
    auto* close = new QPushButton(S("关闭[F4]"), this);
    bindKey(Qt::Key_F4, close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHead);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(LabelNet);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(760, 460);
    fill();
}

void TShowIntoOutEndproductFindForm::fill(const QString& extra) {
    const GoodsMovement m = LoadGoodsMovement(goodsId_, goodsName_, extra);
    Query.close();
    Query.open();
    // Rows kept in the cache only: the table itself is never written.
    for (const GoodsMovementRow& r : m.rows) {
        Query.SilentChange = true;
        Query.LocalOnly = true;
        Query.append();
        Query.fieldByName(S("BILL_RECORD_ID")).setValue(r.recordId);
        Query.fieldByName(S("BILL_TYPE")).setValue(r.billType);
        Query.fieldByName(S("BILL_ID")).setValue(r.billId);
        Query.fieldByName(S("BILL_DATE")).setValue(r.billDate);
        if (r.stockNumber != 0 || r.stockMoney != 0) {
            Query.fieldByName(S("STOCK_NUMBER")).setValue(r.stockNumber);
            Query.fieldByName(S("STOCK_MONEY")).setValue(r.stockMoney);
        } else {
            Query.fieldByName(S("SELL_NUMBER")).setValue(r.sellNumber);
            Query.fieldByName(S("SELL_MONEY")).setValue(r.sellMoney);
        }
        Query.post();
    }
    Query.first();
    LabelNet->setText(m.netText);
}

}  // namespace kv
