#pragma once
// The pop-up that shows a list for reference; "确定[F3]" shows only when the caller
// wants an answer and closes with OK without checks.

#include "forms/KVPopFormBase.h"

namespace kv {

class TKVAppPopShowForm : public TKVPopFormBase {
    Q_OBJECT
public:
    explicit TKVAppPopShowForm(QWidget* parent = nullptr);

    QPushButton* button_ok;     // "确定[F3]", hidden until the caller shows it
    QPushButton* button_close;  // "关闭[F12]"

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace kv
