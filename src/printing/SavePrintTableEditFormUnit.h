#pragma once
// "报表模板资料录入编辑窗口": the templates of one group and kind, to add, retitle,
// delete (with their bodies) and choose one from.

#include "controls/KVDialog.h"
#include "printing/PrintTemplateLogic.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TSavePrintTableEditForm : public TKVDialog {
    Q_OBJECT
public:
    TSavePrintTableEditForm(QString printIndex, QString printType, TTemplateStore store, QWidget* parent = nullptr);

    enum class State { Browse, Adding, Editing };
    State state() const { return state_; }
    // The row chosen with OK.
    std::optional<TTemplateEntry> chosen() const { return chosen_; }
    const std::vector<TTemplateEntry>& entries() const { return entries_; }
    void selectRow(int row);

    QTableWidget* grid;
    QLineEdit* titleEdit;
    QPushButton *addButton, *editButton, *deleteButton, *saveButton, *cancelButton, *okButton, *closeButton, *allButton;

    void reload();
    void addRow();
    void editRow();
    void deleteRow();
    void saveRow();
    void cancelRow();
    void confirm();

protected:
    void reject() override;
    bool enterPressed(QWidget* field) override;

private:
    std::optional<TTemplateEntry> current() const;
    void setState(State s);
    QString index_, type_;
    TTemplateStore store_;
    std::vector<TTemplateEntry> entries_;
    std::optional<TTemplateEntry> chosen_;
    State state_ = State::Browse;
};

}  // namespace kv
