/*
 * Lets the user pick one of a group's print templates from radio buttons, then add, edit, delete,
 * preview or print it, or export the window's data set. The caller fills the public settings
 * (PrintIndex, field lists, bindings, limits) before the dialog is first shown, and showEvent then
 * loads the list once. Each template action goes through chosenFor, which checks the list, the
 * checked button and that the template still exists. Only then does it open the designer or lay
 * the template out over the window's data. After the designer closes or a delete, the list is
 * rebuilt from storage.
 */
#include "printing/SelectPrintTableFormUnit.h"

#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/MessageService.h"
#include "data/Switches.h"
#include "printing/PrevFormUnit.h"
#include "printing/PrintDesignFormUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

struct Texts {
    const char* none;
    const char* choose;
    const char* missing;
};

// The row is picked by the Action's numeric value, so the rows must stay in the order of those
// values. They hold the texts for edit, delete, print and preview, each as no-templates,
// nothing-chosen and not-found messages.
Texts TextsFor(int action) {
    static const Texts texts[] = {
        {"没有报表模版记录,不能修改报表模版", "请选择要修改的报表模版", "没有找到报表模版,不能修改报表模版"},
        {"没有报表模版记录,不能删除报表模版", "请选择要删除的报表模版", "没有找到报表模版,不能删除报表模版"},
        {"没有报表模版记录,不能打印报表", "请选择要打印的报表模版", "没有找到报表模版,不能打印报表"},
        {"没有报表模版记录,不能预览报表", "请选择要预览的报表模版", "没有找到报表模版,不能预览报表"}};
    return texts[action];
}

}  // namespace

// A settable hook through which openDesigner runs the designer; by default it runs the form
// modally with RunModal.
std::function<void(TPrintDesignForm&)>& TSelectPrintTableForm::DesignerRunner() {
    static std::function<void(TPrintDesignForm&)> run = [](TPrintDesignForm& f) { RunModal(f); };
    return run;
}

