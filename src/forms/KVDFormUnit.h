#pragma once
// A master-data window over one query: add, edit, delete, save, cancel, navigation
// and confirm, with the user's rights applied to the commands. A derived window
// declares its query (SQL, statements, rules), its layout and its find and print.

#include "controls/KVDataSource.h"
#include "data/KVQuery.h"
#include "forms/KVAppUnit.h"
#include "forms/StateWatch.h"

namespace kv {

class TKVDForm : public TKVAppForm {
    Q_OBJECT
public:
    explicit TKVDForm(QWidget* owner = nullptr);
    ~TKVDForm() override;

    TKVQuery Query;
    TKVDataSource* DS;
    bool adding = false;
    bool editing = false;

protected:
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    void firstClick() override;
    void priorClick() override;
    void nextClick() override;
    void lastClick() override;
    void checkClick() override;

    // Rights, then the query and the data source prepared; the derived window opens its
    // query after calling this.
    void firstShow() override;

private:
    StateWatch stateWatch_;
};

}  // namespace kv
