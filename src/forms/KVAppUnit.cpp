/*
 * Lays out a business window as a command bar above an empty body area, each command calling a
 * virtual handler that a derived window overrides. The navigation and 补充 buttons start hidden. At
 * the first show the rights are loaded from the window's group and program, and the command bar
 * takes focus. Keys the component leaves unused go to the command bar, which matches them against
 * the commands' keys.
 */
#include "forms/KVAppUnit.h"

#include "forms/FormSetup.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TKVAppForm::TKVAppForm(QWidget* owner) : TKVBaseForm(owner) {
    ToolBar1 = new CommandBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    button_add = ToolBar1->addCommand(QStringLiteral("增加F5"), Qt::Key_F5, this, [this] { addClick(); });
    button_edit = ToolBar1->addCommand(QStringLiteral("编辑F6"), Qt::Key_F6, this, [this] { editClick(); });
    button_delete = ToolBar1->addCommand(QStringLiteral("删除F7"), Qt::Key_F7, this, [this] { deleteClick(); });
    button_save = ToolBar1->addCommand(QStringLiteral("保存F8"), Qt::Key_F8, this, [this] { saveClick(); });
    button_cancel = ToolBar1->addCommand(QStringLiteral("取消F9"), Qt::Key_F9, this, [this] { cancelClick(); });
    button_find = ToolBar1->addCommand(QStringLiteral("查找F10"), Qt::Key_F10, this, [this] { findClick(); });
    // Rows move by the list's own keys held with Ctrl, so the buttons say the same keys.
    button_First = ToolBar1->addCommand(QStringLiteral("头一条Ctrl+Home"), kFirstKey, this, [this] { firstClick(); });
    button_Prior = ToolBar1->addCommand(QStringLiteral("前一条Ctrl+↑"), kPriorKey, this, [this] { priorClick(); });
    button_next = ToolBar1->addCommand(QStringLiteral("下一条Ctrl+↓"), kNextKey, this, [this] { nextClick(); });
    button_Last = ToolBar1->addCommand(QStringLiteral("末一条Ctrl+End"), kLastKey, this, [this] { lastClick(); });
    Button_Other = ToolBar1->addCommand(QStringLiteral("补充F3"), Qt::Key_F3, this, [this] { otherClick(); });
    button_check = ToolBar1->addCommand(QStringLiteral("确认F4"), Qt::Key_F4, this, [this] { checkClick(); });
    button_print = ToolBar1->addCommand(QStringLiteral("打印F11"), Qt::Key_F11, this, [this] { printClick(); });
    button_close = ToolBar1->addCommand(QStringLiteral("关闭F12"), Qt::Key_F12, this, [this] { closeClick(); });
    for (QToolButton* hidden : {button_First, button_Prior, button_next, button_Last, Button_Other}) hidden->hide();

    body_ = new QWidget(this);
    // The layout sits on the window itself with no margins or spacing, so the bar and the body
    // fill it, and the body takes all the stretch (factor 1).
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(body_, 1);
}

void TKVAppForm::saveClick() {
    // The base save writes nothing. It only resets the flag set by 确认F4 and takes focus off the
    // fields.
    confirmFlag = false;
    ToolBar1->setFocus();
}

void TKVAppForm::firstShow() {
    TKVBaseForm::firstShow();
    // The user's rights in the window's program; without a program only adding.
    FormRights = LoadWindowRights(*KVChild, RightGroupName, RightProgramName);
    // isVisibleTo judges the bar against this window rather than the screen, so the check holds
    // here, where the window is not yet on screen.
    if (ToolBar1->isVisibleTo(this)) ToolBar1->setFocus();
}

bool TKVAppForm::formKeyDown(QKeyEvent* key) {
    return ToolBar1->pressKey(key);
}

}  // namespace kv
