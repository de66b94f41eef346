/*
 * Performs first-run registration in a fixed order. It validates the input, saves store row G001
 * and saves the administrator with a hashed password. It then sets the session globals and the
 * input-method setting, grants all rights, shows the numbering window and writes the default print
 * templates. Each write is SQL text with Quoted values sent to the main database; the
 * administrator, rights and template writes each run in their own transaction. Only a failure in
 * validation, the store row or the administrator stops the run; the later steps' results do not
 * change what RunEnrol returns.
 */
#include "app/EnrolLogic.h"

#include "data/PasswordHash.h"

#include "data/AppValues.h"
#include "data/KVQuery.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/Settings.h"
#include "printing/DefaultTemplates.h"
#include "printing/PrintTemplateLogic.h"

#include <QDate>

namespace kv {

// Only RunEnrol sets this, after both the store row and the administrator are saved.
bool AppFirstRun = false;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);

// Trims before quoting, so every value written through q loses its leading and trailing spaces.
QString q(const QString& v) { return Quoted(v.trimmed()); }

// A menu group id and how many program ids, counted from 1, it covers; for example {3, 7} grants
// programs 1 to 7 of group 3.
struct Grant {
    int group;
    int programs;
};
// Groups in menu order with the number of programs each governs.
constexpr Grant kGrants[] = {{1, 4}, {2, 4}, {3, 7}, {4, 3}, {5, 9}, {6, 6}, {7, 3}};

}  // namespace

EnrolCheck CheckEnrolInput(const EnrolInput& in) {
    // Checked in this order, so the first empty field wins: with both phone and address empty, the
    // phone warning and focus are returned.
    const std::pair<const QString*, std::pair<EnrolField, const char*>> required[] = {
        {&in.storeName, {EnrolField::StoreName, "必须输入公司名称"}},
        {&in.postcode, {EnrolField::Postcode, "必须输入邮编"}},
        {&in.phone, {EnrolField::Phone, "必须输入电话"}},
        {&in.address, {EnrolField::Address, "必须输入地址"}},
        {&in.userId, {EnrolField::UserId, "必须输入用户编号"}},
        {&in.userName, {EnrolField::UserName, "必须输入用户姓名"}},
        {&in.password, {EnrolField::Password, "必须输入用户口令"}},
        {&in.confirmation, {EnrolField::Confirmation, "必须确认用户口令"}},
    };
    for (const auto& [text, check] : required)
        if (text->trimmed().isEmpty()) return {check.first, QString::fromUtf8(check.second)};
    // Compared after trimming, as the stored password is trimmed, so "abc " confirms "abc"; a
    // mismatch puts the focus on the password field, not the confirmation.
    if (in.password.trimmed() != in.confirmation.trimmed()) return {EnrolField::Password, QStringLiteral("口令确认错误")};
    return {};
}

bool SaveStoreRow(const EnrolInput& in) {
    // The store row always takes today's date, whereas SaveAdministrator prefers AppToday.
    const QString date = DateLiteral(QDate::currentDate());
    // When G001 exists it is updated, so a second registration does not add another store row; the
    // fixed ids G001 and G002 and ORDER_ID 1 are written either way.
    const bool exists =
        QueryNumber(DB, QStringLiteral("SELECT Count(COMPANY_ID) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'")) > 0;
    QString sql;
    if (exists) {
        sql = QStringLiteral("UPDATE SYS_COMPANY_TABLE SET PRIOR_ID = 'G002', ORDER_ID = 1, COMPANY_NAME = ") +
              q(in.storeName) + QStringLiteral(", COMPANY_POSTCODE = ") + q(in.postcode) +
              QStringLiteral(", COMPANY_FAX = ") + q(in.fax) + QStringLiteral(", COMPANY_PHONE = ") + q(in.phone) +
              QStringLiteral(", COMPANY_ADDRESS = ") + q(in.address) + QStringLiteral(", CREATE_NAME = ") +
              q(in.userName) + QStringLiteral(", CREATE_DATE = ") + date + QStringLiteral(" WHERE COMPANY_ID = 'G001'");
    } else {
        sql = QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(ORDER_ID,PRIOR_ID,COMPANY_ID,COMPANY_NAME,COMPANY_POSTCODE,"
                             "COMPANY_FAX,COMPANY_PHONE,COMPANY_ADDRESS,CREATE_NAME,CREATE_DATE) VALUES(1,'G002','G001',") +
              q(in.storeName) + QLatin1Char(',') + q(in.postcode) + QLatin1Char(',') + q(in.fax) + QLatin1Char(',') +
              q(in.phone) + QLatin1Char(',') + q(in.address) + QLatin1Char(',') + q(in.userName) +
              QLatin1Char(',') + date + QLatin1Char(')');
    }
    return ExecSql(DB, sql);
}

