// Fixed layouts: a list laid out on pages (rows per page, padding, totals on the last
// page, page footers), read back from a written PDF, cells wrapped in GBK bytes, the
// paper options, and the preview window with its paper setting.
#include "TestDatabase.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/GbkText.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/Settings.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString kDb = QString::fromUtf8(kDatabaseName);

// n goods rows G001.. with price 1.5 each and a name full of quotes and markup.
void addGoods(int n) {
    Transaction tx(kDb);
    for (int i = 1; i <= n; ++i)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,"
                                            "ENDPRODUCT_RECORD_ID,ENDPRODUCT_NAME,SELL_PRICE) VALUES(%1,'01',%2,%3,1.5)")
                                 .arg(Quoted(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'))),
                                      Quoted(QString::number(i)),
                                      Quoted(QStringLiteral("商品'%1\"<&>").arg(i)))));
    tx.commit();
}

TReportDefinition goodsList() {
    TReportDefinition r;
    r.title = QStringLiteral("商品列表");
    r.columns = {{QStringLiteral("序号"), {}, 4, Qt::AlignRight},
                 {QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"), 14},
                 {QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"), 24},
                 {QStringLiteral("售价"), QStringLiteral("SELL_PRICE"), 10, Qt::AlignRight, true, 2}};
    return r;
}

QStringList pageTexts(const TReportPage& p) {
    QStringList out;
    for (const TReportItem& it : p.items)
        if (it.kind == TReportItem::Text) out << it.text;
    return out;
}

// The words of a PDF page with their boxes, from pdftotext -bbox.
struct PdfWord {
    QString text;
    double x, y, right;
};
QList<QList<PdfWord>> pdfWords(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<PdfWord>> pages;
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (const QString& chunk : html.split(page).mid(1)) {
        QList<PdfWord> words;
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            QString t = m.captured(4);
            t.replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            t.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            words.push_back({t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
        }
        pages << words;
    }
    return pages;
}

}  // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void twoPageListWithTotalsOnTheLastPage();
    void groupSubtotals();
    void shortPagesArePadded_data();
    void shortPagesArePadded();
    void cellsWrapInGbkBytes();
    void paperOptions_data();
    void paperOptions();
    void previewPagesAndStatus();
    void paperSettingIsStored_data();
    void paperSettingIsStored();
    void printingWithoutPrinterSaysSo();
};

void TestReportEngine::twoPageListWithTotalsOnTheLastPage() {
    TestDatabase db;
    addGoods(45);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    q.setRecNo(7);
    TReportDefinition r = goodsList();
    r.rowsPerPage = 30;
    r.footerText = QStringLiteral("制表人:张三");
    const TReportLayout l = LayoutReport(r, q);
    QCOMPARE(q.recNo(), 7);  // back on its row
    QCOMPARE(l.pageCount(), 2);
    QCOMPARE(l.pages[0].detailRows, 30);
    QCOMPARE(l.pages[1].detailRows, 15);
    const QStringList first = pageTexts(l.pages[0]), last = pageTexts(l.pages[1]);
    QVERIFY(first.contains(QStringLiteral("共2页  第1页")));
    QVERIFY(last.contains(QStringLiteral("共2页  第2页")));
    QVERIFY(last.contains(QStringLiteral("制表人:张三")));
    QVERIFY(first.contains(QStringLiteral("商品名称")));  // column header on every page
    QVERIFY(last.contains(QStringLiteral("商品名称")));
    QVERIFY(!first.contains(QStringLiteral("合计")));
    QVERIFY(last.contains(QStringLiteral("合计")));
    QVERIFY(last.contains(QStringLiteral("67.50")));  // 45 x 1.5 through FormatMoney
    QVERIFY(last.contains(QStringLiteral("商品'45\"<&>")));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF pages cannot be read back");
    const QString pdf = db.dataDir() + QStringLiteral("/list.pdf");
    QVERIFY(SaveReportPdf(l, pdf));
    const auto pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 2);
    auto find = [](const QList<PdfWord>& words, const QString& t) {
        for (const PdfWord& w : words)
            if (w.text == t) return w;
        return PdfWord{{}, -1, -1, -1};
    };
    // Page 1 ends at row 30, page 2 begins with row 31 where row 1 stood. (Names are
    // looked for: the PDF's text map is reliable for them, not for every glyph.)
    auto name = [](int i) { return QStringLiteral("商品'%1\"<&>").arg(i); };
    QVERIFY(find(pages[0], name(30)).y > 0);
    QVERIFY(find(pages[0], name(31)).y < 0);
    const PdfWord n31 = find(pages[1], name(31)), n45 = find(pages[1], name(45));
    QVERIFY(n31.y > 0 && n45.y > n31.y);
    QCOMPARE(n31.y, find(pages[0], name(1)).y);
    // The total stands under the price column (both right-aligned), below the last row.
    const PdfWord total = find(pages[1], QStringLiteral("67.50"));
    QVERIFY(total.y > n45.y);
    QVERIFY(qAbs(total.right - find(pages[1], QStringLiteral("1.50")).right) < 1);
    QVERIFY(find(pages[0], QStringLiteral("67.50")).y < 0);
}

