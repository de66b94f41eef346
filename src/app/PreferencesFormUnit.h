#pragma once
// The main window's preferences: the input method, the background picture and colour,
// kept in the per-machine settings.

#include "controls/KVDialog.h"

class QComboBox;
class QPushButton;

namespace kv {

class BackgroundPanel;

// "输入法选择窗口": the input methods of this machine plus three empty entries.
class TImeForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TImeForm(QWidget* parent = nullptr);
    QComboBox* box() const { return box_; }
    QString chosen() const;

private:
    QComboBox* box_;
};

// The input-method frameworks this desktop offers (fcitx, ibus ...), as far as they can
// be seen from here.
QStringList InstalledInputMethods();

// "设置输入法": on OK the choice becomes AppImeName and the setting "ZOZuviImes".
void ChooseInputMethod(QWidget* owner);
// "设置窗口图像": set a new picture or clear it (setting named by valueName).
void ChangeBackgroundPicture(QWidget* owner, BackgroundPanel* panel, const QString& valueName);
// "改变主窗口颜色": the colour, kept as a decimal $BBGGRR in "ZOZuviColor".
void ChangeBackgroundColour(QWidget* owner, BackgroundPanel* panel);
// The saved picture and colour at start.
void LoadBackground(BackgroundPanel* panel, const QString& valueName);

// The filter of the picture chooser. The original's "*,Jpeg" hid .jpeg files.
inline constexpr const char* kPictureFilter = "BMP,JPG,JPEG|*.Bmp;*.jpg;*.Jpeg";

}  // namespace kv
