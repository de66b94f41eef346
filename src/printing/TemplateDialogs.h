#pragma once
// The small windows of the template designer: the title window and the custom paper
// size window.

#include "controls/KVDialog.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace kv {

// "报表模板标题录入编辑选择窗口": one title, required.
class TSavePrintTableForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSavePrintTableForm(const QString& title = {}, QWidget* parent = nullptr);
    QString title() const;
    QLineEdit* titleEdit;
    QPushButton* okButton;
    QPushButton* closeButton;

private:
    void confirm();
};
// The title confirmed, or nothing when the window was closed.
std::optional<QString> AskTemplateTitle(const QString& current, QWidget* parent = nullptr);

// "自定义纸张大小设置窗口": width and height in millimetres, both required.
class TCustomPaperForm : public TKVDialog {
    Q_OBJECT
public:
    TCustomPaperForm(double widthMm, double heightMm, QWidget* parent = nullptr);
    double widthMm() const;
    double heightMm() const;
    QLineEdit* widthEdit;
    QLineEdit* heightEdit;
    QPushButton* okButton;
    QPushButton* closeButton;

private:
    void confirm();
};

}  // namespace kv