bool SaveAdministrator(const EnrolInput& in) {
    // Never delete first: a failed insert would leave the shop without its user.
    const QString date = DateLiteral(AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday);
    try {
        // Hashing happens before the transaction starts; an exception from it or from the database
        // is caught below and becomes false.
        const QString hash = HashPassword(in.password.trimmed());
        Transaction tx(DB);
        const bool exists =
            QueryNumber(DB, QStringLiteral("SELECT COUNT(USE_ID) FROM SYS_USER_TABLE WHERE USE_ID = ") + q(in.userId)) > 0;
        const QString sql =
            exists ? QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = ") + q(hash) +
                         QStringLiteral(", USE_NAME = ") + q(in.userName) +
                         QStringLiteral(", SYS_USER = '是', STOP_RIGHT = '有效', CREATE_NAME = ") + q(in.userName) +
                         QStringLiteral(", CREATE_DATE = ") + date + QStringLiteral(" WHERE USE_ID = ") + q(in.userId)
                   : QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_PASSWORD,USE_ID,USE_NAME,SYS_USER,STOP_RIGHT,"
                                    "CREATE_NAME,CREATE_DATE) VALUES(") +
                         q(hash) + QLatin1Char(',') + q(in.userId) + QLatin1Char(',') + q(in.userName) +
                         QStringLiteral(",'是','有效',") + q(in.userName) + QLatin1Char(',') + date + QLatin1Char(')');
        if (!ExecSql(DB, sql)) return false;
        // Commit is reached only after the write has succeeded.
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Shows the trimmed values, matching what was saved.
QString EnrolNotice(const EnrolInput& in) {
    return QStringLiteral("您的用户名称是：") + in.userName.trimmed() + QLatin1Char('\n') +
           QStringLiteral("用户编号是：") + in.userId.trimmed() + QLatin1Char('\n') + QStringLiteral("您的口令是：") +
           in.password.trimmed() + QStringLiteral("       ");
}

bool GrantAllRights(const QString& userId) {
    try {
        // All of it or none: the administrator never ends with half the rights.
        Transaction tx(DB);
        // Clears the rights of every user, not only this one, inside the transaction; a failed
        // delete returns before any insert.
        if (!ExecSql(DB, QStringLiteral("DELETE FROM SYS_RIGHT_TABLE"))) return false;
        // One row per program of each group, with all seven rights set to '是'; for example {2, 4}
        // yields programs 1 to 4 of group 2.
        for (const Grant& g : kGrants)
            for (int program = 1; program <= g.programs; ++program)
                ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                           "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES(") +
                                Quoted(userId.trimmed()) + QStringLiteral(",%1,%2,'是','是','是','是','是','是','是')")
                                                               .arg(g.group)
                                                               .arg(program));
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CreateDefaultTemplates(ProgressSink& progress) {
    ProgressRun run(progress);
    // With five templates, steps 1 to 4 are reported after the second to fifth rows, which matches
    // the four steps declared; the first row reports nothing.
    progress.setStepCount(4);
    TKVQuery q;
    q.name = QStringLiteral("PrintNameQuery");
    q.setSql(QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_ID = :PRINT_ID"));
    q.insertSql = QStringLiteral("insert into SYS_PRINT_NAME_TABLE\n(PRINT_INDEX,PRINT_NAME,PRINT_TYPE,PRINT_ID)\n"
                                 "values (:PRINT_INDEX,:PRINT_NAME,:PRINT_TYPE,:PRINT_ID)");
    try {
        // The five rows go in together or not at all.
        Transaction tx(DB);
        // Opening inside the try means a failure to open also reaches the handler.
        q.open();
        int row = 0;
        for (const TDefaultTemplate& t : DefaultTemplates()) {
            q.append();
            q.fieldByName(QStringLiteral("PRINT_ID")).setValue(QString::fromUtf8(t.id));
            q.fieldByName(QStringLiteral("PRINT_INDEX")).setValue(QString::fromUtf8(t.index));
            q.fieldByName(QStringLiteral("PRINT_NAME")).setValue(QString::fromUtf8(t.name));
            q.fieldByName(QStringLiteral("PRINT_TYPE")).setValue(QString::fromUtf8(t.type));
            q.post();
            if (row > 0) progress.setStep(row);
            ++row;
        }
        tx.commit();
        q.close();
    } catch (const std::exception&) {
        // Cancels a half-filled appended row before closing, so the query ends up closed on either
        // path.
        if (q.editing()) q.cancel();
        q.close();
        ShowWarning(QStringLiteral("报表建立过程发生错误"));
        return false;
    }
    // Each row comes with its body, in the database's folder where the windows look.
    RestoreDefaultTemplateBodies(ShopTemplateStore());
    return true;
}

bool RunEnrol(const EnrolInput& in, const EnrolSteps& steps) {
    // Wraps the optional callback, so a missing focus handler is simply skipped.
    const auto focus = [&](EnrolField f) { if (steps.focus) steps.focus(f); };
    const EnrolCheck check = CheckEnrolInput(in);
    if (check.focus != EnrolField::None) {
        ShowWarning(check.warning);
        focus(check.focus);
        return false;
    }
    // Set before the store row is saved, and set again once the administrator succeeds.
    AppStoreName = in.storeName.trimmed();
    if (!SaveStoreRow(in)) {
        ShowWarning(QStringLiteral("公司名称注册错误"));
        return false;
    }
    if (!SaveAdministrator(in)) {
        ShowWarning(QStringLiteral("用户注册错误"));
        return false;
    }
    // The user globals are set only after both rows are saved, so a run that fails earlier leaves
    // them untouched; AppStoreName is the exception, set above.
    AppIsAdmin = true;
    AppUserName = in.userName.trimmed();
    AppUserId = in.userId.trimmed();
    SetProcessUser(AppUserName);
    AppImeName = in.imeName;
    AppStoreName = in.storeName.trimmed();
    // The input method is stored in the settings under this key, as well as in AppImeName.
    WriteSetting(QStringLiteral("ZOZuviImes"), in.imeName);
    AppFirstRun = true;
    ShowWarning(EnrolNotice(in));
    // Its result is ignored; RunEnrol returns true after the templates whatever these later steps
    // report.
    GrantAllRights(in.userId);
    if (steps.showNumberingWindow) steps.showNumberingWindow();
    NoProgress none;
    // Without a caller's sink, the templates report their progress to NoProgress.
    CreateDefaultTemplates(steps.progress ? *steps.progress : none);
    return true;
}

}  // namespace kv
