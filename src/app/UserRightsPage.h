#pragma once
// The page "用户权限" of the user window: the user list, the group drop-down, the
// program list and the five rights boxes with "全选" and "反选". The rules live in
// UserRightsEditor; the page shows its state and forwards the clicks.

#include "app/UserRightsLogic.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListView;
class QPushButton;

namespace kv {

class DataSetModel;

class UserRightsPage : public QWidget {
    Q_OBJECT
public:
    // users: the window's user query, shared with the list page.
    UserRightsPage(TDataSet& users, QWidget* parent = nullptr);

    UserRightsEditor editor;
    QListView* userList;
    QComboBox* groupBox;
    QListView* programList;
    QGroupBox* rightsBox;
    std::array<QCheckBox*, 5> boxes{};
    QPushButton* selectAllButton;
    QPushButton* invertButton;

    // Once the users are open: the groups, and the lists show their names.
    void open();
    // The page became the current one: a user row chosen on the list page since the
    // last click counts as a click on the user list.
    void shown();

private:
    void showState();
    void guarded(const std::function<void()>& action);
    TDataSet& users_;
    DataSetModel* userModel_;
    DataSetModel* groupModel_;
    DataSetModel* programModel_;
};

}  // namespace kv
