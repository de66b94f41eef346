/*
 * A preview window for a report's pages. A page view draws the pages, and a row of buttons, each
 * bound to a function key, moves between pages and zooms. The same buttons print, save a PDF,
 * export to a spreadsheet, or pick a print layout. The print dialog, the PDF file chooser and the
 * printer check are static functions that can be replaced. setPages must run before the window is
 * used: it sets the paper, which buttons show or work, and the first page. PreviewReport
 * configures the options, then the pages, then shows the window, which deletes itself on close.
 */
#include "printing/PrevFormUnit.h"

#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/MessageService.h"
#include "platform/FreeMemory.h"
#include "platform/Settings.h"
#include "printing/ReportPageView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Marks an option that is a layout. Its choice is saved under "Set" plus the setting name; other
// options are saved under the name alone.
const QString kLayoutPrefix = QStringLiteral("设置:");
}

// A reference to one shared function, so assigning to it replaces the dialog for every window. The
// default runs the standard print dialog modally and reports whether it was accepted.
std::function<bool(QPrinter&, QWidget*)>& TPrevForm::PrintDialog() {
    static std::function<bool(QPrinter&, QWidget*)> dialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog d(&printer, parent);
        return RunModal(d) == QDialog::Accepted;
    };
    return dialog;
}

std::function<QString(const QString&)>& TPrevForm::PdfFileChooser() {
    static std::function<QString(const QString&)> chooser = [](const QString& proposed) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("保存PDF文件"), proposed, QStringLiteral("PDF (*.pdf)"));
    };
    return chooser;
}

// By default, true when the system lists at least one printer.
std::function<bool()>& TPrevForm::HasPrinter() {
    static std::function<bool()> has = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    return has;
}

TPrevForm::TPrevForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    // The window deletes itself when closed, so a pointer to it is void afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PrevForm"));
    setWindowTitle(QStringLiteral("打印预览窗口"));
    // Keeps the printer chosen in printer setup across prints.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);

    // Buttons never take focus, so their keys keep reaching the window. Each key is also bound in
    // keys_.
    auto button = [this](const QString& text, int key, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, slot);
        keys_.bind(key, b);
        return b;
    };
    // Each button says its key; the pages move by the keys that move a list.
    zoom100Button = button(QStringLiteral("F5 按1:1显示"), Qt::Key_F5, &TPrevForm::zoomOneToOne);
    wholePageButton = button(QStringLiteral("F6 整页显示"), Qt::Key_F6, &TPrevForm::zoomWholePage);
    firstButton = button(QStringLiteral("Home 第一页"), Qt::Key_Home, [this] { goToPage(1); });
    priorButton = button(QStringLiteral("PgUp 前一页"), Qt::Key_PageUp, [this] { goToPage(currentPage() - 1); });
    nextButton = button(QStringLiteral("PgDn 下一页"), Qt::Key_PageDown, [this] { goToPage(currentPage() + 1); });
    lastButton = button(QStringLiteral("End 末一页"), Qt::Key_End, [this] { goToPage(pageCount()); });
    printButton = button(QStringLiteral("F11 打印"), Qt::Key_F11, &TPrevForm::print);
    settingButton = button(QStringLiteral("F7 打印设置"), Qt::Key_F7, &TPrevForm::printSetting);
    excelButton = button(QStringLiteral("F9 导到Excel"), Qt::Key_F9, &TPrevForm::exportExcel);
    pdfButton = button(QStringLiteral("F8 PDF"), Qt::Key_F8, &TPrevForm::savePdf);
    closeButton = button(QStringLiteral("F4 关闭"), Qt::Key_F4, &QWidget::close);
    qApp->installEventFilter(this);  // the keys reach the buttons from the pages too
    // Hidden until setPages knows whether a layout choice or an export is offered.
    settingButton->setVisible(false);
    excelButton->setVisible(false);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (QToolButton* b : {zoom100Button, wholePageButton, firstButton, priorButton, nextButton, lastButton, printButton,
                           settingButton, excelButton, pdfButton, closeButton})
        bar->addWidget(b);
    bar->addStretch();

    preview = new TReportPageView(this);
    preview->setContextMenuPolicy(Qt::CustomContextMenu);
    popup = new QMenu(this);
    popup->addAction(QStringLiteral("打印机设定"), this, &TPrevForm::printerSetup);
    popup->addAction(QStringLiteral("放大"), this, &TPrevForm::zoomIn);
    popup->addAction(QStringLiteral("缩小"), this, &TPrevForm::zoomOut);
    connect(preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->popup(preview->mapToGlobal(at)); });

    status = new QLabel(this);
    status->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(preview, 1);
    layout->addWidget(status);
    resize(800, 575);
}

// Stops observing the data set so it no longer calls into a destroyed window.
TPrevForm::~TPrevForm() {
    if (excelData_) excelData_->removeObserver(this);
    ReleaseFreeMemorySoon();
}