TSelectPrintTableForm::TSelectPrintTableForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("打印报表选择窗口"));
    listBox = new QGroupBox(QStringLiteral("报表模版"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    auto* group = new QButtonGroup(this);
    // All kMaxListedTemplates radio buttons are made once, hidden, in one exclusive group; refill
    // shows and labels as many as there are templates.
    for (int i = 0; i < kMaxListedTemplates; ++i) {
        auto* r = new QRadioButton(listBox);
        r->setVisible(false);
        group->addButton(r);
        listLayout->addWidget(r);
        titles << r;
    }
    listLayout->addStretch();
    wholePageBox = new QCheckBox(QStringLiteral("不满整页按整页打印"), this);
    // clicked fires only on user clicks, so the setChecked in showEvent does not write the setting
    // back.
    connect(wholePageBox, &QCheckBox::clicked, this, [this](bool on) {
        SaveAutoNumbered(QString::fromUtf8(kWholePageSwitch), QString::fromUtf8(on ? kYes : kNo));
    });
    auto button = [this](const QString& text, void (TSelectPrintTableForm::*slot)()) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // The working windows' keys: add, edit, delete; the preview and the export beside print.
    addButton = button(QStringLiteral("新增报表[F5]"), &TSelectPrintTableForm::addTemplate);
    editButton = button(QStringLiteral("修改报表[F6]"), &TSelectPrintTableForm::editTemplate);
    deleteButton = button(QStringLiteral("删除报表[F7]"), &TSelectPrintTableForm::deleteTemplate);
    previewButton = button(QStringLiteral("打印预览[F10]"), &TSelectPrintTableForm::previewTemplate);
    printButton = button(QStringLiteral("打印[F11]"), &TSelectPrintTableForm::printTemplate);
    excelButton = button(QStringLiteral("导到Excel[F9]"), &TSelectPrintTableForm::exportExcel);
    closeButton = new QPushButton(QStringLiteral("关闭[F12]"), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    const std::pair<int, QPushButton*> keys[] = {{Qt::Key_F5, addButton},      {Qt::Key_F6, editButton},
                                                 {Qt::Key_F7, deleteButton},   {Qt::Key_F10, previewButton},
                                                 {Qt::Key_F11, printButton},   {Qt::Key_F9, excelButton},
                                                 {Qt::Key_F12, closeButton}};
    for (const auto& [key, b] : keys) bindKey(key, b);
    auto* buttons = new QVBoxLayout;
    // A hidden export button leaves its place to the close button below it.
    for (QPushButton* b : {addButton, editButton, deleteButton, previewButton, printButton, excelButton, closeButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(listBox, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(wholePageBox);
    resize(460, 360);
}

void TSelectPrintTableForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Runs on the first show only, after the caller has set PrintIndex and the other public
    // fields; without PrintIndex the list is left empty.
    if (prepared_) return;
    prepared_ = true;
    excelButton->setVisible(ExcelEnabled);
    if (PrintIndex.isEmpty()) {
        ShowWarningOn(this, QStringLiteral("没有GPRINT_INDEX"));
        return;
    }
    refill();
    wholePageBox->setChecked(IsAutoNumbered(QString::fromUtf8(kWholePageSwitch)));
}

void TSelectPrintTableForm::refill() {
    all_ = PrintIndex.isEmpty() ? std::vector<TTemplateEntry>{} : TemplatesOfGroup(PrintIndex);
    // all_ keeps every template, so the count limits and the no-templates check see them all,
    // while listed_ holds only those there are buttons for.
    listed_.assign(all_.begin(), all_.begin() + std::min<qsizetype>(qsizetype(all_.size()), kMaxListedTemplates));
    for (int i = 0; i < titles.size(); ++i) {
        titles[i]->setVisible(i < int(listed_.size()));
        titles[i]->setText(i < int(listed_.size()) ? listed_[size_t(i)].name : QString());
    }
    select(listed_.empty() ? -1 : 0);
}

void TSelectPrintTableForm::select(int item) {
    QButtonGroup* group = titles.first()->group();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is off while
    // the checks are set; item -1 leaves none checked.
    group->setExclusive(false);
    for (int i = 0; i < titles.size(); ++i) titles[i]->setChecked(i == item);
    group->setExclusive(true);
}

std::optional<TTemplateEntry> TSelectPrintTableForm::chosenFor(Action a) {
    const Texts t = TextsFor(int(a));
    if (all_.empty()) {
        ShowWarningOn(this, QString::fromUtf8(t.none));
        return std::nullopt;
    }
    int item = -1;
    for (int i = 0; i < int(listed_.size()); ++i)
        if (titles[i]->isChecked()) item = i;
    if (item < 0) {
        ShowWarningOn(this, QString::fromUtf8(t.choose));
        return std::nullopt;
    }
    // By PRINT_ID: two templates of one title stay two.
    auto e = FindTemplate(PrintIndex, listed_[size_t(item)].id);
    // A template removed since the list was loaded gives the not-found warning and no entry.
    if (!e) ShowWarningOn(this, QString::fromUtf8(t.missing));
    return e;
}

void TSelectPrintTableForm::openDesigner(const QString& type, const std::optional<TTemplateEntry>& entry) {
    TDesignValues v;
    v.PrintIndex = PrintIndex;
    v.PrintType = type;
    // A single template ("M") uses the single field list, and any other type uses the
    // master-detail list.
    v.Fields = type == QStringLiteral("M") ? SingleFields : MasterDetailFields;
    v.Store = store();
    v.StoreName = StoreName;
    v.RollPaper = RollPaper;
    // The designer's preview shows the window's data.
    if (type == QStringLiteral("M")) {
        // A single template prefers the window's own query and falls back to the master binding.
        // Master-detail uses its named bindings and falls back to the query when a name is empty.
        v.Master = DataQuery ? DataQuery : FindDataBinding(MasterBinding);
    } else {
        v.Master = MasterBinding.isEmpty() ? DataQuery : FindDataBinding(MasterBinding);
        v.Detail = DetailBinding.isEmpty() ? DataQuery : FindDataBinding(DetailBinding);
    }
    TPrintDesignForm designer(v, this);
    if (entry) designer.loadEntry(*entry);
    DesignerRunner()(designer);
    // Rebuilt afterwards so templates added or retitled in the designer appear.
    refill();
}

void TSelectPrintTableForm::addTemplate() {
    if (SingleTemplate && !all_.empty()) return ShowWarningOn(this, QStringLiteral("该报表只能有1个"));
    // The cap counts all templates, not just the listed ones.
    if (int(all_.size()) >= kMaxTemplates) return ShowWarningOn(this, QStringLiteral("不能超过7个报表"));
    // TemplateKind 2 makes master-detail templates, and any other value makes single ones.
    openDesigner(TemplateKind == 2 ? QStringLiteral("MD") : QStringLiteral("M"), std::nullopt);
}

void TSelectPrintTableForm::editTemplate() {
    const auto e = chosenFor(Action::Edit);
    // Types other than "M" and "MD" are not opened in the designer, and no warning is shown.
    if (!e || (e->type != QStringLiteral("M") && e->type != QStringLiteral("MD"))) return;
    openDesigner(e->type, e);
}

void TSelectPrintTableForm::deleteTemplate() {
    const auto e = chosenFor(Action::Delete);
    if (!e || !AskYesNoOn(this, QStringLiteral("请确认是否删除"))) return;
    DeleteTemplateEntry(e->index, e->id);  // the body stays
    refill();
}

void TSelectPrintTableForm::previewTemplate() { output(false); }
void TSelectPrintTableForm::printTemplate() { output(true); }

void TSelectPrintTableForm::output(bool print) {
    const auto e = chosenFor(print ? Action::Print : Action::Preview);
    if (!e) return;
    // A print with no printer stops before any layout work.
    if (print && !TPrevForm::HasPrinter()()) return ShowWarningOn(this, QStringLiteral("未安装打印机"));
    TTemplateData data;
    if (e->type == QStringLiteral("M")) {
        data.fields = SingleFields;
        data.master = DataQuery ? DataQuery : FindDataBinding(MasterBinding);
    } else if (e->type == QStringLiteral("MD")) {
        data.fields = MasterDetailFields;
        data.master = MasterBinding.isEmpty() ? DataQuery : FindDataBinding(MasterBinding);
        data.detail = DetailBinding.isEmpty() ? DataQuery : FindDataBinding(DetailBinding);
    } else {
        return ShowWarningOn(this, QStringLiteral("没有打印字段列表"));
    }
    const auto body = LoadTemplateBody(store(), e->id);
    if (!body) return;
    data.storeName = StoreName.isEmpty() ? AppStoreName : StoreName;
    data.rollPaper = RollPaper;
    data.fillPage = wholePageBox->isChecked();
    const TReportLayout layout = LayoutTemplate(*body, data);  // puts every data set back on its row
    if (!print) {
        // The preview form gets the laid-out pages and is shown without waiting for it to close.
        auto* form = new TPrevForm(this);
        form->setReport(layout);
        form->show();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The paper is applied before the print dialog so the dialog opens on the template's paper;
    // cancelling the dialog prints nothing.
    ApplyPaper(printer, layout.paper);
    if (!TPrevForm::PrintDialog()(printer, this)) return;
    if (!PrintReportLayout(layout, printer)) ShowErrorOn(this, QStringLiteral("打印过程发生错误"));
}

void TSelectPrintTableForm::exportExcel() {
    // Exports the window's query through the Excel helper, whichever template is checked.
    TKVExcel excel;
    excel.DataSet = DataQuery;
    excel.Export(Excel);
}

}  // namespace kv
