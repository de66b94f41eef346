#pragma once
// "打印预览窗口": the one preview of every fixed layout. Zoom, page moves, printing
// through the system's printers, a PDF copy, the report's paper option and the export
// of its data to a spreadsheet. Modeless; frees itself when closed. Only the page shown
// is made: a report of thousands of pages opens at once.

#include "controls/ButtonKeys.h"
#include "data/DataSet.h"
#include "printing/KVExcelUnit.h"
#include "printing/ReportEngine.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPrinter;
class QToolButton;

namespace kv {

class TReportPageView;

class TPrevForm : public QWidget, private DataSetObserver {
    Q_OBJECT
public:
    explicit TPrevForm(QWidget* owner = nullptr);
    ~TPrevForm() override;

    // Paper option of the report ("打印设置").
    bool PrintOptionMode = false;
    QString PrintOptions;       // "A4;A4横向打印"; items "设置:..." are layout choices
    QString PrintSettingName;   // layout choices are stored under "Set" + this name
    int PrintOptionIndex = 0;
    // Export ("导到Excel"): shown when the fields are given.
    TExcelExport Excel;
    void setExcelDataSet(TDataSet* data);

    // Hands the pages to the preview; shows page 1.
    void setReport(const TReportLayout& layout);
    void setPages(const TReportPages& pages);
    const TReportPages& pages() const { return pages_; }
    // Every page made (a test reads the items; a long report makes them all here).
    const TReportLayout& report() const;

    int pageCount() const;
    int currentPage() const;  // 1-based
    QString statusText() const;
    double zoomFactor() const;

    // The commands, as the buttons run them.
    void zoomOneToOne();
    void zoomWholePage();
    void zoomIn();
    void zoomOut();
    void goToPage(int page);  // 1-based, kept inside the pages
    void print();
    void printerSetup();
    void printSetting();
    void exportExcel();
    void savePdf();

    QToolButton* zoom100Button;
    QToolButton* wholePageButton;
    QToolButton* firstButton;
    QToolButton* priorButton;
    QToolButton* nextButton;
    QToolButton* lastButton;
    QToolButton* printButton;
    QToolButton* settingButton;
    QToolButton* excelButton;
    QToolButton* pdfButton;
    QToolButton* closeButton;
    TReportPageView* preview;
    QLabel* status;
    QMenu* popup;

    // Seams: the printer dialog (false: cancelled), the PDF file (empty: cancelled),
    // whether the system has a printer.
    static std::function<bool(QPrinter&, QWidget*)>& PrintDialog();
    static std::function<QString(const QString& proposedPath)>& PdfFileChooser();
    static std::function<bool()>& HasPrinter();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void dataSetDestroyed(TDataSet&) override;
    void showStatus(bool moved);
    // Runs a job page by page with the progress window; false when it was stopped.
    bool pageByPage(const QString& caption, const std::function<bool(const std::function<bool(int)>&)>& job);
    std::unique_ptr<QPrinter> printer_;
    ButtonKeys keys_;  // every button on its key, wherever the focus is in the window
    TReportPages pages_;
    mutable std::unique_ptr<TReportLayout> all_;
    TDataSet* excelData_ = nullptr;
    bool placed_ = false;
};

struct TPreviewOptions {
    bool PrintOptionMode = false;
    QString PrintOptions;
    QString PrintSettingName;
    int PrintOptionIndex = -1;  // -1: read from the setting name
    bool Export = true;          // offer "导到Excel" over the report's columns
};

// Lays the report out over the data set and shows it in a new preview window.
TPrevForm* PreviewReport(const TReportDefinition& report, TDataSet& data, const TPreviewOptions& options = {},
                         QWidget* owner = nullptr);

}  // namespace kv
