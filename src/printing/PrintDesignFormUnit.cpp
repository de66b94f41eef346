/*
 * Builds the template-design dialog. A QTableWidget holds the template: its cells, row heights and
 * column widths. The field lists and buttons append placeholders to the current cell. setTemplate
 * copies a TPrintTemplate into the grid, turning millimetres into whole pixels at 4 per
 * millimetre, and templateFromGrid reads it back by dividing, so a size keeps only pixel precision
 * (30.1 mm becomes 120 px and returns as 30 mm). A row's border flag lives in the UserRole data of
 * its vertical header item. Open and save go either to the template store's catalogue or to a JSON
 * file, and preview shows the grid as it stands in a new preview window.
 */
#include "printing/PrintDesignFormUnit.h"

#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "printing/PrevFormUnit.h"
#include "printing/SavePrintTableEditFormUnit.h"
#include "printing/TemplateDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
// The scale between template millimetres and grid pixels: a 30 mm column is 120 pixels wide and a
// 6 mm row is 24 pixels high.
constexpr double kPixelsPerMm = 4;
const QString kFileFilter = QStringLiteral("报表模板 (*.json);;所有文件 (*)");
}

// The function object is static and returned by reference, so assigning to it replaces the dialog
// for every later call; openTemplate treats an empty path as cancel.
std::function<QString()>& TPrintDesignForm::OpenFileChooser() {
    static std::function<QString()> chooser = [] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("打开报表模板"), {}, kFileFilter);
    };
    return chooser;
}

// Replaceable in the same way as OpenFileChooser; saveTemplate stops on an empty path.
std::function<QString()>& TPrintDesignForm::SaveFileChooser() {
    static std::function<QString()> chooser = [] {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("保存报表模板"), {}, kFileFilter);
    };
    return chooser;
}

