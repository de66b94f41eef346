#pragma once
// The item selection window: a radio choice of two to four items, and the modal
// choices built on it.

#include "controls/KVDialog.h"

#include <QList>
#include <QStringList>

class QPushButton;
class QRadioButton;

namespace kv {

class TSelectOptionForm : public TKVDialog {
    Q_OBJECT
public:
    // preselect is 1-based; 0 preselects the first item, a number past the items none.
    TSelectOptionForm(const QString& caption, const QStringList& items, int preselect, bool closeButton,
                      QWidget* parent = nullptr);

    int chosen() const;          // 1-based, 0 when no item is checked
    void setChosen(int item);    // 0 unchecks every item
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    QList<QRadioButton*> items() const { return items_; }

protected:
    bool enterPressed(QWidget* field) override;

private:
    void confirm();
    QList<QRadioButton*> items_;
    QPushButton* ok_;
    QPushButton* close_ = nullptr;
};

// The 1-based number of the item chosen with OK, 0 when the window was closed.
int ChooseOption(const QString& caption, const QString& item1, const QString& item2, QWidget* parent = nullptr);
int ChooseOption3(const QString& caption, const QString& item1, const QString& item2, const QString& item3,
                  int preselect, QWidget* parent = nullptr);
enum class ChoiceButtons { OkOnly, OkAndClose };
int ChooseOption4(const QString& caption, const QString& item1, const QString& item2, const QString& item3,
                  const QString& item4, ChoiceButtons buttons = ChoiceButtons::OkAndClose, QWidget* parent = nullptr);

}  // namespace kv
