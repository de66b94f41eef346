#pragma once
// The look a window's controls get when the window starts: colours by class and Tag,
// and the language font. Tags: 3 a field used as a label, 10 keeps its font size,
// 100 an always-editable control.

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace kv {

struct FormColors {
    QColor browse;
    QColor label;
    QColor edit;
    QColor focus;
    static FormColors fromApp();  // the shared application colours
};

// "GB": the simplified-Chinese screen font at 9 points; anything else the traditional
// one at 10. Linux has neither 宋体 nor 新細明體, so fontconfig's CJK fonts follow them.
QFont LanguageFont(const QString& language);

// Applies the rules to every control below the window (the window itself excluded).
void ApplyFormLook(QWidget* window, const FormColors& colors, const QString& language);

// Empties the input-method name of every entry control not tagged 100, so focusing a
// field never switches an input method on.
void ClearInputMethods(QWidget* window);

}  // namespace kv
