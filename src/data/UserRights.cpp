/*
 * Reads and writes rows of SYS_RIGHT_TABLE, one per user id, group id and program id, each holding
 * seven rights in kRightColumns order. Group and program names are first turned into ids through
 * SYS_COMPOSE_TABLE and SYS_PROGRAM_TABLE. A name that is not found warns and gives 0, which stops
 * the look-up. RightsRow fetches the whole row, which OpenRight and LoadRights read by RightIndex.
 * A right counts as granted only when its text is exactly "是".
 */
#include "data/UserRights.h"

#include "data/Database.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

namespace kv {

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
const QString Yes = QStringLiteral("是");

// The user id goes through Quoted, while the group and program ids are numbers and go in unquoted.
QString RowWhere(const QString& userId, int groupId, int programId) {
    return QStringLiteral(" WHERE USE_ID = ") + Quoted(userId) + QStringLiteral(" AND COMPOSE_ID = ") +
           QString::number(groupId) + QStringLiteral(" AND PROGRAM_ID = ") + QString::number(programId);
}

// The user's row of the program; empty when the group, the program or the row is missing.
QVariantList RightsRow(const QString& group, const QString& program, const QString& userId) {
    // A missing group returns before the program look-up, so the user sees one warning, not two.
    const int gid = ProgramGroupId(group);
    if (gid == 0) return {};
    const int pid = ProgramId(group, gid, program);
    if (pid == 0) return {};
    // The row comes back as a list of values; callers accept it only with exactly seven, so a
    // missing row counts as no rights.
    const QVariant row = QueryValue(DB, QStringLiteral("SELECT ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,"
                                                       "VERIFY_RIGHT,CURRENCY_RIGHT FROM  SYS_RIGHT_TABLE") +
                                            RowWhere(userId, gid, pid));
    return row.toList();
}
}  // namespace

TFormRights TFormRights::all() {
    TFormRights r;
    for (bool& v : r.value) v = true;
    return r;
}

int ProgramGroupId(const QString& group) {
    const int id = int(QueryNumber(DB, QStringLiteral("SELECT COMPOSE_ID FROM  SYS_COMPOSE_TABLE WHERE COMPOSE_NAME =") +
                                           Quoted(group)));
    if (id == 0) ShowWarning(group + QStringLiteral("程序组找不到"));
    return id;
}

int ProgramId(const QString& group, int groupId, const QString& program) {
    const int id = int(QueryNumber(DB, QStringLiteral("SELECT PROGRAM_ID FROM  SYS_PROGRAM_TABLE WHERE PROGRAM_NAME =") +
                                           Quoted(program) + QStringLiteral(" and COMPOSE_ID =") + QString::number(groupId)));
    if (id == 0) ShowWarning(group + QStringLiteral("程序找不到"));
    return id;
}

bool OpenRight(const QString& group, const QString& program, const QString& userId) {
    const QVariantList row = RightsRow(group, program, userId);
    // The size check comes first, so a missing group, program or row denies opening the window.
    return row.size() == 7 && row[riBrowse].toString() == Yes;
}

TFormRights LoadRights(const QString& group, const QString& program, const QString& userId) {
    TFormRights r;
    const QVariantList row = RightsRow(group, program, userId);
    if (row.size() == 7)
        for (int i = 0; i < 7; ++i) r.value[i] = row[i].toString() == Yes;
    return r;
}

QString ReadRight(const QString& userId, int groupId, int programId, int index) {
    // index picks the column from kRightColumns, so it must be 0 to 6.
    const QString v = QueryString(DB, QStringLiteral("SELECT ") + QString::fromLatin1(kRightColumns[index]) +
                                          QStringLiteral(" FROM SYS_RIGHT_TABLE") + RowWhere(userId, groupId, programId));
    // Anything but "是", including no row or a NULL, reads as "否".
    return v == Yes ? Yes : QStringLiteral("否");
}

bool WriteRight(const QString& userId, int groupId, int programId, const QString& value, int index) {
    const QString column = QString::fromLatin1(kRightColumns[index]);
    bool exists = false;
    try {
        // If the existence query throws, the function returns false and nothing is written.
        exists = QueryValue(DB, QStringLiteral("SELECT USE_ID FROM SYS_RIGHT_TABLE") + RowWhere(userId, groupId, programId))
                     .isValid();
    } catch (const std::exception&) {
        return false;
    }
    // An existing row has only this one column updated. A new row gets only this right, leaving
    // the other six NULL, which read as not granted.
    if (exists)
        return ExecSql(DB, QStringLiteral("UPDATE SYS_RIGHT_TABLE SET ") + column + QStringLiteral(" = ") + Quoted(value) +
                               RowWhere(userId, groupId, programId));
    return ExecSql(DB, QStringLiteral(" INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID, ") + column +
                           QStringLiteral(") VALUES(") + Quoted(userId) + QStringLiteral(", ") + QString::number(groupId) +
                           QLatin1Char(',') + QString::number(programId) + QLatin1Char(',') + Quoted(value) +
                           QLatin1Char(')'));
}

QString NoRightMessage(const QString& program) {
    return QStringLiteral("您没有在程序\"") + program + QStringLiteral("\"中的权限");
}

}  // namespace kv