void TestReportEngine::groupSubtotals() {
    TestDatabase db;
    addGoods(5);
    ExecSql(kDb, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET NOTE = '一类' WHERE ENDPRODUCT_ID <= 'G002'"));
    ExecSql(kDb, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET NOTE = '二类', SELL_PRICE = 2 WHERE ENDPRODUCT_ID > 'G002'"));
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    TReportDefinition r = goodsList();
    r.groupField = QStringLiteral("NOTE");
    r.summaryLines = {QStringLiteral("审核:")};
    const TReportLayout l = LayoutReport(r, q);
    QCOMPARE(l.pages[0].detailRows, 5);
    QCOMPARE(l.pages[0].groupRows, 2);
    const QStringList t = pageTexts(l.pages[0]);
    // Each group closes with its subtotal under the price; the total of all follows.
    const qsizetype first = t.indexOf(QStringLiteral("一类 小计")), second = t.indexOf(QStringLiteral("二类 小计"));
    QVERIFY(first > t.indexOf(QStringLiteral("G002")) && first < t.indexOf(QStringLiteral("G003")));
    QCOMPARE(t.value(first + 1), QStringLiteral("3.00"));
    QVERIFY(second > t.indexOf(QStringLiteral("G005")));
    QCOMPARE(t.value(second + 1), QStringLiteral("6.00"));
    QCOMPARE(t.value(t.indexOf(QStringLiteral("合计")) + 1), QStringLiteral("9.00"));
    QVERIFY(t.indexOf(QStringLiteral("审核:")) > t.indexOf(QStringLiteral("合计")));
}

void TestReportEngine::shortPagesArePadded_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QList<int>>("fillers");
    QTest::newRow("no padding") << 5 << false << false << QList<int>{0};
    QTest::newRow("padded to 12") << 5 << true << false << QList<int>{7};
    QTest::newRow("summary stops one early") << 5 << true << true << QList<int>{6};
    QTest::newRow("full first page, padded last") << 14 << true << false << QList<int>{0, 10};
    QTest::newRow("exactly full") << 12 << true << false << QList<int>{0};
}

void TestReportEngine::shortPagesArePadded() {
    QFETCH(int, rows);
    QFETCH(bool, pad);
    QFETCH(bool, summary);
    QFETCH(QList<int>, fillers);
    TReportDefinition r = goodsList();
    r.rowsPerPage = 12;
    r.padRows = pad;
    r.isSummary = summary;
    std::vector<QStringList> data;
    for (int i = 0; i < rows; ++i) data.push_back({QString::number(i + 1), QStringLiteral("G"), QStringLiteral("x"), QStringLiteral("1")});
    const TReportLayout l = LayoutReportRows(r, data);
    QCOMPARE(l.pageCount(), fillers.size());
    for (int p = 0; p < l.pageCount(); ++p) QCOMPARE(l.pages[size_t(p)].fillerRows, fillers[p]);
}

void TestReportEngine::cellsWrapInGbkBytes() {
    TReportDefinition r;
    r.columns = {{QStringLiteral("名称"), QStringLiteral("A"), 14, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("规格"), QStringLiteral("B"), 5}};
    // 1 byte then Chinese: the 8th character would straddle byte 14, so it starts line 2.
    const QString name = QStringLiteral("a中华人民共和国万岁万岁");
    const TReportLayout l = LayoutReportRows(r, {{name, QStringLiteral("中华人民")}});
    QStringList texts = pageTexts(l.pages[0]);
    QVERIFY(texts.contains(QStringLiteral("a中华人民共和")));
    QVERIFY(texts.contains(QStringLiteral("国万岁万岁")));
    QVERIFY(texts.contains(QStringLiteral("中华")));  // cut, not wrapped: 5 bytes hold two characters
    for (const QString& t : texts) QVERIFY2(GbkLength(t) <= 14 || t == QStringLiteral("共1页  第1页"), qPrintable(t));
}

void TestReportEngine::paperOptions_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QSizeF>("page");
    QTest::newRow("A4") << QStringLiteral("A4") << QSizeF(210, 297);
    QTest::newRow("A4 landscape") << QStringLiteral("A4横向打印") << QSizeF(297, 210);
    QTest::newRow("A5 landscape") << QStringLiteral("A5横向打印") << QSizeF(210, 148);
    QTest::newRow("custom") << QStringLiteral("自定义:210 ×140") << QSizeF(210, 140);
    QTest::newRow("layout item") << QStringLiteral("设置:打印商品编码") << QSizeF(210, 297);
}

