#pragma once
// "应付帐款帐龄分析报表": what is owed to each provider by age on the day typed at the
// top (the working date at first; Enter or F5 reads it again), with totals; F11
// prints the table or the statement of the provider under the cursor.

#include "data/KVQuery.h"
#include "forms/KVAppUnit.h"

namespace kv {

class TKVEdit;
class TKVNDBGrid;
class TPrevForm;

class TAgedPayablesForm : public TKVAppForm {
    Q_OBJECT
public:
    explicit TAgedPayablesForm(QWidget* owner = nullptr);

    TKVEdit* EditDay;
    TKVNDBGrid* Grid;
    TKVQuery Aged, Statement;
    TPrevForm* lastPreview() const { return preview_; }

protected:
    void firstShow() override;
    void addClick() override;    // F5
    void printClick() override;  // F11

private:
    bool reload();
    QDate day_;
    TPrevForm* preview_ = nullptr;
};

TKVBaseForm* NewAgedPayablesForm(QWidget* owner);

}  // namespace kv