// Observes the data set so that its destruction disables the export. The previous data set is
// unobserved first.
void TPrevForm::setExcelDataSet(TDataSet* data) {
    if (excelData_) excelData_->removeObserver(this);
    excelData_ = data;
    if (excelData_) excelData_->addObserver(this);
}

void TPrevForm::dataSetDestroyed(TDataSet&) {
    excelData_ = nullptr;
    excelButton->setEnabled(false);
}

void TPrevForm::setReport(const TReportLayout& layout) { setPages(TReportPages(layout)); }

// Drops the cached whole-report layout so report() rebuilds it from the new pages.
void TPrevForm::setPages(const TReportPages& pages) {
    pages_ = pages;
    all_.reset();
    ApplyPaper(*printer_, pages_.paper());
    settingButton->setVisible(PrintOptionMode);
    excelButton->setVisible(Excel.enabled());
    // A table the paper cannot hold is not printed cut: its page tells why instead.
    printButton->setEnabled(pages_.problem().isEmpty());
    pdfButton->setEnabled(pages_.problem().isEmpty());
    preview->setPages(pages_);
    preview->setCurrentPage(1);
    preview->fitInView();
    showStatus(false);
}

// Built on first use from the pages and kept until the next setPages.
const TReportLayout& TPrevForm::report() const {
    if (!all_) all_ = std::make_unique<TReportLayout>(pages_.all());
    return *all_;
}

int TPrevForm::pageCount() const { return preview->pageCount(); }
int TPrevForm::currentPage() const { return preview->currentPage(); }
double TPrevForm::zoomFactor() const { return preview->zoomFactor(); }
QString TPrevForm::statusText() const { return status->text(); }

// A space follows the comma only after a page move. For 12 pages, the status first reads
// "总共12页,第1页" and after PgDn reads "总共12页, 第2页".
void TPrevForm::showStatus(bool moved) {
    status->setText(QStringLiteral("总共") + QString::number(pageCount()) +
                    (moved ? QStringLiteral("页, 第") : QStringLiteral("页,第")) + QString::number(currentPage()) +
                    QStringLiteral("页"));
}

void TPrevForm::zoomOneToOne() { preview->setZoomFactor(1.0); }
void TPrevForm::zoomWholePage() { preview->fitInView(); }
void TPrevForm::zoomIn() { preview->setZoomFactor(preview->zoomFactor() + 1); }
// Above 1 the factor drops by whole steps, so 3.0 goes to 2.0. At or below 1 the view's own
// zoom-out takes over.
void TPrevForm::zoomOut() {
    if (preview->zoomFactor() > 1) preview->setZoomFactor(preview->zoomFactor() - 1);
    else preview->zoomOut();
}

void TPrevForm::goToPage(int page) {
    // With no pages the range is 1 to 1. PgDn on the last of 5 pages stays at 5.
    preview->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    showStatus(true);
}

void TPrevForm::print() {
    if (!HasPrinter()()) {
        ShowWarningOn(this, QStringLiteral("未安装打印机，可以按“F8 PDF”把报表保存为PDF文件"));
        return;
    }
    // A fresh printer each time, seeded with the setup printer's name and the report's paper, so
    // choices made in the print dialog do not carry over.
    QPrinter printer(QPrinter::HighResolution);
    // The printer chosen in "打印机设定" is offered first.
    if (!printer_->printerName().isEmpty()) printer.setPrinterName(printer_->printerName());
    ApplyPaper(printer, pages_.paper());
    if (!PrintDialog()(printer, this)) return;
    bool failed = false;
    const bool done = pageByPage(QStringLiteral("正在打印,请稍候..."), [&](const std::function<bool(int)>& progress) {
        failed = !PrintReportPages(pages_, printer, progress);
        return !failed;
    });
    // A stop from the progress window makes pageByPage return false, so a stopped print is not
    // reported as an error.
    if (failed && done) ShowErrorOn(this, QStringLiteral("打印过程发生错误"));
}

void TPrevForm::printerSetup() {
    if (!HasPrinter()()) {
        ShowWarningOn(this, QStringLiteral("未安装打印机"));
        return;
    }
    // The setup dialog edits printer_ directly, and later prints start from its printer name.
    QPageSetupDialog d(printer_.get(), this);
    RunModal(d);
}

