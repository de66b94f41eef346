#pragma once
// The per-window component the main window's manager talks to: it places and shows the
// window, reports showing, minimising and closing, moves the focus on Enter and the
// arrow keys, paints the controls and loads the user's rights.

#include "data/AppValues.h"
#include "data/UserRights.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace kv {

enum TMoveOption { moEnter = 1, moUpDn = 2 };

class TKVChild : public QObject {
    Q_OBJECT
public:
    // Starts on the window: one per window ("TKVChild控件只能有一个" for a second).
    explicit TKVChild(QWidget* form);
    ~TKVChild() override;

    bool EnterMove = true;
    int Options = moEnter | moUpDn;
    bool EditNoBeep = true;
    bool NotTopShow = false;
    bool MainMenuChange = false;
    QString DataBaseName;
    QColor Color;         // browse colour
    QColor LabelColor;
    QColor EditColor;
    QColor ColorOnFocus;
    QString Language;
    std::optional<SqlType> SqlKind = SqlType::urStandard;

    // -1 while not shown and after closing.
    int windowId() const { return windowId_; }
    void forgetWindowId() { windowId_ = -1; }

    // Places the window over the main window and shows it (mode 90 from the main
    // window's menu). Returns the window id; nothing when showing failed, in which
    // case the window is reported closed at once.
    std::optional<int> show(int mode);

    // The look of the window's controls: colours by class and tag, the language font.
    // Without a SQL type it warns "没有FSqlType" and does nothing.
    void applyLook();

    // Rights of the user on the window's group and program.
    TFormRights loadRights(const QString& group, const QString& program, const QString& userId) const;
    QString readRight(const QString& userId, int groupId, int programId, int index) const;
    bool writeRight(const QString& userId, int groupId, int programId, const QString& value, int index) const;

    // The window's own key handler, run after the component's (true: the key is used).
    std::function<bool(QKeyEvent*)> OnKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool handleKey(QWidget* focused, QKeyEvent* key);
    // enter: the Enter key being handled, null for the arrow key.
    bool selectOrMove(QWidget* focused, QKeyEvent* enter, bool forward);

    QPointer<QWidget> form_;
    int windowId_ = -1;
};

}  // namespace kv
