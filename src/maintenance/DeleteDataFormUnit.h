#pragma once
#include "controls/ButtonKeys.h"
#include "forms/KVBaseFormUnit.h"

#include <QList>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kv {

class TYearForm;

// "数据删除选择窗口": one of six deletions of old data, then the tables are packed.
// Opened only when no other window is open, and holds the others off while open.
class TDeleteDataForm : public TKVBaseForm {
    Q_OBJECT
public:
    explicit TDeleteDataForm(QWidget* owner = nullptr);
    ~TDeleteDataForm() override;
    QGroupBox* optionList() const { return options_; }
    QRadioButton* option(int i) const { return radios_.value(i); }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    // Created on first use and kept: it shows the year typed last.
    TYearForm* yearForm() const { return yearForm_; }

protected:
    void firstShow() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    void confirm();
    int selected() const;
    QGroupBox* options_;
    QList<QRadioButton*> radios_;
    QPushButton* ok_;
    QPushButton* close_;
    ButtonKeys keys_;
    TYearForm* yearForm_ = nullptr;
};

}  // namespace kv