void TestReportEngine::paperOptions() {
    QFETCH(QString, option);
    QFETCH(QSizeF, page);
    QCOMPARE(PaperFromOption(option).sizeMm(), page);
    TReportDefinition r = goodsList();
    r.paper = PaperFromOption(option);
    QCOMPARE(LayoutReportRows(r, {}).pageMm, page);
}

void TestReportEngine::previewPagesAndStatus() {
    TestDatabase db;
    addGoods(45);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    TReportDefinition r = goodsList();
    r.rowsPerPage = 20;
    QPointer<TPrevForm> form = PreviewReport(r, q);
    QCOMPARE(form->pageCount(), 3);
    QCOMPARE(form->statusText(), QStringLiteral("总共3页,第1页"));
    QVERIFY(form->excelButton->isVisibleTo(form));
    QVERIFY(!form->settingButton->isVisibleTo(form));
    form->lastButton->click();
    QCOMPARE(form->currentPage(), 3);
    QCOMPARE(form->statusText(), QStringLiteral("总共3页, 第3页"));
    form->nextButton->click();
    QCOMPARE(form->currentPage(), 3);
    form->priorButton->click();
    QCOMPARE(form->statusText(), QStringLiteral("总共3页, 第2页"));
    form->zoom100Button->click();
    QCOMPARE(form->zoomFactor(), 1.0);
    form->popup->actions()[1]->trigger();  // 放大
    QCOMPARE(form->zoomFactor(), 2.0);
    // The PDF copy holds the same pages.
    const QString pdf = db.dataDir() + QStringLiteral("/p.pdf");
    TPrevForm::PdfFileChooser() = [&](const QString& proposed) {
        [&] { QVERIFY(proposed.endsWith(QStringLiteral("商品列表.pdf"))); }();
        return pdf;
    };
    form->pdfButton->click();
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(form.isNull());
}

void TestReportEngine::paperSettingIsStored_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("paper");     // stored under the name afterwards
    QTest::addColumn<QString>("layout");    // stored under "Set" + name
    QTest::addColumn<bool>("told");
    QTest::newRow("A5 landscape") << 0 << 2 << QStringLiteral("1") << QString() << true;
    QTest::newRow("custom") << 0 << 3 << QStringLiteral("2") << QString() << true;
    QTest::newRow("with goods code") << 0 << 5 << QString() << QStringLiteral("4") << true;
    QTest::newRow("same item") << 1 << 2 << QString() << QString() << false;
    QTest::newRow("closed") << 0 << 0 << QString() << QString() << false;
}

void TestReportEngine::paperSettingIsStored() {
    QFETCH(int, current);
    QFETCH(int, choose);
    QFETCH(QString, paper);
    QFETCH(QString, layout);
    QFETCH(bool, told);
    TestDatabase db;
    RecordMessages messages;
    auto* form = new TPrevForm;
    form->PrintOptionMode = true;
    form->PrintOptions = QStringLiteral("A4;A5横向打印;自定义:210 ×140;设置:不打印商品编码;设置:打印商品编码");
    form->PrintSettingName = QStringLiteral("RepStockInto");
    form->PrintOptionIndex = current;
    form->setReport(LayoutReportRows(goodsList(), {}));
    QVERIFY(form->settingButton->isVisibleTo(form));
    QStringList shown;
    {
        kv::ScopedModalScript script([&](QDialog& d) {
            auto& f = dynamic_cast<TSelectOptionForm&>(d);
            for (auto* item : f.items()) shown << item->text();
            if (choose == 0) return d.reject();
            f.setChosen(choose);
            f.okButton()->click();
        });
        form->settingButton->click();
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("A4"), QStringLiteral("A5横向打印"), QStringLiteral("自定义:210 ×140"),
                                 QStringLiteral("不打印商品编码"), QStringLiteral("打印商品编码")}));
    QCOMPARE(ReadSetting(QStringLiteral("RepStockInto")), paper);
    QCOMPARE(ReadSetting(QStringLiteral("SetRepStockInto")), layout);
    QCOMPARE(messages->texts().contains(QStringLiteral("请关闭打印预览窗口后，再重新打开")), told);
    delete form;
}

void TestReportEngine::printingWithoutPrinterSaysSo() {
    RecordMessages messages;
    auto* form = new TPrevForm;
    form->setReport(LayoutReportRows(goodsList(), {{QStringLiteral("1")}}));
    auto saved = TPrevForm::HasPrinter();
    TPrevForm::HasPrinter() = [] { return false; };
    bool dialog = false;
    auto savedDialog = TPrevForm::PrintDialog();
    TPrevForm::PrintDialog() = [&](QPrinter&, QWidget*) { return dialog = true; };
    QTest::keyClick(form, Qt::Key_F11);
    TPrevForm::HasPrinter() = saved;
    TPrevForm::PrintDialog() = savedDialog;
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("未安装打印机")});
    QCOMPARE(messages->messages[0].caption, QStringLiteral("提示信息"));
    QVERIFY(!dialog);
    delete form;
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
