/*
 * Shows the rights editor as widgets: a user list over the window's user query, a group combo and
 * a program list over the editor's two queries, five check boxes, and the select-all and invert
 * buttons. Mouse clicks, keys and the group choice are passed to the editor inside guarded. Every
 * editor change comes back through OnChange to showState, which copies the flags onto the boxes.
 * The user window calls open() after opening its query, and shown() when the page comes to the
 * front.
 */
#include "app/UserRightsPage.h"

#include "controls/CommandGuard.h"
#include "controls/DataSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {
// Read-only lists in which one row is chosen at a time.
QListView* newList(QWidget* parent, DataSetModel* model) {
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// A caption label above the content, with no margins; the content takes the spare height.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    layout->addWidget(content, 1);
    return box;
}
}  // namespace

UserRightsPage::UserRightsPage(TDataSet& users, QWidget* parent) : QWidget(parent), editor(users), users_(users) {
    userModel_ = new DataSetModel(&users, this);
    // Each model gets setAllFields(true); the column a list shows is then picked by name, in
    // open() and when the programs are reloaded.
    userModel_->setAllFields(true);
    groupModel_ = new DataSetModel(&editor.groups, this);
    groupModel_->setAllFields(true);
    programModel_ = new DataSetModel(&editor.programs, this);
    programModel_->setAllFields(true);

    userList = newList(this, userModel_);
    userList->setObjectName(QStringLiteral("userList"));
    groupBox = new QComboBox(this);
    groupBox->setModel(groupModel_);
    programList = newList(this, programModel_);
    programList->setObjectName(QStringLiteral("programList"));

    rightsBox = new QGroupBox(QStringLiteral("权限"), this);
    auto* boxLayout = new QVBoxLayout(rightsBox);
    // Box i mirrors the editor's box i, so the captions come in BoxIndex order.
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = new QCheckBox(editor.box(int(i)).caption, rightsBox);
        boxLayout->addWidget(boxes[i]);
        // clicked: only the user's clicks write, never the page's own updates
        connect(boxes[i], &QCheckBox::clicked, this, [this, i](bool on) { guarded([&] { editor.click(int(i), on); }); });
    }
    boxLayout->addStretch(1);
    selectAllButton = new QPushButton(QStringLiteral("全选[Ctrl+A]"), this);
    invertButton = new QPushButton(QStringLiteral("反选[Ctrl+I]"), this);
    // Both buttons have an effect only while the panel is enabled; otherwise the editor returns at
    // once.
    connect(selectAllButton, &QPushButton::clicked, this, [this] { guarded([&] { editor.selectAll(); }); });
    connect(invertButton, &QPushButton::clicked, this, [this] { guarded([&] { editor.invert(); }); });

    connect(userList, &QListView::clicked, this,
            [this](const QModelIndex& i) { guarded([&] { editor.userClicked(i.row()); }); });
    connect(programList, &QListView::clicked, this,
            [this](const QModelIndex& i) { guarded([&] { editor.programClicked(i.row()); }); });
    // By keys as by clicks: the row the arrows move to in the list that has the focus, and
    // the row Enter or Space takes.
    const auto byKeys = [this](QListView* list, void (UserRightsEditor::*choose)(int)) {
        // A row counts only while the list has the focus, so a current index set by code, such as
        // the one the user model sets, is not taken as a choice.
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, list, choose](const QModelIndex& i) {
            if (list->hasFocus() && i.isValid()) guarded([&] { (editor.*choose)(i.row()); });
        });
        connect(list, &QListView::activated, this, [this, choose](const QModelIndex& i) { guarded([&] { (editor.*choose)(i.row()); }); });
    };
    byKeys(userList, &UserRightsEditor::userClicked);
    byKeys(programList, &UserRightsEditor::programClicked);
    // activated comes from the user's choice, not from the setCurrentIndex(-1) call in open().
    connect(groupBox, &QComboBox::activated, this, [this](int row) {
        // The program list's selection is cleared first, matching the editor, which forgets the
        // chosen program together with the group.
        programList->clearSelection();
        programList->setCurrentIndex({});
        guarded([&] { editor.chooseGroup(row); });
    });
    // The user list follows the user row chosen anywhere in the window.
    connect(userModel_, &DataSetModel::currentRowChanged, this,
            [this](int row) { userList->setCurrentIndex(userModel_->index(row, userList->modelColumn())); });
    // The program list is reopened for each group: its names column comes with the fields.
    connect(programModel_, &DataSetModel::dataSetReloaded, this, [this] {
        // Shows the names column, or column 0 when columnOf gives a negative result because
        // PROGRAM_NAME is not found.
        programList->setModelColumn(std::max(0, programModel_->columnOf(QStringLiteral("PROGRAM_NAME"))));
    });
    // Every editor change redraws the boxes.
    editor.OnChange = [this] { showState(); };

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("程序组"), this));
    side->addWidget(groupBox);
    side->addWidget(titled(QStringLiteral("程序列表"), programList, this), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(rightsBox);
    right->addStretch(1);
    right->addWidget(selectAllButton);
    right->addWidget(invertButton);
    auto* layout = new QHBoxLayout(this);
    // The three parts share the width in the ratio 2:3:1.
    layout->addWidget(titled(QStringLiteral("用户列表"), userList, this), 2);
    layout->addLayout(side, 3);
    layout->addLayout(right, 1);
    // The boxes start from the editor's initial state, before any data is open.
    showState();
}

void UserRightsPage::guarded(const std::function<void()>& action) { RunGuarded(this, action); }

void UserRightsPage::open() {
    // The editor's groups open first, so the group model has its columns before the display column
    // is chosen.
    editor.open();
    userList->setModelColumn(std::max(0, userModel_->columnOf(QStringLiteral("USE_NAME"))));
    groupBox->setModelColumn(std::max(0, groupModel_->columnOf(QStringLiteral("COMPOSE_NAME"))));
    // No group is shown at first, matching the editor's group 0.
    groupBox->setCurrentIndex(-1);
    showState();
}

void UserRightsPage::shown() {
    // There is nothing to follow while the panel is cleared or the user list is empty.
    if (!editor.panelEnabled() || !users_.active() || users_.isEmpty()) return;
    // If the list page has moved to another user, the boxes follow the current row as if it had
    // been clicked.
    if (users_.fieldByName(QStringLiteral("USE_ID")).asString() != editor.userId())
        guarded([&] { editor.userClicked(users_.recNo()); });
}

void UserRightsPage::showState() {
    // The whole group box follows the panel flag, and each box also needs its own enabled flag.
    rightsBox->setEnabled(editor.panelEnabled());
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Blocks the box's signals while the state is copied, so the mirroring emits nothing.
        const QSignalBlocker block(boxes[i]);
        boxes[i]->setEnabled(editor.box(int(i)).enabled);
        boxes[i]->setChecked(editor.box(int(i)).checked);
    }
}

}  // namespace kv
