/*
 * Keeps the state behind the five rights boxes: which user, group and program they show, whether
 * the panel is enabled, and each box's enabled and checked flags. Clicks on the lists and group
 * choices go through selectionCheck. Once both lists have been clicked, it either reads the boxes
 * again with refresh or empties them with clear. Box clicks, select-all and invert change the
 * flags, add the browse right, and write only the rights that differ, in one transaction. Each of
 * these paths ends in changed(), which lets the page mirror the flags.
 */
#include "app/UserRightsLogic.h"

#include "data/Database.h"
#include "data/MessageService.h"
#include "data/UserRights.h"

namespace kv {

namespace {
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
}  // namespace

// Read and Write start as ReadRight and WriteRight until a window hands over its own. The boxes
// are in BoxIndex order; each has its rights index and the program column that must say "是" to
// offer it.
UserRightsEditor::UserRightsEditor(TDataSet& users)
    : Read(ReadRight), Write(WriteRight), users_(users),
      boxes_{{{QStringLiteral(" 编辑"), riAdd, QStringLiteral("ADD_RIGHT")},
              {QStringLiteral(" 浏览"), riBrowse, QStringLiteral("BROWSE_RIGHT")},
              {QStringLiteral(" 打印"), riPrint, QStringLiteral("PRINT_RIGHT")},
              {QStringLiteral("审核 日结"), riVerify, QStringLiteral("VERIFY_RIGHT")},
              {QStringLiteral("金额 打折"), riCurrency, QStringLiteral("CURRENCY_RIGHT")}}} {
    groups.setSql(QStringLiteral("SELECT  *  FROM  SYS_COMPOSE_TABLE"));
    // The program query takes :COMPOSE_ID, which chooseGroup sets before each open.
    programs.setSql(QStringLiteral("SELECT  *  FROM  SYS_PROGRAM_TABLE   WHERE COMPOSE_ID = :COMPOSE_ID"));
}

void UserRightsEditor::open() {
    groups.open();
    // No group is chosen after opening, so the boxes start cleared.
    groupId_ = 0;
    clear();
}

void UserRightsEditor::changed() {
    if (OnChange) OnChange();
}

QString UserRightsEditor::currentUserId() const {
    // Stays empty until a user row inside the list's range has been clicked.
    if (!userSelected_ || !users_.active() || users_.isEmpty()) return {};
    return users_.fieldByName(QStringLiteral("USE_ID")).asString();
}

int UserRightsEditor::currentProgramId() const {
    // 0 means no program is chosen, and selectionCheck then clears the boxes.
    if (!programSelected_ || !programs.active() || programs.isEmpty()) return 0;
    return programs.fieldByName(QStringLiteral("PROGRAM_ID")).asInteger();
}

void UserRightsEditor::chooseGroup(int row) {
    // The old group's program choice is forgotten before the new group's programs open.
    programs.close();
    programSelected_ = false;
    if (row < 0 || row >= groups.recordCount()) {
        groupId_ = 0;
        clear();
        return;
    }
    groups.setRecNo(row);
    groupId_ = groups.fieldByName(QStringLiteral("COMPOSE_ID")).asInteger();
    programs.setParam(QStringLiteral("COMPOSE_ID"), groupId_);
    programs.open();
    // If a user and a program were shown before, refresh runs but finds no program selected in the
    // new group, so every box is disabled. selectionCheck then clears the panel once both lists
    // have been clicked, because the program id is 0.
    if (!userId_.isEmpty() && groupId_ != 0 && programId_ != 0) refresh();
    else clear();
    selectionCheck();
}

void UserRightsEditor::userClicked(int row) {
    userListClicked_ = true;
    // A row outside the list, such as -1, leaves no user selected. A valid row also moves the
    // users' current row.
    userSelected_ = row >= 0 && row < users_.recordCount();
    if (userSelected_) users_.setRecNo(row);
    selectionCheck();
}

void UserRightsEditor::programClicked(int row) {
    programListClicked_ = true;
    programSelected_ = row >= 0 && programs.active() && row < programs.recordCount();
    if (programSelected_) programs.setRecNo(row);
    selectionCheck();
}

void UserRightsEditor::selectionCheck() {
    // Nothing is shown until each list has had at least one click.
    if (!userListClicked_ || !programListClicked_) return;
    const QString user = currentUserId();
    const int program = currentProgramId();
    if (user.isEmpty() || program == 0) return clear();
    // Choosing the same user and program again while the panel is enabled does not read the rights
    // again.
    if (panelEnabled_ && user == userId_ && program == programId_) return;
    userId_ = user;
    programId_ = program;
    refresh();
}

void UserRightsEditor::refresh() {
    panelEnabled_ = true;
    // A box is offered only when the selected program row is still the one shown and its column
    // holds "是". Otherwise the box is disabled and unchecked.
    const bool onProgram = programSelected_ && programs.active() && !programs.isEmpty() &&
                           programs.fieldByName(QStringLiteral("PROGRAM_ID")).asInteger() == programId_;
    for (Box& b : boxes_) {
        b.checked = false;
        const TField* offered = onProgram ? programs.findField(b.programColumn) : nullptr;
        b.enabled = offered && offered->asString() == Yes;
    }
    if (userId_.isEmpty()) ShowWarning(QStringLiteral("用户编号为空"));
    else if (groupId_ == 0) ShowWarning(QStringLiteral("程序组编号为空"));
    else if (programId_ == 0) ShowWarning(QStringLiteral("程序编号为空"));
    else
        for (Box& b : boxes_)
            if (b.enabled) b.checked = Read(userId_, groupId_, programId_, b.right) == Yes;
    changed();
}

void UserRightsEditor::clear() {
    panelEnabled_ = false;
    for (Box& b : boxes_) {
        // Cleared boxes are enabled but unchecked; the disabled panel keeps them out of reach.
        b.enabled = true;
        b.checked = false;
    }
    changed();
}

void UserRightsEditor::browseFollows() {
    // For example, checking print while browse is off checks browse too, and writeChanges then
    // writes both rights.
    if (boxes_[bxEdit].checked || boxes_[bxPrint].checked || boxes_[bxVerify].checked) boxes_[bxBrowse].checked = true;
}

void UserRightsEditor::writeChanges(const std::array<Box, 5>& before) {
    bool ok = true;
    {
        Transaction tx(users_.databaseName);
        // The loop stops at the first failed write, and the transaction is committed only when
        // every differing box was written.
        for (size_t i = 0; i < boxes_.size() && ok; ++i)
            if (boxes_[i].checked != before[i].checked)
                ok = Write(userId_, groupId_, programId_, boxes_[i].checked ? Yes : No, boxes_[i].right);
        if (ok) tx.commit();
    }
    if (!ok) {
        // On failure, all five flags return to their state before the change.
        boxes_ = before;
        ShowWarning(QStringLiteral("用户权限保存过程发生错误"));
    }
    changed();
}

void UserRightsEditor::click(int box, bool checked) {
    // An ignored click still calls changed(), so the page puts the checkbox back to the stored
    // state.
    if (!panelEnabled_ || box < 0 || box >= int(boxes_.size()) || !boxes_[size_t(box)].enabled) return changed();
    const auto before = boxes_;
    boxes_[size_t(box)].checked = checked;
    browseFollows();
    writeChanges(before);
}

void UserRightsEditor::selectAll() {
    if (!panelEnabled_) return;
    const auto before = boxes_;
    // Disabled boxes end up unchecked and enabled ones checked.
    for (Box& b : boxes_) b.checked = b.enabled;
    browseFollows();
    writeChanges(before);
}

void UserRightsEditor::invert() {
    if (!panelEnabled_) return;
    const auto before = boxes_;
    for (Box& b : boxes_)
        if (b.enabled) b.checked = !b.checked;
    browseFollows();
    writeChanges(before);
}

}  // namespace kv