// Builds all widgets first, then loads an empty six-row template of the given print type, so the
// grid starts with six rows and whatever columns, paper and font a default TPrintTemplate carries.
TPrintDesignForm::TPrintDesignForm(TDesignValues values, QWidget* parent) : TKVDialog(parent), v_(std::move(values)) {
    setWindowTitle(QStringLiteral("报表模板设计窗口"));
    grid = new QTableWidget(this);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);

    valueFields = new QListWidget(this);
    columnFields = new QListWidget(this);
    // A field can appear in both lists, one for each of its AsValue and AsColumn flags.
    for (const TPrintFields& f : v_.Fields) {
        if (f.AsValue) valueFields->addItem(f.Caption);
        if (f.AsColumn) columnFields->addItem(f.Caption);
    }
    // setAutoDefault(false) keeps the button from becoming the dialog's default, so pressing Enter
    // while editing the grid does not click it.
    auto button = [this](const QString& text, void (TPrintDesignForm::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    insertValueButton = button(QStringLiteral("插入单值字段"), &TPrintDesignForm::insertValue);
    insertColumnButton = button(QStringLiteral("插入列字段"), &TPrintDesignForm::insertColumn);
    storeNameButton = button(QStringLiteral("插入单位名称"), &TPrintDesignForm::insertStoreName);
    openButton = button(QStringLiteral("打开"), &TPrintDesignForm::openTemplate);
    saveButton = button(QStringLiteral("保存"), &TPrintDesignForm::saveTemplate);
    pageButton = button(QStringLiteral("页面设置"), &TPrintDesignForm::pageSetup);
    previewButton = button(QStringLiteral("预览"), &TPrintDesignForm::preview);
    closeButton = button(QStringLiteral("关闭[F12]"), &TPrintDesignForm::reject);
    bindKey(Qt::Key_F12, closeButton);
    addRowButton = new QPushButton(QStringLiteral("增加行"), this);
    connect(addRowButton, &QPushButton::clicked, this, [this] {
        // The new row goes below the current row, or at the end when no row is current: with row 2
        // current it is inserted at index 3, 6 mm (24 px) high.
        const int at = grid->currentRow() < 0 ? grid->rowCount() : grid->currentRow() + 1;
        grid->insertRow(at);
        grid->setRowHeight(at, int(6 * kPixelsPerMm));
    });
    deleteRowButton = new QPushButton(QStringLiteral("删除行"), this);
    connect(deleteRowButton, &QPushButton::clicked, this, [this] {
        if (grid->currentRow() >= 0) grid->removeRow(grid->currentRow());
    });
    addColumnButton = new QPushButton(QStringLiteral("增加列"), this);
    connect(addColumnButton, &QPushButton::clicked, this, [this] {
        // Same rule as rows: after the current column or at the end, 30 mm (120 px) wide.
        const int at = grid->currentColumn() < 0 ? grid->columnCount() : grid->currentColumn() + 1;
        grid->insertColumn(at);
        grid->setColumnWidth(at, int(30 * kPixelsPerMm));
    });
    deleteColumnButton = new QPushButton(QStringLiteral("删除列"), this);
    connect(deleteColumnButton, &QPushButton::clicked, this, [this] {
        // The last column is never removed, so the grid keeps at least one column.
        if (grid->currentColumn() >= 0 && grid->columnCount() > 1) grid->removeColumn(grid->currentColumn());
    });
    borderButton = new QPushButton(QStringLiteral("表格线"), this);
    // Toggles the border of the current row by flipping the UserRole flag on its header item,
    // creating the item when the row has none. The " 框" mark after the row number shows the state,
    // and templateFromGrid reads the flag.
    connect(borderButton, &QPushButton::clicked, this, [this] {
        const int r = grid->currentRow();
        if (r < 0) return ShowWarningOn(this, QStringLiteral("请先选择单元格"));
        auto* h = grid->verticalHeaderItem(r);
        if (!h) grid->setVerticalHeaderItem(r, h = new QTableWidgetItem);
        const bool on = !h->data(Qt::UserRole).toBool();
        h->setData(Qt::UserRole, on);
        h->setText(QString::number(r + 1) + (on ? QStringLiteral(" 框") : QString()));
    });
    // These five buttons are made directly rather than through the helper, so autoDefault is
    // turned off here.
    for (QPushButton* b : {addRowButton, deleteRowButton, addColumnButton, deleteColumnButton, borderButton}) b->setAutoDefault(false);

    fontBox = new QSpinBox(this);
    fontBox->setRange(6, 36);
    // fontPt_ follows only user changes; setTemplate silences this signal and sets fontPt_ itself.
    connect(fontBox, &QSpinBox::valueChanged, this, [this](int pt) { fontPt_ = pt; });
    paperLabel = new QLabel(this);

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {openButton, saveButton, pageButton, addRowButton, deleteRowButton, addColumnButton, deleteColumnButton,
                           borderButton, previewButton, closeButton})
        tools->addWidget(b);
    tools->addWidget(new QLabel(QStringLiteral("字号"), this));
    tools->addWidget(fontBox);
    tools->addWidget(paperLabel);
    tools->addStretch();
    auto* fields = new QVBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("单值字段 {…}"), this));
    fields->addWidget(valueFields, 1);
    fields->addWidget(insertValueButton);
    fields->addWidget(new QLabel(QStringLiteral("列字段 […]"), this));
    fields->addWidget(columnFields, 1);
    fields->addWidget(insertColumnButton);
    fields->addWidget(storeNameButton);
    auto* body = new QHBoxLayout;
    body->addLayout(fields);
    body->addWidget(grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(body, 1);
    resize(980, 600);

    TPrintTemplate empty;
    empty.type = v_.PrintType;
    empty.rows.resize(6);
    setTemplate(empty);
}

void TPrintDesignForm::showPaper() {
    const QSizeF s = paper_.sizeMm();
    paperLabel->setText(QStringLiteral("纸张:%1×%2毫米").arg(s.width()).arg(s.height()));
}

void TPrintDesignForm::setTemplate(const TPrintTemplate& t) {
    paper_ = t.paper;
    {
        // The spin box holds whole numbers, so setValue(9) would fire this signal and the lambda
        // would overwrite fontPt_ with 9; the exact value is stored on the next line.
        const QSignalBlocker quiet(fontBox);  // a body's 9.5 points stay 9.5
        fontBox->setValue(int(t.fontPt));
    }
    fontPt_ = t.fontPt;
    showPaper();
    // clear() drops every item and header item, so old texts and border flags cannot leak into the
    // new template.
    grid->clear();
    grid->setColumnCount(t.columnCount());
    grid->setRowCount(int(t.rows.size()));
    for (int c = 0; c < t.columnCount(); ++c) grid->setColumnWidth(c, int(t.columnsMm[size_t(c)] * kPixelsPerMm));
    for (int r = 0; r < int(t.rows.size()); ++r) {
        const TTemplateRow& row = t.rows[size_t(r)];
        grid->setRowHeight(r, int(row.heightMm * kPixelsPerMm));
        auto* h = new QTableWidgetItem(QString::number(r + 1) + (row.border ? QStringLiteral(" 框") : QString()));
        h->setData(Qt::UserRole, row.border);
        grid->setVerticalHeaderItem(r, h);
        // Cells beyond the column count are dropped. Empty cells get no item, and templateFromGrid
        // reads a missing item as an empty string.
        for (int c = 0; c < row.cells.size() && c < t.columnCount(); ++c)
            if (!row.cells[c].isEmpty()) grid->setItem(r, c, new QTableWidgetItem(row.cells[c]));
    }
}

