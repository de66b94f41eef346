#pragma once
// The pop-up that lets the user search a list and take a row: navigation, find and
// "确定[F3]" (also Enter while no row is edited).

#include "controls/FindFormDialog.h"
#include "forms/KVPopFormBase.h"

#include <optional>

namespace kv {

class TKVAppPopEditForm : public TKVPopFormBase {
    Q_OBJECT
public:
    explicit TKVAppPopEditForm(QWidget* parent = nullptr);

    QPushButton* button_First;  // "首条"
    QPushButton* button_Prior;  // "前条"
    QPushButton* button_next;   // "下条"
    QPushButton* button_Last;   // "末条"
    QPushButton* button_find;   // "查找[F10]"
    QPushButton* button_ok;     // "确定[F3]"
    QPushButton* button_close;  // "关闭[F12]"

    // The list's statement around the find conditions: head + "(" + conditions + ")" + tail.
    QString ListSqlHead;
    QString ListSqlTail;
    // The find dialog over the list's field descriptions (given at the first show).
    TFindFormDialog* FindFormDialog;
    // The statement to reopen the list with, nothing when the find was closed; the
    // find dialog by default.
    std::function<std::optional<QString>(const QString& head, const QString& tail)> FindRows;

protected:
    virtual void findClick();
    bool popKeyDown(QKeyEvent* key) override;
    void showEvent(QShowEvent* e) override;

private:
    bool shown_ = false;
};

}  // namespace kv
