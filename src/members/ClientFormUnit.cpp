/*
 * The member card form: a grid over Query, a field panel for the current row, and a card number
 * box above them. A Watch observer keeps the box showing the current row's CLIENT_ID while
 * browsing and recolours it when editing starts or stops. While browsing, Enter in the box reopens
 * Query for that card. While adding or editing, the box holds the new number, which saveClick
 * writes into CLIENT_ID. On first show the find dialog builds the list, or an empty list is opened
 * when nothing is found. The status command goes through ChooseCardStatus and ChangeCardStatus.
 */
#include "members/ClientFormUnit.h"

#include "controls/CalendarFormUnit.h"
#include "controls/DatePickers.h"
#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/ReopenCounted.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "forms/FieldPanel.h"
#include "members/ClientStatusFormUnit.h"
#include "members/MemberFieldPickers.h"
#include "members/MemberLogic.h"
#include "members/MemberPrint.h"
#include "members/SetClientFormUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Backgrounds for rows of new and of voided cards, and the card box colour while browsing.
const QColor kNewCardRow(202, 255, 216);
const QColor kVoidCardRow(255, 217, 217);
const QColor kBrowseCard(255, 0, 255);

// The reject date of a card being voided, from the calendar.
std::optional<QString> AskRejectDateByCalendar(QWidget* parent) {
    // Starts at AppToday and returns nothing when cancelled or when no valid date was chosen.
    TCalendarForm form(parent);
    form.setWindowTitle(QStringLiteral("报废日期"));
    form.setDate(DateFromText(AppToday));
    if (RunModal(form) != QDialog::Accepted || !form.date().isValid()) return std::nullopt;
    return form.date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// The card box follows the current row; the box's colours follow the state.
class TClientForm::Watch : public DataSetObserver {
public:
    explicit Watch(TClientForm* form) : form_(form) {}

private:
    // Moving or reloading the data set refreshes the card box; a state change recolours it.
    void scrolled(TDataSet&) override { form_->showCard(); }
    void dataSetChanged(TDataSet&) override { form_->showCard(); }
    void stateChanged(TDataSet&) override { form_->stateChanged(); }
    TClientForm* form_;
};

TClientForm::TClientForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("ClientForm"));
    setWindowTitle(QStringLiteral("会员卡资料管理窗口"));
    RightGroupName = QStringLiteral("会员管理");
    RightProgramName = QStringLiteral("会员资料管理");
    DescribeClientQuery(Query);
    button_check->setText(QStringLiteral("审核F4"));
    button_check->show();
    Button_Other->setText(QStringLiteral("设置F3"));
    Button_Other->show();

    cardLabel = new QLabel(QStringLiteral("会员卡号"), body());
    cardBox = new TKVEdit(body());
    // The card number is limited to 13 bytes.
    cardBox->setMaxBytes(13);
    cardBox->setObjectName(QStringLiteral("cardBox"));
    // Text is replaced only when cleaning changed it, so clean text sets off no further change.
    connect(cardBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString clean = CleanCardNumber(text);
        if (clean != text) cardBox->setText(clean);
    });
    cardBox->OnSelect = [this](bool& handled) { cardEntered(handled); };

    grid = new TKVNDBGrid(body());
    grid->LayoutFormName = QStringLiteral("ClientForm");
    grid->LayoutTable = QStringLiteral("SYS_CLIENT_TABLE");
    grid->setDataSet(&Query);
    // Selected cells keep their selection colours. Each cell's STATUS is read from its own row,
    // not the current one, and only new or voided cards change colour, with black text.
    grid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        const TField* status = Query.findField(QStringLiteral("STATUS"));
        if (!status) return;
        const QString s = Query.valueAt(o.index.row(), status->index()).toString();
        if (s == QString::fromUtf8(kCardNew)) o.backgroundBrush = kNewCardRow;
        else if (s == QString::fromUtf8(kCardVoid)) o.backgroundBrush = kVoidCardRow;
        else return;
        o.palette.setColor(QPalette::Text, Qt::black);
    };

    auto* fields = new FieldPanel(DS, body(), 3);
    statusEdit = fields->edit(QStringLiteral("状态"), QStringLiteral("STATUS"));
    SetTag(statusEdit, 3);  // changed by the status command only
    dateEdit = fields->buttonEdit(QStringLiteral("办卡日期"), QStringLiteral("CLIENT_DATE"), {});
    nameEdit = fields->edit(QStringLiteral("会员名称"), QStringLiteral("CLIENT_NAME"));
    sexBox = fields->combo(QStringLiteral("性别"), QStringLiteral("CLIENT_SEX"), {QStringLiteral("男"), QStringLiteral("女")});
    birthdayEdit = fields->buttonEdit(QStringLiteral("出生日期"), QStringLiteral("CLIENT_BIRTHDAY"), {});
    cardTypeEdit = fields->buttonEdit(QStringLiteral("证件类别"), QStringLiteral("CLIENT_CARD_TYPE"), {});
    cardIdEdit = fields->edit(QStringLiteral("证件编号"), QStringLiteral("CLIENT_CARD_ID"));
    phoneEdit = fields->edit(QStringLiteral("联系电话"), QStringLiteral("CLIENT_PHONE"), TEditTypes::etPhone);
    rejectDateEdit = fields->buttonEdit(QStringLiteral("作废日期"), QStringLiteral("REJECT_DATE"), {});
    usedEdit = fields->edit(QStringLiteral("消费累计"), QStringLiteral("SUM_USE_MONEY"), TEditTypes::etInteger);
    integralEdit = fields->edit(QStringLiteral("积分累计"), QStringLiteral("SUM_INTEGRAL"), TEditTypes::etInteger);
    guerdonEdit = fields->edit(QStringLiteral("赠送累计"), QStringLiteral("SUM_GUERDON_MONEY"), TEditTypes::etInteger);
    // The three running totals accept at most 5 characters.
    for (TKVDBEdit* e : {usedEdit, integralEdit, guerdonEdit}) e->setMaxLength(5);
    addressEdit = fields->edit(QStringLiteral("会员地址"), QStringLiteral("CLIENT_ADD"));
    fields->newRow();
    noteEdit = fields->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    // Enter on a date already there moves on, as in every field; an empty one gets the calendar.
    AttachDatePicker(dateEdit, Query, nameEdit, DateEnter::WhenEmpty);
    AttachDatePicker(birthdayEdit, Query, cardTypeEdit, DateEnter::WhenEmpty);
    AttachDatePicker(rejectDateEdit, Query, usedEdit, DateEnter::WhenEmpty);
    // After a card type is picked, focus moves on to the ID number.
    AttachCodePicker(cardTypeEdit, Query, QStringLiteral("CLIENT_CARD_TYPE"), cardIdEdit);
    setTabOrder(cardBox, dateEdit);

    findDialog = new TFindFormDialog(this);
    findDialog->Caption = QStringLiteral("会员卡资料");
    findDialog->AllRowsSql = ClientAllRowsSql();
    // The BIRTHDAY field gets the birthday condition picker and every other field the card type
    // picker. A nonzero PickCardType result means nothing was picked.
    findDialog->PopupWindow = [](const TFieldsData& field, const QString& text) -> std::optional<TFindPick> {
        if (field.FieldName == QStringLiteral("BIRTHDAY")) {
            const auto picked = PickBirthdayCondition(QStringLiteral("CLIENT_BIRTHDAY"));
            if (!picked) return std::nullopt;
            return TFindPick{picked->date, picked->condition};
        }
        QString value = text, marker;
        if (PickCardType(value, marker) != 0) return std::nullopt;
        return TFindPick{value, value};
    };

    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(cardLabel);
    cardRow->addWidget(cardBox);
    cardRow->addStretch(1);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(cardRow);
    layout->addWidget(grid, 1);
    layout->addWidget(fields);

    // Registered only after all widgets exist, because both callbacks touch cardBox; the first
    // stateChanged() call sets the initial colours.
    watch_ = std::make_unique<Watch>(this);
    Query.addObserver(watch_.get());
    stateChanged();
    resize(900, 600);
}

