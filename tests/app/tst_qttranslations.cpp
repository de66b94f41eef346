// Qt's standard dialogs in Chinese: the program's application object loads Qt's own
// translations at start, so the file dialogs (save and open) and the standard buttons
// read as a Chinese user expects, not "Look in", "File name", "Save", "Cancel".
#include "app/KvApplication.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QtTest>

using namespace kv;

namespace {

QStringList LabelTexts(QWidget& w) {
    QStringList out;
    for (QLabel* l : w.findChildren<QLabel*>()) out << l->text();
    for (QPushButton* b : w.findChildren<QPushButton*>()) out << b->text();
    return out;
}

}  // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
        if (!QFileInfo::exists(file))
            QSKIP("Qt's Chinese translations (qt6-translations-l10n) are not installed: the dialogs stay in English");
    }

    void standardButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << int(QDialogButtonBox::Save) << QStringLiteral("保存");
        QTest::newRow("open") << int(QDialogButtonBox::Open) << QStringLiteral("打开");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    }
    void standardButtons() {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box{QDialogButtonBox::StandardButtons(which)};
        QVERIFY2(box.button(which)->text().startsWith(text), qPrintable(box.button(which)->text()));
    }

    // The dialogs the program opens for a PDF copy and a workbook (Qt's own, as on a
    // desktop without a native one).
    void fileDialogs_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << QStringLiteral("保存");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << QStringLiteral("打开");
    }
    void fileDialogs() {
        QFETCH(int, mode);
        QFETCH(QString, accept);
        QFileDialog d(nullptr, QStringLiteral("导到Excel"), QDir::tempPath(), QStringLiteral("Excel工作簿 (*.xlsx)"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptMode(mode));
        const QStringList texts = LabelTexts(d);
        const QString all = texts.join(u'|');
        for (const char* english : {"Look in:", "File name:", "Files of type:", "&Save", "&Open", "Cancel"})
            QVERIFY2(!texts.contains(QString::fromLatin1(english)), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("查看")) || all.contains(QStringLiteral("查找范围")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("文件名")), qPrintable(all));
        QVERIFY2(all.contains(accept), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("取消")), qPrintable(all));
    }
};

// The program's own application object, as main() makes it.
int main(int argc, char** argv) {
    KvApplication app(argc, argv);
    TestQtTranslations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qttranslations.moc"
