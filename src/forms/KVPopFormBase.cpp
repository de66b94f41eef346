/*
 * Sets up the shared pop-up. A TKVChild filters the keys and then hands them to popKeyDown, where
 * the keys bound to buttons are tried. The grid sits in bodyLayout_ above a panel of buttons. Each
 * button's handler runs through RunGuarded. Closing goes through done, which refuses while the row
 * is being edited.
 */
#include "forms/KVPopFormBase.h"

#include "controls/CommandGuard.h"
#include "controls/KVNDBGridUnit.h"
#include "data/MessageService.h"
#include "forms/FormLook.h"
#include "forms/FormSetup.h"
#include "forms/KVChildUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TKVPopFormBase::TKVPopFormBase(QWidget* parent) : QDialog(parent) {
    setModal(true);
    // TKVChild throws if the dialog already has one, so this is the dialog's only one.
    KVChild = new TKVChild(this);
    SetupChild(*KVChild);
    KVChild->OnKeyDown = [this](QKeyEvent* key) { return popKeyDown(key); };

    Query.name = QStringLiteral("Query");
    DS = new TKVDataSource(&Query, this);
    DBGrid = new TKVNDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSet(&Query);
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    buttons_ = new QHBoxLayout(ButtonPanel);
    buttons_->setContentsMargins(4, 4, 4, 4);
    buttons_->addStretch();
    bodyLayout_ = new QVBoxLayout;
    // The grid takes all the spare height; fields added later get only what they need.
    bodyLayout_->addWidget(DBGrid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bodyLayout_, 1);
    layout->addWidget(ButtonPanel);
    resize(560, 380);
}

TKVPopFormBase::~TKVPopFormBase() = default;

QPushButton* TKVPopFormBase::addButton(const QString& caption, int key, const std::function<void()>& handler) {
    auto* b = new QPushButton(caption, ButtonPanel);
    // Enter moves between the fields; it never presses a default button behind them.
    b->setAutoDefault(false);
    // The handler is copied into the lambda, so the caller's function can go out of scope.
    connect(b, &QPushButton::clicked, this, [this, handler] { RunGuarded(this, handler); });
    // The last item is the stretch, so each button goes just before it. The first button goes in
    // at index 0, the second at index 1, so the buttons line up on the left in the order they were
    // added.
    buttons_->insertWidget(buttons_->count() - 1, b);
    // A key of 0 binds nothing; the button is then reached only by clicking it.
    if (key) keys_.bind(key, b);
    return b;
}

bool TKVPopFormBase::popKeyDown(QKeyEvent* key) {
    if (keys_.press(key)) return true;
    return key->key() == Qt::Key_Escape;  // without a close button Esc closes nothing
}

void TKVPopFormBase::prepare(const TFormRights& rights) {
    // Both calls read hooks_, so a derived window must fill it before calling prepare.
    PrepareFormQuery(Query, hooks_, this);
    PrepareFormDataSource(*DS, rights, hooks_);
}

void TKVPopFormBase::applyLook() { KVChild->applyLook(); }

void TKVPopFormBase::chooseCurrent() {
    // The list counts as empty when the query is closed or has no rows.
    if (!Query.active() || Query.isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须选择一个记录"));
        return;
    }
    // accept goes through done below, so a row being edited still keeps the window open.
    accept();
}

void TKVPopFormBase::done(int result) {
    // Checked in done, so accept and reject both pass through it.
    if (Query.editing()) {
        ShowWarningOn(this, QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
        return;
    }
    QDialog::done(result);
}

}  // namespace kv
