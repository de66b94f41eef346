#pragma once
// The gift record's entry fields, shared by the gift window and the till's gift pop-up.

#include <QWidget>

namespace kv {

class FieldPanel;
class TKVDBComboEdit;
class TKVDBEdit;
class TKVDataSource;
class TKVQuery;

class GiftFields : public QWidget {
    Q_OBJECT
public:
    // autoNumber: the number is generated, shown in blue, read-only and skipped.
    GiftFields(TKVDataSource* source, TKVQuery& gifts, bool autoNumber, QWidget* parent = nullptr);

    TKVDBEdit* statusEdit;
    TKVDBEdit* orderEdit;
    TKVDBComboEdit* dateEdit;
    TKVDBComboEdit* clientEdit;
    TKVDBComboEdit* giftNameEdit;
    TKVDBEdit* numberEdit;
    TKVDBEdit* moneyEdit;
    TKVDBEdit* integralEdit;
    TKVDBComboEdit* employeeEdit;
    TKVDBEdit* noteEdit;

    // Where a new or edited record starts.
    QWidget* firstField() const;

private:
    bool autoNumber_;
};

}  // namespace kv
