/*
 * Wraps a TestDatabase holding one goods G1 and runs kvshop-admin against its home through
 * RunAdmin. name and setName read and change that goods so a test can tell one state of the shop
 * from another.
 */
#include "AdminShop.h"

#include "data/Database.h"

namespace kvtest {

AdminShop::AdminShop() {
    t.db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', '苹果')"));
}

AdminRun AdminShop::run(const QStringList& args, const QProcessEnvironment& extra) const { return RunAdmin(t.home(), args, extra); }

// The test's connection is closed during the run and reopened at t.location() afterwards, so the
// admin program has the shop to itself.
AdminRun AdminShop::runAlone(const QStringList& args) {
    t.db().close();
    const AdminRun r = run(args);
    t.db().open(t.location());
    return r;
}

QString AdminShop::name() {
    kv::Statement st =
        t.db().prepare(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G1'"), false);
    return st.next() ? st.value(0).toString() : QString();
}

void AdminShop::setName(const QString& name) {
    // There is no WHERE clause, so every row of the table takes the new name.
    t.db().execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = :N"), {{QStringLiteral("N"), name}});
}

}  // namespace kvtest
