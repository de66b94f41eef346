/*
 * Holds the main window's preference commands. Each asks the user, applies the change to the
 * running window or to AppImeName, and writes it with WriteSetting; LoadBackground reads the same
 * settings back at start. TImeForm lists what InstalledInputMethods finds, and ChooseInputMethod
 * runs it modally, keeping the choice only on OK.
 */
#include "app/PreferencesFormUnit.h"

#include "app/BackgroundPanel.h"
#include "controls/Colors.h"
#include "controls/FileChooser.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "platform/Settings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kv {

// Looks for fcitx5, fcitx and ibus on PATH in that order, then adds QT_IM_MODULE when it is set
// and not already listed; with none of these the list is empty.
QStringList InstalledInputMethods() {
    QStringList found;
    for (const char* name : {"fcitx5", "fcitx", "ibus"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty()) found << QString::fromLatin1(name);
    const QString current = qEnvironmentVariable("QT_IM_MODULE");
    if (!current.isEmpty() && !found.contains(current)) found << current;
    return found;
}

TImeForm::TImeForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("输入法选择窗口"));
    box_ = new QComboBox(this);
    box_->addItems(InstalledInputMethods());
    // The three blank entries follow the found methods; an AppImeName not in the list selects the
    // last of them, so with two methods found the index is 4.
    for (int i = 0; i < 3; ++i) box_->addItem(QString());
    const int current = box_->findText(AppImeName);
    box_->setCurrentIndex(current >= 0 ? current : box_->count() - 1);
    auto* ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    auto* close = new QPushButton(QStringLiteral("关闭[F4]"), this);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F4, close);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("输入法"), box_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QString TImeForm::chosen() const { return box_->currentText(); }

void ChooseInputMethod(QWidget* owner) {
    TImeForm form(owner);
    if (RunModal(form) != QDialog::Accepted) return;
    // Linux switches input methods per session, not per program: the choice is kept for
    // the fields to pass along.
    AppImeName = form.chosen();
    WriteSetting(QStringLiteral("ZOZuviImes"), AppImeName);
}

void ChangeBackgroundPicture(QWidget* owner, BackgroundPanel* panel, const QString& valueName) {
    const int choice = ChooseOption(QStringLiteral("操作选择窗口"), QStringLiteral("设置新的窗口背景图像"),
                                    QStringLiteral("清除窗口背景图像"), owner);
    // Choice 2 clears the picture, choice 1 picks a file, and any other value changes nothing.
    if (choice == 2) {
        if (!WriteSetting(valueName, QString())) {
            ShowWarning(QStringLiteral("ZIROZAVAVA键打开或建立错误"));
            return;
        }
        panel->clearPicture();
        return;
    }
    if (choice != 1) return;
    const QString file = ChooseOpenFile(QString::fromUtf8(kPictureFilter), {}, owner);
    if (file.isEmpty()) return;
    if (!QFileInfo::exists(file)) {
        ShowWarning(QStringLiteral("图像文件不存在"));
        return;
    }
    // The setting is written before the panel changes, so a failed write leaves the window as it
    // was; the path is stored absolute.
    if (!WriteSetting(valueName, QFileInfo(file).absoluteFilePath())) {
        ShowWarning(QStringLiteral("ZIROZAVAVA键打开或建立错误"));
        return;
    }
    panel->setPicture(file);
    owner->update();
}

void ChangeBackgroundColour(QWidget* owner, BackgroundPanel* panel) {
    const QColor c = QColorDialog::getColor(panel->color(), owner, QStringLiteral("改变主窗口颜色"));
    // QColorDialog returns an invalid colour on cancel, so nothing changes then.
    if (!c.isValid()) return;
    ShowWarning(QStringLiteral("如果有主窗口图像，只有在\"改变主窗口图像\"菜单里清除窗口背景图像，才能看到主窗口颜色"));
    panel->setColor(c);
    WriteSetting(QStringLiteral("ZOZuviColor"), QString::number(BgrFromColor(c)));
}

void LoadBackground(BackgroundPanel* panel, const QString& valueName) {
    const QString file = ReadSetting(valueName);
    // A saved path to a file that no longer exists is ignored.
    if (!file.isEmpty() && QFileInfo::exists(file)) panel->setPicture(file);
    const QString colour = ReadSetting(QStringLiteral("ZOZuviColor"));
    // The colour is stored as decimal text. An empty setting uses 0xC08000, and text that toUInt
    // cannot read gives 0; both go through ColorFromBgr.
    panel->setColor(ColorFromBgr(colour.isEmpty() ? 0xC08000u : colour.toUInt()));
}

}  // namespace kv
