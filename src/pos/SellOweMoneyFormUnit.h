#pragma once
// The credit amount dialog: what a credit customer still owes on a ticket, with the
// customer's name and a note. Opened by the settlement and the sales query windows.

#include "controls/KVDialog.h"

#include <QString>

class QLineEdit;
class QLabel;

namespace kv {

// The warning that keeps the dialog open, empty when the credit may be saved (it may
// not exceed the amount due).
QString OweMoneyRefusal(const QString& due, const QString& credit);

class TSellOweMoneyForm : public TKVDialog {
    Q_OBJECT
public:
    TSellOweMoneyForm(const QString& due, const QString& credit, const QString& client, const QString& note,
                      QWidget* parent = nullptr);
    QString credit() const;
    QString client() const;
    QString note() const;

    QLineEdit* CreditEdit;
    QLineEdit* ClientEdit;
    QLineEdit* NoteEdit;

private:
    void save();
    QString due_;
};

}  // namespace kv
