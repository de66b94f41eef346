#pragma once
// "商品类别资料录入编辑窗口": the category tree, four levels below "商品类别".

#include "forms/KVTreeCodeFormUnit.h"

#include <functional>
#include <vector>

namespace kv {

struct CategoryLine;

class TEndprouctTypeForm : public TKVTreeCodeForm {
    Q_OBJECT
public:
    explicit TEndprouctTypeForm(QWidget* owner = nullptr);

    // The printed list goes to the report engine; the title, the lines and whether a
    // "序号" column counts them.
    std::function<void(const QString& title, const std::vector<CategoryLine>& lines, bool countColumn)> OnPrint;

protected:
    void printClick() override;
};

}  // namespace kv
