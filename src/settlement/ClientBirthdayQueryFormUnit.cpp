/*
 * Lists member cards from KV_CLIENT_TABLE whose birthdays fall in a look-ahead window, through two
 * windows. TFindBirthdayForm validates the typed number of days with CheckBirthdayDays, stores a
 * changed value through WriteBirthdayNumber and the shared BirthdayAdvanceDays, and collects the
 * matching cards with FindBirthdayMembers. TClientBirthdayQueryForm runs that finder and relists
 * its query from the cards it found. A condition handed over by SetBirthdayStartCondition is taken
 * once by NewClientBirthdayQueryForm, and a window built with a condition lists it instead of
 * running the finder.
 */
#include "settlement/ClientBirthdayQueryFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "forms/AnalyzeLogic.h"
#include "members/MemberLogic.h"
#include "printing/PrevFormUnit.h"
#include "settlement/MemberQueryLogic.h"
#include "settlement/SalesGrids.h"
#include "settlement/SettlementWindows.h"
#include "forms/PrintGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// AppToday parsed as an ISO date; when it is empty or does not parse, the system date is used.
QDate WorkingDay() {
    const QDate d = QDate::fromString(AppToday, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}

// One condition shared by the setter and the factory below, kept in a function-local static.
QString& StartCondition() {
    static QString condition;
    return condition;
}

// Conditions are appended straight after this head, and ORDER BY straight after the condition,
// with no space added in between.
const QString kListHead = QStringLiteral("SELECT * FROM KV_CLIENT_TABLE WHERE ");

}  // namespace

void SetBirthdayStartCondition(const QString& condition) { StartCondition() = condition; }

