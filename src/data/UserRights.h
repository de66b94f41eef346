#pragma once
// Each user's rights per program group and program: whether a window may be opened
// at all, and which of its commands are switched on.

#include <QString>

namespace kv {

// The seven rights columns of SYS_RIGHT_TABLE, addressed by index 0 to 6 in this order.
inline constexpr const char* kRightColumns[7] = {"ADD_RIGHT",   "EDIT_RIGHT",   "DELETE_RIGHT",  "BROWSE_RIGHT",
                                                 "PRINT_RIGHT", "VERIFY_RIGHT", "CURRENCY_RIGHT"};
enum RightIndex { riAdd = 0, riEdit, riDelete, riBrowse, riPrint, riVerify, riCurrency };

struct TFormRights {
    bool value[7] = {false, false, false, false, false, false, false};
    bool add() const { return value[riAdd]; }
    bool edit() const { return value[riEdit]; }
    bool del() const { return value[riDelete]; }
    bool browse() const { return value[riBrowse]; }
    bool print() const { return value[riPrint]; }
    bool verify() const { return value[riVerify]; }
    bool currency() const { return value[riCurrency]; }
    static TFormRights all();
};

// The ids of a group and of a program in it; 0 when not found (the look-ups warn
// group + "程序组找不到" or group + "程序找不到").
int ProgramGroupId(const QString& group);
int ProgramId(const QString& group, int groupId, const QString& program);

// The open right: the user's row for the program grants browsing.
bool OpenRight(const QString& group, const QString& program, const QString& userId);
// All seven rights; all false when the group, the program or the row is missing.
TFormRights LoadRights(const QString& group, const QString& program, const QString& userId);
// "是" or "否" (no row, or null).
QString ReadRight(const QString& userId, int groupId, int programId, int index);
// Writes "是" or "否" into one right, adding the row when missing. False when the
// statement failed: the caller tells the user and shows the old value again.
bool WriteRight(const QString& userId, int groupId, int programId, const QString& value, int index);

// The refusal for a window the user may not open.
QString NoRightMessage(const QString& program);

}  // namespace kv
