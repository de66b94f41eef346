/*
 * Builds a reference pop-up with only 确定 (accept, hidden until a caller shows it) and 关闭 (reject);
 * each show the program asks for applies the look and full rights.
 */
#include "forms/KVAppPopShowFormUnit.h"

#include <QPushButton>
#include <QShowEvent>

namespace kv {

TKVAppPopShowForm::TKVAppPopShowForm(QWidget* parent) : TKVPopFormBase(parent) {
    button_ok = addButton(QStringLiteral("确定[F3]"), Qt::Key_F3, [this] { accept(); });
    button_close = addButton(QStringLiteral("关闭[F12]"), Qt::Key_F12, [this] { reject(); });
    button_ok->hide();
}

void TKVAppPopShowForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    applyLook();
    prepare(TFormRights::all());
}

}  // namespace kv
