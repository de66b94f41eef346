#pragma once
#include "controls/KVDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv {

// "数据修复管理窗口": copies the data aside, checks every table and rebuilds a damaged
// database; administrators only, modal.
class TDataRebuildForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TDataRebuildForm(QWidget* parent = nullptr);
    QPushButton* repairButton() const { return repair_; }
    QPushButton* closeButton() const { return close_; }
    QProgressBar* progressBar() const { return bar_; }
    QLabel* longText() const { return long_; }
    // The entries of the last repair's list (empty when nothing was found).
    const QStringList& lastLines() const { return lines_; }

protected:
    bool event(QEvent* e) override;

private:
    void repair();
    QLabel* long_;
    QLabel* progressLabel_;
    QProgressBar* bar_;
    QPushButton* repair_;
    QPushButton* close_;
    QStringList lines_;
};

}  // namespace kv