// The days field starts at the current BirthdayAdvanceDays and takes at most 4 characters. The
// bar's range 0..1 at value 0 shows idle until a search runs.
TFindBirthdayForm::TFindBirthdayForm(const QDate& today, QWidget* parent) : TKVDialog(parent), today_(today) {
    setObjectName(S("FindBirthdayForm"));
    setWindowTitle(S("查找指定日期内过生日的会员"));
    EditDays = new QLineEdit(QString::number(BirthdayAdvanceDays), this);
    EditDays->setMaxLength(4);
    EditDays->setAlignment(Qt::AlignRight);
    ButtonFind = new QPushButton(S("开始查找[F3]"), this);
    ButtonClose = new QPushButton(S("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ButtonFind);
    bindKey(Qt::Key_F12, ButtonClose);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 1);
    Progress->setValue(0);
    connect(ButtonFind, &QPushButton::clicked, this, [this] { search(); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("查找在"), this));
    row->addWidget(EditDays);
    row->addWidget(new QLabel(S("天内过生日的会员"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonFind);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("今天是：") + ChineseDateText(today), this));
    layout->addLayout(row);
    layout->addWidget(Progress);
    layout->addLayout(buttons);
    EditDays->setFocus();
    EditDays->selectAll();
}

// Enter in the days field runs the search; any other field returns false and is left to the
// caller.
bool TFindBirthdayForm::enterPressed(QWidget* field) {
    if (field != EditDays) return false;
    search();
    return true;
}

// On success the dialog is accepted with Heading, Days and Found filled; find reads those after
// the dialog closes. A failed check warns, refocuses the field and leaves the dialog open.
void TFindBirthdayForm::search() {
    const QString typed = EditDays->text().trimmed();
    const BirthdayDays d = CheckBirthdayDays(typed);
    if (!d.message.isEmpty()) {
        ShowWarning(d.message);
        EditDays->setFocus();
        return;
    }
    Days = d.days;
    Heading = BirthdayHeading(d.days, today_);
    // The value is written only when it changed; an empty field that passed the check is written
    // as "0".
    if (d.days != BirthdayAdvanceDays) {
        WriteBirthdayNumber(typed.isEmpty() ? QStringLiteral("0") : typed);
        BirthdayAdvanceDays = d.days;
    }
    // A range of 0..0 makes the bar indeterminate while FindBirthdayMembers runs; it is then set
    // full.
    Progress->setRange(0, 0);  // busy while the cards are read
    // BirthdayAdvanceDays already equals d.days at this point.
    Found = FindBirthdayMembers(today_, BirthdayAdvanceDays);
    Progress->setRange(0, 1);
    Progress->setValue(1);
    ShowWarning(S("客户生日查找完成，") + QString::number(Found.size()));
    accept();
}

// The analyze button is hidden; the list comes from find. RunFinder and Today are fields so tests
// can swap the modal run and the base date.
TClientBirthdayQueryForm::TClientBirthdayQueryForm(const QString& condition, QWidget* owner)
    : TKVAnalyzeForm(owner), condition_(condition) {
    setObjectName(S("ClientBirthdayQueryForm"));
    setWindowTitle(S("会员生日查询窗口"));
    RightGroupName = S("会员管理");
    RightProgramName = S("会员生日查询");
    button_analyze->hide();
    DescribeClientQuery(Query);
    DBGrid1->LayoutFormName = S("ClientBirthdayQueryForm");
    DBGrid1->LayoutTable = S("SYS_CLIENT_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    // New cards are tinted green and void cards red, text forced black only when a tint was
    // applied; selected rows and any other status keep the grid's default look.
    DBGrid1->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        static const QColor fresh(202, 255, 216), voided(255, 217, 217);
        if (o.state & QStyle::State_Selected) return;
        const TField* status = Query.findField(S("STATUS"));
        // Without a STATUS column in the query, no row is tinted.
        if (!status) return;
        const QString s = Query.valueAt(o.index.row(), status->index()).toString();
        if (s == S(kCardNew)) o.backgroundBrush = fresh;
        else if (s == S(kCardVoid)) o.backgroundBrush = voided;
        else return;
        o.palette.setColor(QPalette::Text, Qt::black);
    };
    LabelHeading->setAlignment(Qt::AlignCenter);
    // The look-ahead days of this machine, as the finder last wrote them.
    BirthdayAdvanceDays = ReadBirthdayNumber(BirthdayAdvanceDays);
    RunFinder = [](TFindBirthdayForm& f) { RunModal(f); };
    Today = WorkingDay;
    resize(900, 560);
}

// With a start condition the list is that condition and the heading is today's date. Without one,
// the list first shows CardListCondition with no cards.
void TClientBirthdayQueryForm::firstShow() {
    TKVAnalyzeForm::firstShow();
    if (!condition_.isEmpty()) {
        Heading = ChineseDateText(Today());
        ReopenQuery(Query, kListHead + condition_ + S("ORDER BY CLIENT_ID"));
        return;
    }
    // The finder is queued rather than called, so it opens over the window once the window is on
    // screen.
    ReopenQuery(Query, kListHead + CardListCondition({}) + S("ORDER BY CLIENT_ID"));
    // The finder comes up over the window once it shows.
    QMetaObject::invokeMethod(this, [this] { run([this] { find(); }); }, Qt::QueuedConnection);
}

// The finder is built with the window's Today(). When RunFinder is empty the dialog never runs,
// its result stays rejected and find returns false.
bool TClientBirthdayQueryForm::find() {
    TFindBirthdayForm finder(Today(), this);
    if (RunFinder) RunFinder(finder);
    if (finder.result() != QDialog::Accepted) return false;
    Heading = finder.Heading;
    // The list is rebuilt from the cards found, and the label shows their count and the days
    // searched.
    ReopenQuery(Query, kListHead + CardListCondition(finder.Found) + S("ORDER BY CLIENT_ID"));
    LabelHeading->setText(BirthdayFoundText(int(finder.Found.size()), finder.Days));
    return true;
}

// Nothing is printed when the list is empty; the title is the finder's heading, so it is empty
// when the finder has not run.
void TClientBirthdayQueryForm::printClick() {
    if (!HasRowsToPrint(Query)) return;
    TReportDefinition r;
    r.title = Heading + S("过生日会员资料");
    r.headerLines = {AppStoreName};
    r.paper = TReportPaper::A4Portrait();
    r.footerText = S("打印日期:") + AppToday;
    r.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                 {S("会员卡号"), S("CLIENT_ID"), 14},
                 {S("会员名称"), S("CLIENT_NAME"), 14},
                 {S("性别"), S("CLIENT_SEX"), 4},
                 {S("出生日期"), S("CLIENT_BIRTHDAY"), 10},
                 {S("联系电话"), S("CLIENT_PHONE"), 14},
                 {S("客户地址"), S("CLIENT_ADD"), 30, Qt::AlignLeft, false, -1, true}};
    PreviewReport(r, Query, {}, this);
}

// The condition is taken once and cleared, so the next window made from the menu runs the finder.
TKVBaseForm* NewClientBirthdayQueryForm(QWidget* owner) {
    const QString condition = StartCondition();
    StartCondition().clear();
    return new TClientBirthdayQueryForm(condition, owner);
}

}  // namespace kv
