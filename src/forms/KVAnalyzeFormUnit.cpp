/*
 * The base of the statistics windows: a command bar, a heading and a grid over one query. After
 * the first show it loads rights and prepares the query and data source. If a subclass has set
 * SelectForm, it then opens the selection window and runs statistic on OK. runStatistic reopens
 * the query with new SQL, and the row buttons move through NavigationSet.
 */
#include "forms/KVAnalyzeFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "forms/AnalyzeSelectFormUnit.h"
#include "forms/FormSetup.h"
#include "forms/ListNavigation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

// NavigationSet starts as Query, the set the row buttons move through.
TKVAnalyzeForm::TKVAnalyzeForm(QWidget* owner) : TKVBaseForm(owner), NavigationSet(&Query) {
    ToolBar1 = new CommandBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Captions are UTF-8 literals; every handler runs with this window as context through the
    // bar's guarded call.
    const auto command = [this](const char* caption, int key, const std::function<void()>& handler) {
        return ToolBar1->addCommand(QString::fromUtf8(caption), key, this, handler);
    };
    Button_New = command("新", 0, [this] { newClick(); });
    button_analyze = command("统计F5", Qt::Key_F5, [this] { analyzeClick(); });
    button_find = command("查找F10", Qt::Key_F10, [this] { findClick(); });
    button_First = command("头一条Ctrl+Home", kFirstKey, [this] { MoveInList(*NavigationSet, ListMove::First); });
    button_Prior = command("前一条Ctrl+↑", kPriorKey, [this] { MoveInList(*NavigationSet, ListMove::Prior); });
    button_next = command("下一条Ctrl+↓", kNextKey, [this] { MoveInList(*NavigationSet, ListMove::Next); });
    button_Last = command("末一条Ctrl+End", kLastKey, [this] { MoveInList(*NavigationSet, ListMove::Last); });
    button_print = command("打印F11", Qt::Key_F11, [this] { printClick(); });
    button_close = command("关闭F12", Qt::Key_F12, [this] { closeClick(); });
    // Added after Close, but the bar places it before Close, so Close stays last.
    button_Other = command("其他", 0, [this] { otherClick(); });
    // New, Other and the trailing panel are created hidden for subclasses to show.
    Button_New->hide();
    button_Other->hide();
    Panel1000 = new QWidget(ToolBar1);
    Panel1000->setObjectName(QStringLiteral("Panel1000"));
    ToolBar1->addTrailingWidget(Panel1000);
    Panel1000->hide();

    Query.name = QStringLiteral("Query");
    Query.cachedUpdates = false;
    // A statistic over a year of lines takes a while: the window keeps painting, Esc stops it.
    Query.readAside = true;
    DS = new TKVDataSource(&Query, this);
    // Only these buttons are given to the data source by role; New, Statistic and Other are not.
    const std::pair<ButtonRole, QToolButton*> buttons[] = {
        {ButtonRole::Find, button_find},   {ButtonRole::First, button_First}, {ButtonRole::Prior, button_Prior},
        {ButtonRole::Next, button_next},   {ButtonRole::Last, button_Last},   {ButtonRole::Print, button_print},
        {ButtonRole::Close, button_close}};
    for (const auto& [role, button] : buttons) DS->setButton(role, button);

    body_ = new QWidget(this);
    LabelHeading = new QLabel(body_);
    LabelHeading->setObjectName(QStringLiteral("LabelHeading"));
    DBGrid1 = new TKVNDBGrid(body_);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&Query);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->addWidget(LabelHeading);
    bodyLayout_->addWidget(DBGrid1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(body_, 1);
    addDataSet(&Query);
}

void TKVAnalyzeForm::firstShow() {
    TKVBaseForm::firstShow();
    // Rights come first, because the enabling below reads them.
    FormRights = LoadWindowRights(*KVChild, RightGroupName, RightProgramName);
    prepareQuery(Query);
    prepareDataSource(*DS);
    button_print->setEnabled(FormRights.print());
    // At first, Statistic needs the add right.
    button_analyze->setEnabled(FormRights.add());
    // Focus goes to the bar only if the bar is visible within this window.
    if (ToolBar1->isVisibleTo(this)) ToolBar1->setFocus();
    // The selection window comes up over the window once it shows.
    if (SelectForm) QMetaObject::invokeMethod(this, [this] { run([this] { firstStatistic(); }); }, Qt::QueuedConnection);
}

void TKVAnalyzeForm::firstStatistic() {
    const bool ok = SelectForm->execute();
    // From now on the statistic can be asked again, whatever the add right says.
    button_analyze->setEnabled(true);
    // Cancel leaves the current list as it was.
    if (ok) statistic();
}

void TKVAnalyzeForm::analyzeClick() {
    // Without a selection window the button does nothing.
    if (!SelectForm) return;
    if (SelectForm->execute()) statistic();
}

void TKVAnalyzeForm::runStatistic(const QString& sql, const QString& heading) {
    // Closed before the heading changes, so the old rows never show under the new heading.
    Query.close();
    LabelHeading->setText(heading);
    try {
        // Only an Abort clears the heading; other errors leave it set and pass on.
        ReopenQuery(Query, sql);
    } catch (const Abort&) {
        // Stopped by the user: no heading over an empty list.
        LabelHeading->clear();
        throw;
    }
}

// Key presses go to the bar; the result is true when a button is bound to the key, Escape
// excluded.
bool TKVAnalyzeForm::formKeyDown(QKeyEvent* key) { return ToolBar1->pressKey(key); }

}  // namespace kv