// Converts pixels back to millimetres (120 px gives 30 mm). Each row gets exactly one cell per
// grid column, so the result is rectangular whatever shape was loaded.
TPrintTemplate TPrintDesignForm::templateFromGrid() const {
    TPrintTemplate t;
    t.type = v_.PrintType;
    t.paper = paper_;
    t.fontPt = fontPt_;
    t.columnsMm.clear();
    for (int c = 0; c < grid->columnCount(); ++c) t.columnsMm.push_back(grid->columnWidth(c) / kPixelsPerMm);
    for (int r = 0; r < grid->rowCount(); ++r) {
        TTemplateRow row;
        row.heightMm = grid->rowHeight(r) / kPixelsPerMm;
        const QTableWidgetItem* h = grid->verticalHeaderItem(r);
        // A row without a header item counts as having no border.
        row.border = h && h->data(Qt::UserRole).toBool();
        for (int c = 0; c < grid->columnCount(); ++c) row.cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        t.rows.push_back(row);
    }
    return t;
}

// Appends to the current cell's text instead of replacing it, so one cell can hold literal text
// and several placeholders. The missing-cell warning is checked first and wins when both checks
// fail.
bool TPrintDesignForm::insertInto(const QString& text, bool fieldChosen) {
    const int r = grid->currentRow(), c = grid->currentColumn();
    if (r < 0 || c < 0) {
        ShowWarningOn(this, QStringLiteral("请先选择单元格"));
        return false;
    }
    if (!fieldChosen) {
        ShowWarningOn(this, QStringLiteral("没有选择数据字段"));
        return false;
    }
    QTableWidgetItem* item = grid->item(r, c);
    if (!item) grid->setItem(r, c, item = new QTableWidgetItem);
    item->setText(item->text() + text);
    return true;
}

void TPrintDesignForm::insertValue() {
    QListWidgetItem* f = valueFields->currentItem();
    // Braces mark a single value. Filler replaces them from the field's data set without making
    // the row repeat.
    insertInto(f ? QStringLiteral("{") + f->text() + QStringLiteral("}") : QString(), f != nullptr);
}

void TPrintDesignForm::insertColumn() {
    QListWidgetItem* f = columnFields->currentItem();
    // Brackets mark a column. Any row holding one becomes part of the band that LayoutTemplate
    // repeats per record.
    insertInto(f ? QStringLiteral("[") + f->text() + QStringLiteral("]") : QString(), f != nullptr);
}

void TPrintDesignForm::insertStoreName() {
    // The store name needs no field choice, so it is always treated as chosen.
    insertInto(QStringLiteral("<") + QString::fromUtf8(kStoreNameVariable) + QStringLiteral(">"), true);
}

// entry_ is set even when the body fails to load, so a later save into the catalogue renames this
// entry instead of adding a new one.
void TPrintDesignForm::loadEntry(const TTemplateEntry& entry) {
    entry_ = entry;
    if (auto t = LoadTemplateBody(v_.Store, entry.id)) setTemplate(*t);
}

void TPrintDesignForm::openTemplate() {
    const int how = ChooseOption(QStringLiteral("操作选择窗口"), QStringLiteral("打开保存在数据库里的报表模板"),
                                 QStringLiteral("打开保存在其它地方的报表模板"), this);
    // ChooseOption gives 1 or 2 for the two offered options; any other value does nothing.
    if (how == 1) {
        // The store needs at least a directory or a table.
        if (v_.Store.dir.isEmpty() && v_.Store.table.isEmpty())
            return ShowWarningOn(this, QStringLiteral("没有保存模板的文件或数据表,不能打开报表模板文件"));
        TSavePrintTableEditForm catalogue(v_.PrintIndex, v_.PrintType, v_.Store, this);
        if (RunModal(catalogue) != QDialog::Accepted || !catalogue.chosen()) return;
        loadEntry(*catalogue.chosen());
    } else if (how == 2) {
        const QString path = OpenFileChooser()();
        if (path.isEmpty()) return;
        QFile f(path);
        std::optional<TPrintTemplate> t;
        // A file that cannot be opened leaves t empty and gets the same format message as a
        // malformed body.
        if (f.open(QIODevice::ReadOnly)) t = TPrintTemplate::fromJson(f.readAll());
        if (!t) return ShowWarningOn(this, QStringLiteral("报表模版文件格式错误,不能打开报表模版"));
        setTemplate(*t);
    }
}

