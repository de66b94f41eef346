#pragma once
// The rights page of the user window without widgets: which user, group and program
// the five boxes show, when they are read again or cleared, and what a click on a box
// writes. The window mirrors the boxes and forwards the clicks.

#include "data/Query.h"

#include <QString>
#include <array>
#include <functional>

namespace kv {

class UserRightsEditor {
public:
    enum BoxIndex { bxEdit = 0, bxBrowse, bxPrint, bxVerify, bxCurrency };
    struct Box {
        QString caption;
        int right;              // index of the rights column
        QString programColumn;  // the SYS_PROGRAM_TABLE column that offers it
        bool enabled = true;
        bool checked = false;
    };

    // users: the user list (the window's query); its current row is the chosen user.
    explicit UserRightsEditor(TDataSet& users);

    TQuery groups;    // every program group
    TQuery programs;  // the programs of the chosen group

    // Reading and writing one right; the window hands its component's.
    std::function<QString(const QString& userId, int groupId, int programId, int index)> Read;
    std::function<bool(const QString& userId, int groupId, int programId, const QString& value, int index)> Write;
    // The boxes or the panel changed.
    std::function<void()> OnChange;

    void open();
    // A row of the groups; -1 when nothing is chosen.
    void chooseGroup(int row);
    // Clicks on the lists: the row clicked, -1 for none.
    void userClicked(int row);
    void programClicked(int row);
    // The user clicked a box; its new state is written (with the browse right it implies).
    void click(int box, bool checked);
    // "全选": every box as it is enabled; "反选": every enabled box inverted; then
    // browse follows as for a click.
    void selectAll();
    void invert();

    bool panelEnabled() const { return panelEnabled_; }
    const Box& box(int i) const { return boxes_[size_t(i)]; }
    // The user, group and program the boxes show.
    const QString& userId() const { return userId_; }
    int groupId() const { return groupId_; }
    int programId() const { return programId_; }

private:
    void selectionCheck();
    void refresh();
    void clear();
    QString currentUserId() const;
    int currentProgramId() const;
    // Edit, print and verify are of no use without opening the window: while one of
    // them is checked, browse is checked too.
    void browseFollows();
    // Writes every box that differs from before in one transaction; on failure the
    // boxes go back and the user is told.
    void writeChanges(const std::array<Box, 5>& before);
    void changed();

    TDataSet& users_;
    std::array<Box, 5> boxes_;
    bool panelEnabled_ = false;
    QString userId_;
    int groupId_ = 0;
    int programId_ = 0;
    bool userSelected_ = false, programSelected_ = false;
    bool userListClicked_ = false, programListClicked_ = false;
};

}  // namespace kv
