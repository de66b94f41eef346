#pragma once
// "商品类别资料录入编辑窗口": the category tree, four levels below "商品类别".

#include "forms/KVDFormUnit.h"

#include <functional>
#include <vector>

class QTreeWidgetItem;

namespace kv {

class TKVDBEdit;
class TKVNDBGrid;
class TKVTreeView;
struct CategoryLine;

class TEndprouctTypeForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TEndprouctTypeForm(QWidget* owner = nullptr);
    ~TEndprouctTypeForm() override;

    TKVTreeView* tree;
    TKVNDBGrid* grid;
    TKVDBEdit* orderEdit;
    TKVDBEdit* nameEdit;
    TKVDBEdit* noteEdit;

    // The printed list goes to the report engine; the title, the lines and whether a
    // "序号" column counts them.
    std::function<void(const QString& title, const std::vector<CategoryLine>& lines, bool countColumn)> OnPrint;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    void printClick() override;

private:
    void nodeChanged(QTreeWidgetItem* node);
    void showNode(const QString& id);
    QTreeWidgetItem* addParent_ = nullptr;
};

}  // namespace kv
