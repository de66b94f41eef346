#pragma once
// "报表模板设计窗口": the template as a grid of cells the user types into. Field panes
// insert "{caption}" (a single value) and "[caption]" (a column), the store name
// "<单位名称>"; open and save through the catalogue or any file; page set-up.

#include "controls/KVDialog.h"
#include "printing/PrintTemplateLogic.h"

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kv {

class TDataSet;

struct TDesignValues {
    QString PrintIndex;
    QString PrintType = QStringLiteral("M");  // "M" or "MD"
    TPrintFieldsArray Fields;
    TTemplateStore Store;
    TDataSet* Master = nullptr;  // for the preview
    TDataSet* Detail = nullptr;
    QString StoreName;
    bool RollPaper = false;
};

class TPrintDesignForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPrintDesignForm(TDesignValues values, QWidget* parent = nullptr);

    // Edits an existing catalogue row: loads its body (messages when it is missing).
    void loadEntry(const TTemplateEntry& entry);
    const std::optional<TTemplateEntry>& entry() const { return entry_; }
    TPrintTemplate templateFromGrid() const;
    void setTemplate(const TPrintTemplate& t);

    QTableWidget* grid;
    QListWidget* valueFields;
    QListWidget* columnFields;
    QSpinBox* fontBox;     // "字号", points
    QLabel* paperLabel;    // the page as set up
    QPushButton *insertValueButton, *insertColumnButton, *storeNameButton;
    QPushButton *openButton, *saveButton, *pageButton, *addRowButton, *deleteRowButton, *addColumnButton,
        *deleteColumnButton, *borderButton, *previewButton, *closeButton;

    void insertValue();
    void insertColumn();
    void insertStoreName();
    void openTemplate();
    void saveTemplate();
    void pageSetup();
    void preview();

    // Seams for the file dialogs of "其它地方" (empty: cancelled).
    static std::function<QString()>& OpenFileChooser();
    static std::function<QString()>& SaveFileChooser();

private:
    bool insertInto(const QString& text, bool fieldChosen);
    void showPaper();
    TDesignValues v_;
    std::optional<TTemplateEntry> entry_;
    TReportPaper paper_;
    double fontPt_ = 10;
};

}  // namespace kv
