/*
 * Runs the member gift window: a grid over the gift query described by GiftLogic, the shared gift
 * entry fields under it, and a find dialog that reopens the query with the chosen sort. A Watch
 * observer on the query keeps the verification button's caption in step with the current record,
 * which GiftButtonCaption reads as "重置" or "审核". Add and edit reload the date and user and restamp
 * the audit values before the base form starts the change. The verification button hands the
 * current record to ToggleGiftVerification and then refreshes the caption.
 */
#include "members/ClientGiftFormUnit.h"

#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ReopenCounted.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/Decimals.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "members/GiftFields.h"
#include "members/GiftLogic.h"
#include "members/MemberPrint.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Background for rows still "未审核", so unverified gifts stand out in the grid.
const QColor kNewGiftRow(202, 255, 216);
}

// Forwards every scroll, data-set change and record change to showCaption. It is registered on
// Query in the constructor and removed in the destructor, so the query holds no pointer to it once
// the form is gone.
class TClientGiftForm::Watch : public DataSetObserver {
public:
    explicit Watch(TClientGiftForm* form) : form_(form) {}

private:
    void scrolled(TDataSet&) override { form_->showCaption(); }
    void dataSetChanged(TDataSet&) override { form_->showCaption(); }
    void recordChanged(TDataSet&, int) override { form_->showCaption(); }
    TClientGiftForm* form_;
};

TClientGiftForm::TClientGiftForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("ClientGiftForm"));
    setWindowTitle(QStringLiteral("会员礼品赠送管理窗口"));
    RightGroupName = QStringLiteral("会员管理");
    RightProgramName = QStringLiteral("会员礼品赠送管理");
    // Read once: the same switch value drives the query's numbering, the fields' read-only order
    // number and each restamp.
    autoNumber_ = GiftAutoNumbered();
    money = ReadDecimalSetting(QStringLiteral("商品销售单"));
    // Default sort until the sort window gives another one.
    orderTail = QString::fromLatin1(kGiftFirstOrder);
    DescribeGiftQuery(Query, autoNumber_);
    button_check->setText(QStringLiteral("审核F4"));
    button_check->show();

    grid = new TKVNDBGrid(body());
    grid->LayoutFormName = QStringLiteral("ClientGiftForm");
    grid->LayoutTable = QStringLiteral("SYS_CLIENT_GIFT_TABLE");
    grid->setDataSet(&Query);
    grid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        // Selected rows keep the selection colours. Only unselected rows whose status is "未审核" get
        // the green background and black text.
        if (o.state & QStyle::State_Selected) return;
        const TField* status = Query.findField(QStringLiteral("STATUS"));
        if (!status || Query.valueAt(o.index.row(), status->index()).toString() != QString::fromUtf8(kGiftNew)) return;
        o.backgroundBrush = kNewGiftRow;
        o.palette.setColor(QPalette::Text, Qt::black);
    };
    fields = new GiftFields(DS, Query, autoNumber_, body());

    findDialog = new TFindFormDialog(this);
    findDialog->Caption = QStringLiteral("会员礼品赠送资料");
    findDialog->AllRowsSql = QString::fromLatin1(kGiftAllRows);
    // The picker runs on the typed text. A nonzero result from PickGiftName means no pick, so the
    // dialog gets nothing; otherwise the chosen name is both shown and searched.
    findDialog->PopupWindow = [](const TFieldsData&, const QString& text) -> std::optional<TFindPick> {
        QString value = text, marker;
        if (PickGiftName(value, marker) != 0) return std::nullopt;
        return TFindPick{value, value};
    };

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(grid, 1);
    layout->addWidget(fields);
    watch_ = std::make_unique<Watch>(this);
    Query.addObserver(watch_.get());
    resize(900, 560);
}

// Detaches the observer before watch_ is destroyed with the form.
TClientGiftForm::~TClientGiftForm() { Query.removeObserver(watch_.get()); }

void TClientGiftForm::firstShow() {
    TKVDForm::firstShow();
    findDialog->setFields(Query.FieldsData);
    // A closed search still opens the query on the empty-list statement, so the grid has its
    // columns and the caption has a data set to read.
    if (!runFind()) ReopenQuery(Query, GiftEmptyListSql());
    showCaption();
}

bool TClientGiftForm::runFind() {
    if (!findDialog->execute()) return false;
    const int choice = ChooseOption4(QStringLiteral("排序选择窗口"), QStringLiteral("按赠送编号排序"),
                                     QStringLiteral("按赠送日期排序"), QStringLiteral("按会员卡号排序"),
                                     QStringLiteral("按礼品名称排序"), ChoiceButtons::OkAndClose, this);
    // An unknown choice, such as a closed window, keeps the previous sort. Choice 3, for example,
    // gives " ORDER BY CLIENT_ID,GIFT_DATE,GIFT_ORDER_ID".
    if (const QString tail = GiftOrderTail(choice); !tail.isEmpty()) orderTail = tail;
    // The conditions are joined with no separator and wrapped in a single pair of parentheses
    // before the sort tail is added.
    const QString sql = findDialog->allRows()
                            ? QString::fromLatin1(kGiftAllRows) + orderTail
                            : QString::fromLatin1(kGiftFindHead) + QLatin1Char('(') +
                                  findDialog->conditions().join(QString()) + QLatin1Char(')') + orderTail;
    ReopenQueryCounted(Query, sql);
    return true;
}

void TClientGiftForm::findClick() {
    if (!Query.active()) AbortAction();
    runFind();
}

void TClientGiftForm::showCaption() { button_check->setText(GiftButtonCaption(Query) + QStringLiteral("F4")); }

void TClientGiftForm::addClick() {
    // The date and user are reloaded first, so the audit values stamped next are the current ones
    // and not those from when the window opened.
    LoadToday();
    StampGiftAudit(Query, autoNumber_);
    TKVDForm::addClick();
    fields->firstField()->setFocus();
}

void TClientGiftForm::editClick() {
    LoadToday();
    StampGiftAudit(Query, autoNumber_);
    TKVDForm::editClick();
    // Focus moves only when the base edit actually put the query into edit mode.
    if (Query.editing()) fields->firstField()->setFocus();
}

void TClientGiftForm::checkClick() {
    // Ignored with no record or while a change is unposted, so verification never runs on unsaved
    // values.
    if (!Query.active() || Query.isEmpty() || Query.editing()) return;
    LoadToday();
    Query.setWorkingDate(AppToday, AppUserName);
    ToggleGiftVerification(Query, money);
    // Refreshes the caption at once, since the toggle may or may not have changed the status.
    showCaption();
}

void TClientGiftForm::printClick() {
    // Nothing is printed while the query is closed.
    if (!Query.active()) return;
    PrintGiftList(Query, this);
}

}  // namespace kv
