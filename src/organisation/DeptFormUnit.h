#pragma once
// "公司部门资料录入编辑窗口": the store and its department tree, one row at a time.

#include "forms/KVDFormUnit.h"

#include <functional>
#include <vector>

class QStackedWidget;
class QTreeWidgetItem;

namespace kv {

class TKVDBEdit;
class TKVTreeView;
struct DeptLine;

class TDeptForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TDeptForm(QWidget* owner = nullptr);
    ~TDeptForm() override;

    TKVTreeView* tree;
    QStackedWidget* panels;
    QWidget* storePanel;
    QWidget* deptPanel;
    TKVDBEdit* storeNameEdit;
    TKVDBEdit* deptNameEdit;
    TKVDBEdit* deptPhoneEdit;
    TKVDBEdit* orderEdit;
    TKVDBEdit* deptNoteEdit;

    // The printed list goes to the preview; numbered: "不打印序号" (names numbered).
    std::function<void(const std::vector<DeptLine>& lines, bool numbered)> OnPrint;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    void printClick() override;

private:
    QTreeWidgetItem* requireNode();
    void nodeChanged(QTreeWidgetItem* node);
    void followNode(bool reload);
    QString shownId_;
    QTreeWidgetItem* addParent_ = nullptr;
};

// The department list's preview: numbered names without a serial column, or plain
// names with one; both export COMPANY_NAME, COMPANY_PHONE and NOTE.
void PreviewDeptLines(const std::vector<DeptLine>& lines, bool numbered, QWidget* owner);

}  // namespace kv