// Removing the observer keeps Query from calling into a destroyed form.
TClientForm::~TClientForm() { Query.removeObserver(watch_.get()); }

void TClientForm::firstShow() {
    TKVDForm::firstShow();
    findDialog->setFields(Query.FieldsData);
    // When no statement came from the find, an empty list is opened.
    if (!runFind()) ReopenQuery(Query, ClientEmptyListSql());
    cardBox->setFocus();
}

bool TClientForm::runFind() {
    // No statement means the find was not run, and false is returned.
    const auto sql = FindStatement(*findDialog, QString::fromLatin1(kClientFindHead), QString::fromLatin1(kClientOrder));
    if (!sql) return false;
    showCard();
    ReopenQueryCounted(Query, *sql);
    return true;
}

void TClientForm::findClick() {
    if (!Query.active()) AbortAction();
    runFind();
}

void TClientForm::showCard() {
    // While editing, the box holds what the user types for the card and is left alone.
    if (Query.editing()) return;
    const TField* id = Query.active() ? Query.findField(QStringLiteral("CLIENT_ID")) : nullptr;
    // The box is empty when no query is open, no CLIENT_ID field exists, or no rows were found.
    cardBox->setText(id && !Query.isEmpty() ? id->asString() : QString());
}

void TClientForm::cardEntered(bool& handled) {
    if (Query.editing()) return;  // adding or editing: Enter moves on
    // Marked handled only while browsing, so Enter never moves on from there.
    handled = true;
    const QString typed = cardBox->text();
    // Blank text or a closed query swallows the Enter and does nothing.
    if (typed.trimmed().isEmpty() || !Query.active()) return;
    ReopenQuery(Query, ClientByCardSql(typed));
    // When no card matched, the typed number is put back so it can be corrected.
    if (Query.isEmpty()) cardBox->setText(typed);
    cardBox->setFocus();
}

