/*
 * The till's gift pop-up. The constructor forces the add right on, binds the query to this visit's
 * statement, makes OK run verify through RunGuarded and tints rows with the new-gift status. A
 * Watch observer refreshes the OK caption on every scroll, data change or record change, and the
 * destructor unregisters it. Add and edit reload today and stamp the audit values with the
 * ticket's member before the base class starts the row.
 */
#include "members/SelectClientGiftFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "controls/CommandGuard.h"
#include "data/UserRights.h"
#include "members/GiftFields.h"
#include "members/GiftLogic.h"
#include "members/MemberWindows.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
const QColor kNewGiftRow(207, 249, 193);
}

// Forwards the query's notifications to showCaption, so the OK caption follows whichever gift is
// current.
class TSelectClientGiftForm::Watch : public DataSetObserver {
public:
    explicit Watch(TSelectClientGiftForm* form) : form_(form) {}

private:
    void scrolled(TDataSet&) override { form_->showCaption(); }
    void dataSetChanged(TDataSet&) override { form_->showCaption(); }
    void recordChanged(TDataSet&, int) override { form_->showCaption(); }
    TSelectClientGiftForm* form_;
};

TSelectClientGiftForm::TSelectClientGiftForm(const QString& ticketMemberId, const Rounding& moneyRounding, QWidget* parent)
    : TKVAppPopForm(parent), TicketMemberId(ticketMemberId), money(moneyRounding) {
    setObjectName(QStringLiteral("SelectClientGiftForm"));
    setWindowTitle(QStringLiteral("礼品赠送窗口"));
    // The user's rights on the gift window, with adding always allowed at the till.
    FormRights = LoadRights(QStringLiteral("会员管理"), QStringLiteral("会员礼品赠送管理"), AppUserId);
    // The loaded rights are kept for everything else; only adding is overridden.
    FormRights.value[riAdd] = true;
    autoNumber_ = GiftAutoNumbered();
    DescribeGiftQuery(Query, autoNumber_);
    Query.setSql(QString::fromLatin1(kGiftVisitSql));
    button_find->hide();
    button_print->hide();
    // The OK button verifies instead of closing; a double click on the list presses it.
    disconnect(button_ok, &QPushButton::clicked, nullptr, nullptr);
    connect(button_ok, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { verify(); }); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, button_ok, &QPushButton::click);
    DBGrid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        // Selected rows keep the selection colours.
        if (o.state & QStyle::State_Selected) return;
        const TField* status = Query.findField(QStringLiteral("STATUS"));
        // The status is looked up for each painted cell; without a STATUS field, or for any other
        // status, the row keeps its default look.
        if (!status || Query.valueAt(o.index.row(), status->index()).toString() != QString::fromUtf8(kGiftNew)) return;
        o.backgroundBrush = kNewGiftRow;
        o.palette.setColor(QPalette::Text, Qt::black);
    };
    fields = new GiftFields(DS, Query, autoNumber_, this);
    bodyLayout()->addWidget(fields);
    watch_ = std::make_unique<Watch>(this);
    Query.addObserver(watch_.get());
    Query.open();
    // Set once explicitly after opening.
    showCaption();
    resize(860, 480);
}

// Removing the observer here keeps the query from holding a pointer to the Watch once watch_ is
// released.
TSelectClientGiftForm::~TSelectClientGiftForm() { Query.removeObserver(watch_.get()); }

void TSelectClientGiftForm::showCaption() {
    button_ok->setText(GiftButtonCaption(Query) + QStringLiteral("[F3]"));
}

// LoadToday comes first so the stamp carries the current date; the stamp must precede the base
// class's add, which starts the row.
void TSelectClientGiftForm::addClick() {
    LoadToday();
    StampGiftAudit(Query, autoNumber_, TicketMemberId);
    TKVAppPopForm::addClick();
    fields->firstField()->setFocus();
}

void TSelectClientGiftForm::editClick() {
    LoadToday();
    StampGiftAudit(Query, autoNumber_, TicketMemberId);
    TKVAppPopForm::editClick();
    fields->firstField()->setFocus();
}

void TSelectClientGiftForm::verify() {
    // Nothing to toggle without a current saved row, so verify returns while closed, empty or in
    // an edit.
    if (!Query.active() || Query.isEmpty() || Query.editing()) return;
    LoadToday();
    // The working date and user are set before the toggle.
    Query.setWorkingDate(AppToday, AppUserName);
    ToggleGiftVerification(Query, money);
    showCaption();
}

void RunClientGiftPopup(const QString& ticketMemberId, const Rounding& money, QWidget* parent) {
    TSelectClientGiftForm form(ticketMemberId, money, parent);
    RunModal(form);
}

}  // namespace kv