void TPrintDesignForm::saveTemplate() {
    const int how = ChooseOption(QStringLiteral("操作选择窗口"), QStringLiteral("将报表模板保存到数据库里"),
                                 QStringLiteral("将报表模板保存到其它地方"), this);
    // The grid is read before the branch, so both destinations save the same snapshot.
    const TPrintTemplate t = templateFromGrid();
    if (how == 1) {
        if (v_.Store.dir.isEmpty() && v_.Store.table.isEmpty())
            return ShowWarningOn(this, QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"));
        // When an entry is loaded, its name is proposed as the title.
        const auto title = AskTemplateTitle(entry_ ? entry_->name : QString(), this);
        if (!title) return ShowWarningOn(this, QStringLiteral("报表模板没有保存到数据库里"));
        TTemplateEntry e = entry_ ? *entry_ : TTemplateEntry{v_.PrintIndex, {}, v_.PrintType};
        e.name = *title;
        // A loaded entry is renamed in place and any other template is added as a new entry.
        // entry_ changes only after success, so a failed add leaves the form without an entry.
        const bool saved = entry_ ? RenameTemplate(e.index, e.id, e.name) : AddTemplateEntry(e);
        if (!saved) return ShowWarningOn(this, QStringLiteral("报表模板标题保存过程发生错误"));
        entry_ = e;
        SaveTemplateBody(v_.Store, e.id, t);
    } else if (how == 2) {
        const QString path = SaveFileChooser()();
        if (path.isEmpty()) return;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(t.toJson()) < 0 || !f.commit())
            ShowWarningOn(this, QStringLiteral("报表模板保存过程发生错误"));
    }
}

void TPrintDesignForm::pageSetup() {
    const int how = ChooseOption(QStringLiteral("设置选择窗口"), QStringLiteral("设置自定义纸张大小"),
                                 QStringLiteral("设置标准纸张大小"), this);
    if (how == 1) {
        // The custom-size dialog starts from the current size only when the paper is already
        // custom, and from zeros otherwise.
        TCustomPaperForm form(paper_.size == PaperSize::Custom ? paper_.widthMm : 0,
                              paper_.size == PaperSize::Custom ? paper_.heightMm : 0, this);
        if (RunModal(form) != QDialog::Accepted) return;
        // The paper is rebuilt from scratch, so the old margin is saved and copied back onto it.
        const double margin = paper_.marginMm;
        paper_ = TReportPaper::Custom(form.widthMm(), form.heightMm());
        paper_.marginMm = margin;
        showPaper();
    } else if (how == 2) {
        const QStringList sizes{QStringLiteral("A4"), QStringLiteral("A4横向打印"), QStringLiteral("A5"), QStringLiteral("A5横向打印")};
        TSelectOptionForm form(QStringLiteral("设置标准纸张大小"), sizes, 1, true, this);
        if (RunModal(form) != QDialog::Accepted || form.chosen() == 0) return;
        const double margin = paper_.marginMm;
        // The choice is 1-based over the four sizes: 1 and 2 are A4, 3 and 4 are A5, and even
        // numbers are landscape, so choice 3 gives A5 portrait. A choice of 0 returns early.
        paper_ = TReportPaper{form.chosen() <= 2 ? PaperSize::A4 : PaperSize::A5, form.chosen() % 2 == 0};
        paper_.marginMm = margin;
        showPaper();
    }
}

void TPrintDesignForm::preview() {
    // An empty StoreName falls back to the application-wide AppStoreName.
    TTemplateData data{v_.Master, v_.Detail, v_.Fields, v_.StoreName.isEmpty() ? AppStoreName : v_.StoreName, v_.RollPaper};
    // Each press opens another preview window parented to this dialog.
    auto* form = new TPrevForm(this);
    form->setReport(LayoutTemplate(templateFromGrid(), data));
    form->show();
}

}  // namespace kv
