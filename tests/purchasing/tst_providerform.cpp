// The provider window and its region window driven by keys: regions, a provider in
// a region, a contact, a stored document replaced, exported and deleted with its
// file, the delete refusals in order, Move, e-mail, and the provider pickers.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVDBEdit.h"
#include "controls/KVPanel.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/ProviderFormUnit.h"
#include "purchasing/ProviderLogic.h"
#include "purchasing/ProviderPickersUnit.h"
#include "purchasing/ProviderRegionFormUnit.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);

// Gives user U1, the id init sets as AppUserId, every right on one program so the window under
// test accepts add, edit and delete. The group id is looked up first because the program lookup
// needs it, and a zero or negative id fails the test before any row is written.
void grant(const QString& group, const QString& program) {
    const int g = ProgramGroupId(group);
    const int p = ProgramId(group, g, program);
    QVERIFY(g > 0 && p > 0);
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                       "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES('U1',%1,%2,'是','是','是','是','是','是','是')")
                            .arg(g)
                            .arg(p)));
}
// Sends the key to whichever widget has focus, as a user's keystroke would, so the window's own
// shortcuts must handle it; the window has to be active first or there is no focus widget to
// receive it.
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), k, m); }
// Selecting all before typing makes the new text replace what the field held rather than append to
// it, which matters when a field is retyped after a refused save.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    kvtest::TypeText(field, text);
}
// First column of the first row as text; the checks below join several columns with '/' so one
// query compares them all.
QString one(const QString& sql) { return QueryString(DB, sql); }
// Exact, recursive match on the item text; with duplicate names the first found is returned, and
// nullptr when none, so callers check it before use.
QTreeWidgetItem* nodeNamed(TKVTreeView* tree, const QString& name) {
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
// Writes a region row straight into the table, bypassing the region window; id, parent and name go
// through Quoted while the order is inserted as a bare number.
void region(const QString& id, const QString& prior, const QString& name, int order) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,PROVIDER_REGION_NAME,ORDER_ID) "
                                       "VALUES(%1,%2,%3,%4)")
                            .arg(Quoted(id), Quoted(prior), Quoted(name))
                            .arg(order)));
}
// Returns the written path, or an empty string if the file cannot be created; the QFile closes
// when it leaves scope, so the bytes are on disk before the form copies the file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(body);
    return path;
}
// Empty when the file is missing or unreadable, so a removed or never-stored file fails a content
// comparison.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestProviderForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function: the user id matches the one grant writes rights for, the
    // apostrophe in the user name checks that CREATE_NAME is stored intact, and AppToday is the
    // date the picker test stamps on its today row.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppToday = QDate::currentDate().toString(Qt::ISODate);
    }

    void regionWindowKeepsItsTree() {
        TestDatabase t;
        grant(QStringLiteral("基本数据录入编辑"), QStringLiteral("厂商区域资料录入编辑"));
        RecordMessages rec;
        auto* w = new TProviderRegionForm;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Adding with the root selected files the new region directly under it; the parent id G001
        // and order 1 checked below come from that root and this being its first child.
        w->tree->setCurrentItem(w->tree->rootNode());
        key(Qt::Key_F5);
        // The recorded message texts go into the failure output to show why the window refused to
        // enter editing.
        QVERIFY2(w->Query.editing(), qPrintable(rec->texts().join('|')));
        type(w->nameEdit, QStringLiteral("华东'区"));
        key(Qt::Key_F8);
        // Editing must end after F8, meaning the save went through.
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(one(QStringLiteral("SELECT PRIOR_ID || '/' || ORDER_ID || '/' || CREATE_NAME FROM KV_PROVIDER_REGION_TABLE")),
                 QStringLiteral("G001/1/王'小明"));
        QTreeWidgetItem* east = nodeNamed(w->tree, QStringLiteral("华东'区"));
        QVERIFY(east);
        w->tree->setCurrentItem(east);
        // A child added with 华东'区 selected; the count of two below shows it was stored as a second
        // region.
        key(Qt::Key_F5);
        type(w->nameEdit, QStringLiteral("上海"));
        key(Qt::Key_F8);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_REGION_TABLE")), 2);
        const QString shanghai = one(QStringLiteral("SELECT PROVIDER_REGION_ID FROM KV_PROVIDER_REGION_TABLE WHERE PROVIDER_REGION_NAME = '上海'"));
        // A provider placed directly in 上海 gives that region something that must block its delete.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                           "VALUES('P1','A1','甲',") + Quoted(shanghai) + QStringLiteral(")")));
        // Refusals: the root, a region with sub-regions, a region with providers.
        rec->answers = {true, true, true};
        // Each F7 gets a queued yes in case it asks to confirm; the three expected messages follow
        // the same order as the nodes: root, a region with children, a region with a provider.
        w->tree->setCurrentItem(w->tree->rootNode());
        key(Qt::Key_F7);
        w->tree->setCurrentItem(east);
        key(Qt::Key_F7);
        east->setExpanded(true);
        w->tree->setCurrentItem(nodeNamed(w->tree, QStringLiteral("上海")));
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("根节点不能删除"), QStringLiteral("请先删除该供货厂商区域的下级供货厂商区域"),
                                            QStringLiteral("在厂商资料管理窗口该厂商区域下有厂商资料，该厂商区域不能被删除")}));
        // Still two rows, so none of the three deletes removed anything.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_REGION_TABLE")), 2);
        // Screenshot only when KV_SHOT is set; the test passes either way.
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/provider_region.png"));
        w->close();
        delete w;
    }

    void providerWithContactAndDocument() {
        TestDatabase t;
        grant(QStringLiteral("商品采购管理"), QStringLiteral("厂商资料录入编辑"));
        QTemporaryDir files;
        QStringList opened;
        QString chosen;
        // DesktopOpener and FileOpenChooser are static hooks shared by every TProviderForm; these
        // lambdas capture the locals opened and chosen by reference, which is why both hooks are
        // reset at the end before those locals go out of scope.
        TProviderForm::DesktopOpener() = [&](const QUrl& u) { opened << u.toString(); };
        TProviderForm::FileOpenChooser() = [&] { return chosen; };
        RecordMessages rec;
        {
            // No region yet: a provider cannot be filed.
            TProviderForm empty;
            // The empty form lives in its own block so it is destroyed before the regions below
            // exist; with no region rows at all, adding is refused.
            empty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&empty));
            empty.activateWindow();
            empty.button_add->click();
            QCOMPARE(rec->texts().value(0), QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“厂商区域录入编辑”窗口输入厂商区域资料"));
            // Cleared so value(0) further down reads the next message, not this one.
            rec->clear();
        }
        // R1 under the root with R2 under it, and R3 a second top-level region holding provider
        // S9.
        region(QStringLiteral("R1"), QStringLiteral("G001"), QStringLiteral("华东"), 1);
        region(QStringLiteral("R2"), QStringLiteral("R1"), QStringLiteral("上海"), 1);
        region(QStringLiteral("R3"), QStringLiteral("G001"), QStringLiteral("华南"), 2);
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                           "VALUES('S9','A9','南方','R3')")));
        auto* w = new TProviderForm;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The form opens on the root, which lists the providers of every region below it, hence
        // S9's one row.
        QCOMPARE(w->Query.recordCount(), 1);
        w->button_add->click();
        // Adding is refused while the root is the current node, and no row is begun.
        QCOMPARE(rec->texts().value(0), QStringLiteral("不能选择根节点"));
        QVERIFY(!w->Query.editing());
        w->tree->rootNode()->setExpanded(true);
        QTreeWidgetItem* east = nodeNamed(w->tree, QStringLiteral("华东"));
        east->setExpanded(true);
        w->tree->setCurrentItem(nodeNamed(w->tree, QStringLiteral("上海")));
        // 上海 has no provider of its own or below it, so the list is empty.
        QCOMPARE(w->Query.recordCount(), 0);
        key(Qt::Key_F5);
        // F5 must put the main query in Insert state; the messages are printed if it did not.
        QVERIFY2(w->Query.state() == DataSetState::Insert, qPrintable(rec->texts().join('|')));
        type(w->codeEdit, QStringLiteral("P'01"));
        type(w->nameEdit, QStringLiteral("王'记批发"));
        key(Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        // Region R2 is the node selected at F5; the record id's leading A and the creator name are
        // filled in by the form, not typed.
        QCOMPARE(one(QStringLiteral("SELECT PROVIDER_REGION_ID || '/' || SUBSTR(PROVIDER_RECORD_ID,1,1) || '/' || CREATE_NAME FROM "
                                    "KV_PROVIDER_TABLE WHERE PROVIDER_ID = 'P''01'")),
                 QStringLiteral("R2/A/王'小明"));
        // Kept to check the note, contact and document rows, which hang off this provider's record
        // id.
        const QString recordId = one(QStringLiteral("SELECT PROVIDER_RECORD_ID FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID = 'P''01'"));
        // The parent region lists its sub-region's providers unless the box says otherwise.
        w->tree->setCurrentItem(east);
        // 华东 is R1, whose sub-region R2 holds the new provider.
        QCOMPARE(w->Query.recordCount(), 1);
        w->onlyThisRegion->setChecked(true);
        QCOMPARE(w->Query.recordCount(), 0);
        w->onlyThisRegion->setChecked(false);
        // After unchecking, the list shows the provider again as its current row.
        QCOMPARE(w->Query.fieldByName(QStringLiteral("PROVIDER_NAME")).asString(), QStringLiteral("王'记批发"));

        // A repeated code is refused; a repeated name is asked about.
        key(Qt::Key_F5);
        // Same code as the saved provider, with a different name.
        type(w->codeEdit, QStringLiteral("P'01"));
        type(w->nameEdit, QStringLiteral("别家"));
        rec->clear();
        key(Qt::Key_F8);
        // Still editing: a duplicate code is refused outright, with no question.
        QVERIFY(w->Query.editing());
        QCOMPARE(rec->texts().value(0), QStringLiteral("厂商编号重复"));
        // Pages cannot change under a row being added.
        rec->clear();
        // The tab bar's Right key tries to switch page; the page stays on basic while the insert
        // is pending.
        QTest::keyClick(w->PageControl1->tabBar(), Qt::Key_Right);
        QCOMPARE(w->PageControl1->currentWidget(), w->basicPage);
        QCOMPARE(rec->texts().value(0), QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
        // A fresh code now, but the same name as P'01.
        type(w->codeEdit, QStringLiteral("P02"));
        type(w->nameEdit, QStringLiteral("王'记批发"));
        rec->clear();
        // One yes queued for the duplicate-name question, so the save proceeds.
        rec->answers = {true};
        key(Qt::Key_F8);
        QCOMPARE(rec->texts().value(0), QStringLiteral("已有该名称的厂商资料，厂商名称重复,是否保存 ?"));
        QVERIFY(!w->Query.editing());
        // Two rows with that name: the answer let the duplicate through.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_TABLE WHERE PROVIDER_NAME = '王''记批发'")), 2);
        // Back to P'01, so the e-mail, note, contact and document work below belongs to it.
        QVERIFY(w->Query.locate({QStringLiteral("PROVIDER_ID")}, {QStringLiteral("P'01")}));

        // E-mail: none on file, then the desktop's mail handler.
        rec->clear();
        // With no address stored the button only reports it; opened stays empty, as value(0) below
        // shows.
        w->emailEdit->clickButton();
        QCOMPARE(rec->texts().value(0), QStringLiteral("此厂商没有电子邮件地址"));
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE KV_PROVIDER_TABLE SET PROVIDER_EMAIL = 'wang@example.com' WHERE PROVIDER_ID = 'P''01'")));
        // Refresh rereads the row so the form sees the address written directly to the table.
        w->Query.refresh();
        w->emailEdit->clickButton();
        QCOMPARE(opened.value(0), QStringLiteral("mailto:wang@example.com"));

        // The note: its row is made by the first edit.
        w->PageControl1->setCurrentWidget(w->notePage);
        // No note row exists yet, so edit starts an insert.
        key(Qt::Key_F6);
        QVERIFY(w->QyNote.state() == DataSetState::Insert);
        w->QyNote.fieldByName(QStringLiteral("PROVIDER_NOTE")).setValue(QStringLiteral("月结三十天"));
        key(Qt::Key_F8);
        // The note row is keyed by the provider's record id.
        QCOMPARE(one(QStringLiteral("SELECT PROVIDER_RECORD_ID || PROVIDER_NOTE FROM KV_PROVIDER_NOTE_TABLE")), recordId + QStringLiteral("月结三十天"));
        key(Qt::Key_F6);
        // Now that the row exists, F6 edits it instead.
        QVERIFY(w->QyNote.state() == DataSetState::Edit);
        key(Qt::Key_F9);

        // A contact.
        w->PageControl1->setCurrentWidget(w->basicPage);
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/provider_basic.png"));
        // Ctrl+B moves from the basic page to the contact page.
        key(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(w->PageControl1->currentWidget(), w->contactPage);
        key(Qt::Key_F5);
        // The active flag is appended to the failure output to tell an unopened contact query from
        // a refused insert.
        QVERIFY2(w->QyContact.state() == DataSetState::Insert, qPrintable(rec->texts().join('|') + QString::number(w->QyContact.active())));
        type(w->contactNameEdit, QStringLiteral("李四"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyContact.editing(), qPrintable(rec->texts().join('|')));
        // Only the name was typed; order 1 as the first contact and sex 男 are filled in by the
        // form.
        QCOMPARE(one(QStringLiteral("SELECT PROVIDER_RECORD_ID || '/' || ORDER_ID || '/' || RELATION_MAN_SEX FROM KV_PROVIDER_RELATION_MAN_TABLE")),
                 recordId + QStringLiteral("/1/男"));

        // A stored document, then replaced after the question; Cancel is off once stored.
        w->PageControl1->setCurrentWidget(w->filePage);
        key(Qt::Key_F5);
        type(w->fileTitleEdit, QStringLiteral("合同"));
        chosen = writeFile(files, QStringLiteral("合同一.txt"), "first");
        // The chooser hook returns chosen, so the click files 合同一.txt without a dialog.
        w->fileNameEdit->clickButton();
        QVERIFY(w->QyFile.editing());
        QVERIFY(!w->button_cancel->isEnabled());
        key(Qt::Key_F8);
        QVERIFY2(!w->QyFile.editing(), qPrintable(rec->texts().join('|')));
        const QString fileId = one(QStringLiteral("SELECT FILE_RECORD_ID FROM KV_PROVIDER_FILE_TABLE"));
        // Stored documents get record ids starting with Z, and the file is stored under that id,
        // not under its own name.
        QVERIFY(fileId.startsWith(QLatin1Char('Z')));
        QCOMPARE(one(QStringLiteral("SELECT FILE_SAVE_NAME || '/' || FILE_TITLE_NAME FROM KV_PROVIDER_FILE_TABLE")), QStringLiteral("合同一.txt/合同"));
        QCOMPARE(readFile(ProviderFilePath(fileId)), QByteArray("first"));
        // Editing the same row: a new pick asks before replacing, and the stored copy keeps the
        // same id.
        key(Qt::Key_F6);
        chosen = writeFile(files, QStringLiteral("合同二.txt"), "second");
        rec->clear();
        rec->answers = {true};
        w->fileNameEdit->clickButton();
        QCOMPARE(rec->texts().value(0), QStringLiteral("以前保存的文件\"合同一.txt\"将被新选的文件替换，是否继续 ?"));
        key(Qt::Key_F8);
        // Same path, new contents: the replacement overwrote the stored copy under the old id.
        QCOMPARE(readFile(ProviderFilePath(fileId)), QByteArray("second"));
        QCOMPARE(one(QStringLiteral("SELECT FILE_SAVE_NAME FROM KV_PROVIDER_FILE_TABLE")), QStringLiteral("合同二.txt"));
        // Export and view outside editing.
        const QString exported = files.path() + QStringLiteral("/out.txt");
        // Outside editing the button asks what to do through FileActionChooser; 1 exports to the
        // path FileSaveChooser returns.
        TProviderForm::FileActionChooser() = [](QWidget*) { return 1; };
        TProviderForm::FileSaveChooser() = [&](const QString&) { return exported; };
        rec->clear();
        w->fileNameEdit->clickButton();
        QCOMPARE(readFile(exported), QByteArray("second"));
        QCOMPARE(rec->texts().value(0), QStringLiteral("文件成功导出到：") + exported);
        // 2 views the document; the opener gets a path ending in the saved name rather than the
        // stored id.
        TProviderForm::FileActionChooser() = [](QWidget*) { return 2; };
        w->fileNameEdit->clickButton();
        QVERIFY2(opened.last().endsWith(QStringLiteral("合同二.txt")), qPrintable(opened.last()));
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/provider_files.png"));

        // Delete refusals in order: documents, contacts; the document goes with its file.
        w->PageControl1->setCurrentWidget(w->basicPage);
        rec->clear();
        // Three yes answers queued for any confirmations the deletes ask.
        rec->answers = {true, true, true};
        key(Qt::Key_F7);
        // The basic-page delete is refused first because the provider has documents.
        QCOMPARE(rec->texts().value(0), QStringLiteral("有该厂商的相关文档纪录，请先删除该厂商的相关文档纪录"));
        w->PageControl1->setCurrentWidget(w->filePage);
        // On the document page F7 removes the row and its stored file together.
        key(Qt::Key_F7);
        QVERIFY(!QFile::exists(ProviderFilePath(fileId)));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_FILE_TABLE")), 0);
        w->PageControl1->setCurrentWidget(w->basicPage);
        rec->clear();
        // With the documents gone, the next refusal is for contacts.
        key(Qt::Key_F7);
        QCOMPARE(rec->texts().value(0), QStringLiteral("有该厂商的联系人员纪录，请先删除该厂商的联系人员纪录"));

        // Move to another region: stock documents keep theirs.
        {
            // ScopedModalScript runs this lambda on the modal dialog that Button_Other opens while
            // the block lasts; it picks 华南 and confirms.
            ScopedModalScript s([](QDialog& d) {
                auto& picker = static_cast<TSelectTreeForm&>(d);
                QCOMPARE(picker.windowTitle(), QStringLiteral("移往厂商区域选择窗口"));
                picker.tree()->setCurrentItem(picker.tree()->findItems(QStringLiteral("华南"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
                picker.okButton()->click();
            });
            w->Button_Other->click();
        }
        // R3 is 华南's id, so the provider was moved there.
        QCOMPARE(one(QStringLiteral("SELECT PROVIDER_REGION_ID FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID = 'P''01'")), QStringLiteral("R3"));

        // Printing the provider list and the contact list.
        w->PageControl1->setCurrentWidget(w->basicPage);
        // F11 on the basic page opens a preview, found by scanning the visible top-level widgets.
        key(Qt::Key_F11);
        TPrevForm* preview = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(top); p && p->isVisible()) preview = p;
        QVERIFY(preview);
        QCOMPARE(preview->pageCount(), 1);
        if (qEnvironmentVariableIsSet("KV_SHOT")) QVERIFY(preview->grab().save(QStringLiteral("/tmp/provider_list_print.png")));
        preview->close();
        w->close();
        delete w;
        // Static hooks reset so later tests get no lambda that still refers to this test's locals.
        TProviderForm::FileOpenChooser() = nullptr;
        TProviderForm::DesktopOpener() = [](const QUrl&) {};
    }

    void pickerChangesOnlyOwnOrTodaysRows() {
        TestDatabase t;
        // Both providers belong to another user; P1 was made on an earlier day, P2 is stamped with
        // AppToday.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID,"
                                           "CREATE_NAME,CREATE_DATE) VALUES('P1','A1','甲','R1','别人','2020-01-02'),"
                                           "('P2','A2','乙','R1','别人',") + Quoted(AppToday) + QStringLiteral(")")));
        RecordMessages rec;
        TSelectProviderForm picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.Query.locate({QStringLiteral("PROVIDER_ID")}, {QStringLiteral("P1")}));
        if (qEnvironmentVariableIsSet("KV_SHOT")) picker.grab().save(QStringLiteral("/tmp/select_provider.png"));
        // Edit and delete on P1 are each refused with a message, and editing never begins.
        picker.button_edit->click();
        QVERIFY(!picker.Query.editing());
        picker.button_delete->click();
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("该厂商资料不是您当天录入的，不能被编辑,只能在厂商资料录入编辑窗口里编辑"),
                                            QStringLiteral("该厂商资料不是您当天录入的，不能被删除,只能在厂商资料录入编辑窗口里删除")}));
        QVERIFY(picker.Query.locate({QStringLiteral("PROVIDER_ID")}, {QStringLiteral("P2")}));
        // P2, though created by another user, was created today and is editable.
        picker.button_edit->click();
        QVERIFY(picker.Query.editing());
        picker.button_cancel->click();
        // After cancel the picker still reports the current row as its provider.
        QCOMPARE(picker.providerId(), QStringLiteral("P2"));

        // The name-and-code picker needs both.
        TFindProviderForm find;
        rec->clear();
        // Only the name is filled, so F3 asks for the code and the dialog is not accepted.
        find.EditName->setText(QStringLiteral("乙"));
        QTest::keyClick(&find, Qt::Key_F3);
        QCOMPARE(rec->texts().value(0), QStringLiteral("必须输入厂商编号"));
        QCOMPARE(find.result(), int(QDialog::Rejected));

        // The display finds a provider by code and name.
        TSelectProviderShowForm shown(QStringLiteral("P2"), QStringLiteral("乙"));
        // The display form looks the provider up on construction; code and name must both match.
        QVERIFY(shown.found());
        if (qEnvironmentVariableIsSet("KV_SHOT")) {
            shown.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shown));
            shown.grab().save(QStringLiteral("/tmp/provider_show.png"));
            find.show();
            QVERIFY(QTest::qWaitForWindowExposed(&find));
            find.grab().save(QStringLiteral("/tmp/find_provider.png"));
        }
        // P2 with P1's name: the code alone does not find it.
        TSelectProviderShowForm missing(QStringLiteral("P2"), QStringLiteral("甲"));
        QVERIFY(!missing.found());
    }
};

// QTEST_MAIN makes a QApplication, which the windows need.
QTEST_MAIN(TestProviderForm)
#include "tst_providerform.moc"