void TClientForm::stateChanged() {
    const bool browsing = !Query.editing();
    QPalette p = cardBox->palette();
    // Magenta while browsing, black while adding or editing; the label takes the same colours.
    p.setColor(QPalette::Text, browsing ? kBrowseCard : QColor(Qt::black));
    p.setColor(QPalette::WindowText, browsing ? kBrowseCard : QColor(Qt::black));
    cardBox->setPalette(p);
    cardLabel->setPalette(p);
}

void TClientForm::addClick() {
    LoadToday();
    StampClientAudit(Query);
    TKVDForm::addClick();
    // The box is emptied for the new card number, which saveClick copies into CLIENT_ID.
    cardBox->clear();
    cardBox->setFocus();
}

void TClientForm::editClick() {
    LoadToday();
    StampClientAudit(Query);
    TKVDForm::editClick();
    if (Query.editing()) cardBox->setFocus();
}

void TClientForm::saveClick() {
    // The card box is copied into CLIENT_ID only while adding or editing, before the base save
    // runs.
    if (Query.editing()) Query.fieldByName(QStringLiteral("CLIENT_ID")).setValue(cardBox->text());
    TKVDForm::saveClick();
    showCard();
}

void TClientForm::cancelClick() {
    TKVDForm::cancelClick();
    showCard();
}

void TClientForm::checkClick() {
    // Needs an open, non-empty query that is not being edited.
    if (!Query.active() || Query.isEmpty() || Query.editing()) return;
    const std::optional<QString> status = ChooseCardStatus(this);
    if (!status) return;
    LoadToday();
    // Today and the user are set before the change; ChangeCardStatus asks for a reject date
    // through the calendar only by way of the passed function.
    Query.setWorkingDate(AppToday, AppUserName);
    ChangeCardStatus(Query, *status, [this] { return AskRejectDateByCalendar(this); });
    showCard();
}

void TClientForm::otherClick() {
    TSetClientForm form(this);
    RunModal(form);
}

void TClientForm::printClick() {
    // Nothing is printed while no query is open.
    if (!Query.active()) return;
    PrintMemberList(Query, this);
}

}  // namespace kv
