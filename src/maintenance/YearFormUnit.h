#pragma once
#include "controls/KVDialog.h"

class QPushButton;

namespace kv {

class TKVEdit;

// "删除年份输入窗口": the year up to which old data are deleted.
class TYearForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TYearForm(QWidget* parent = nullptr);
    QString year() const;
    TKVEdit* yearBox() const { return year_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirm();
    TKVEdit* year_;
    QPushButton* ok_;
    QPushButton* close_;
};

}  // namespace kv
