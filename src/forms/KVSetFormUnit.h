#pragma once
// The form-setting component: the screen width a window lays itself out for, and no
// input method switched on by focusing a field.

#include <QColor>
#include <QString>

class QWidget;

namespace kv {

struct TKVSetForm {
    int ScreenWidth = 0;
    QString DataBaseName;
    QColor EditColor;
    QColor ColorOnFocus;
    void apply(QWidget* window) const;
};

}  // namespace kv