void TPrevForm::printSetting() {
    if (!PrintOptionMode || PrintOptions.isEmpty()) return;
    // Layout items lose their prefix for display; layoutItem remembers it by index. The form
    // counts from 1 and PrintOptionIndex from 0. Cancelling or choosing the current option changes
    // nothing. A new choice is saved and applies only after the window is reopened.
    QStringList items = PrintOptions.split(u';', Qt::SkipEmptyParts);
    QList<bool> layoutItem;
    for (QString& item : items) {
        layoutItem << item.startsWith(kLayoutPrefix);
        if (layoutItem.last()) item = item.mid(kLayoutPrefix.size());
    }
    TSelectOptionForm form(QStringLiteral("打印设置"), items, PrintOptionIndex + 1, true, this);
    if (RunModal(form) != QDialog::Accepted) return;
    const int chosen = form.chosen() - 1;
    if (chosen < 0 || chosen == PrintOptionIndex) return;
    WriteSetting(layoutItem[chosen] ? QStringLiteral("Set") + PrintSettingName : PrintSettingName, QString::number(chosen));
    PrintOptionIndex = chosen;
    ShowWarningOn(this, QStringLiteral("请关闭打印预览窗口后，再重新打开"));
}

void TPrevForm::exportExcel() {
    // After the data set is destroyed, excelData_ is null and the button is disabled.
    TKVExcel excel;
    excel.DataSet = excelData_;
    excel.Export(Excel);
}

void TPrevForm::savePdf() {
    // Proposes the report name, or 报表 when it has none, in the documents folder, falling back to
    // home. ".pdf" is added when missing, so "月报" becomes "月报.pdf".
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    const QString name = (Excel.ReportName.isEmpty() ? QStringLiteral("报表") : Excel.ReportName) + QStringLiteral(".pdf");
    QString path = PdfFileChooser()(QDir(dir).filePath(name));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    bool failed = false;
    const bool done = pageByPage(QStringLiteral("正在保存PDF文件,请稍候..."), [&](const std::function<bool(int)>& progress) {
        failed = !SaveReportPdf(pages_, path, progress);
        return !failed;
    });
    if (failed && done) ShowErrorOn(this, QStringLiteral("PDF文件保存过程发生错误:") + QDir::toNativeSeparators(path));
}

// job receives a progress callback that returns false to stop, and the result is whether no stop
// was asked. With 20 pages or fewer, the callback is empty and the result is true. Otherwise the
// window updates and events are handled every tenth page (10, 20, 30…). A stop asked in between is
// seen at the next multiple of ten.
bool TPrevForm::pageByPage(const QString& caption, const std::function<bool(const std::function<bool(int)>&)>& job) {
    // A few pages go without a window; a long report shows its progress and may be stopped.
    constexpr int kQuietPages = 20;
    if (pages_.pageCount() <= kQuietPages) {
        job({});
        return true;
    }
    TKVThread progress;
    progress.Caption = caption;
    progress.ProgressBar2 = true;
    ProgressRun run(progress);
    progress.setItemCount(pages_.pageCount());
    bool stopped = false;
    job([&](int page) {
        if (page % 10 == 0) {
            progress.setItem(page);
            QCoreApplication::processEvents();
            stopped = progress.stopRequested();
        }
        return !stopped;
    });
    return !stopped;
}

void TPrevForm::keyPressEvent(QKeyEvent* e) {
    // Ctrl+P opens printer setup. Other keys go to the bound buttons, and unbound keys go on to
    // QWidget, which ignores them.
    if (e->key() == Qt::Key_P && e->modifiers() == Qt::ControlModifier) return printerSetup();
    if (keys_.press(e)) return;
    QWidget::keyPressEvent(e);
}

// Installed on the application, so a key pressed in any child of this window is handled as if
// pressed on the window. Keys of other windows, and of the window itself, pass through. The event
// is swallowed only when keyPressEvent leaves it accepted.
bool TPrevForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == this || w->window() != this) return false;
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return e->isAccepted();
}

// On its first show only, the window moves to the top-left corner of its screen's available area.
void TPrevForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (placed_) return;
    placed_ = true;
    if (QScreen* s = screen()) move(s->availableGeometry().topLeft());
}

void TPrevForm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // It moves there again each time it becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        if (QScreen* s = screen()) move(s->availableGeometry().topLeft());
}

TPrevForm* PreviewReport(const TReportDefinition& report, TDataSet& data, const TPreviewOptions& options, QWidget* owner) {
    auto* form = new TPrevForm(owner);
    form->PrintOptionMode = options.PrintOptionMode;
    form->PrintOptions = options.PrintOptions;
    form->PrintSettingName = options.PrintSettingName;
    // A negative index reads the saved choice under PrintSettingName, passing 0 as the default.
    // The options are set before setPages, which reads PrintOptionMode and Excel to decide which
    // buttons to show.
    form->PrintOptionIndex =
        options.PrintOptionIndex >= 0 ? options.PrintOptionIndex : ReadPrintOption(options.PrintSettingName, 0);
    if (options.Export) {
        form->Excel = ExcelExportFor(report, data);
        form->setExcelDataSet(&data);
    }
    form->setPages(TReportPages(report, data));
    form->show();
    return form;
}

}  // namespace kv
