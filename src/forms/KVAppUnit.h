#pragma once
// A business window with the standard command bar: add, edit, delete, save, cancel,
// find, navigation, confirm, print and close, each on its function key.

#include "forms/CommandBar.h"
#include "forms/KVBaseFormUnit.h"

class QToolButton;
class QVBoxLayout;

namespace kv {

class TKVAppForm : public TKVBaseForm {
    Q_OBJECT
public:
    explicit TKVAppForm(QWidget* owner = nullptr);

    CommandBar* ToolBar1;
    QToolButton* button_add;
    QToolButton* button_edit;
    QToolButton* button_delete;
    QToolButton* button_save;
    QToolButton* button_cancel;
    QToolButton* button_find;
    QToolButton* button_First;
    QToolButton* button_Prior;
    QToolButton* button_next;
    QToolButton* button_Last;
    QToolButton* Button_Other;
    QToolButton* button_check;
    QToolButton* button_print;
    QToolButton* button_close;

    // The area below the command bar where a window lays out its grids and fields.
    QWidget* body() const { return body_; }
    bool confirmFlag = false;

protected:
    // The commands; a derived window overrides the ones it gives a meaning.
    virtual void addClick() {}
    virtual void editClick() {}
    virtual void deleteClick() {}
    virtual void saveClick();    // clears the confirm flag, focus to the command bar
    virtual void cancelClick() {}
    virtual void findClick() {}
    virtual void firstClick() {}
    virtual void priorClick() {}
    virtual void nextClick() {}
    virtual void lastClick() {}
    virtual void otherClick() {}
    virtual void checkClick() { confirmFlag = true; }
    virtual void printClick() {}
    virtual void closeClick() { close(); }

    void firstShow() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    QWidget* body_;
};

}  // namespace kv
