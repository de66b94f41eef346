/*
 * A goods window: a category tree and a one-column name list on the left, and three pages on the
 * right for the goods fields and grid, the picture, and the member discount of top-level
 * categories. Query holds the goods of the chosen category under filter_ and order_; DiscountQuery
 * holds one category's discount row with cached updates. Toolbar clicks are routed by page: on the
 * picture page edit stores a picture and delete removes it; on the discount page add and edit
 * start the discount edit and delete clears it. watch_ redraws the picture on scrolling and locks
 * the tree and list while either query edits. Nothing opens until firstShow.
 */
#include "goods/EndProductFormUnit.h"

#include "controls/Colors.h"
#include "controls/FindFormDialog.h"
#include "controls/FindStatusFormUnit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/PictureFormUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsLogic.h"
#include "goods/GoodsPrint.h"
#include "goods/GoodsSmallFormsUnit.h"
#include "goods/GoodsTree.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Row backgrounds for stock outside its limits, chosen by GoodsStockColour; the blue marks the
// code field when codes are auto-numbered.
const QColor kBelowMinimum(0xFF, 0xFF, 0x53);
const QColor kAboveMaximum(0xFF, 0x80, 0x80);
const QColor kAutoCodeBlue(Qt::blue);

// A picture label that opens the viewer on a double click.
class PictureLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Left empty, a double click does nothing.
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (onDoubleClick) onDoubleClick();
    }
};

// The format comes from the stored picture name, not from path, because the stored file is named
// by record id. Example: "shoe.jpg" gives suffix "JPG" and format "JPEG"; any other suffix passes
// an empty format so QImageReader guesses from the content. A failed read returns a null image,
// which every caller checks.
QImage ReadPicture(const QString& path, const QString& pictureName) {
    const QString ext = QFileInfo(pictureName).suffix().toUpper();
    const QByteArray format = ext == QLatin1String("BMP") ? QByteArray("BMP")
                              : (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")) ? QByteArray("JPEG")
                                                                                              : QByteArray();
    QImageReader reader(path, format);
    return reader.read();
}

}  // namespace

// A process-wide hook, empty by default; the movement button does nothing until something assigns
// it. It receives the goods code, the goods name and this window as owner.
std::function<void(const QString&, const QString&, QWidget*)>& TEndProductForm::MovementWindow() {
    static std::function<void(const QString&, const QString&, QWidget*)> f;
    return f;
}

// Replaceable chooser for the picture to store; the default dialog offers BMP and JPEG files, and
// an empty result means no file was chosen.
std::function<QString()>& TEndProductForm::PictureOpenChooser() {
    static std::function<QString()> f = [] {
        return QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("BMP JPG JPEG (*.BMP *.bmp *.JPG *.jpg *.JPEG *.jpeg)"));
    };
    return f;
}

// Replaceable chooser for the export target, given the stored picture name as the proposal; an
// empty result ends the export.
std::function<QString(const QString&)>& TEndProductForm::PictureSaveChooser() {
    static std::function<QString(const QString&)> f = [](const QString& proposed) {
        return QFileDialog::getSaveFileName(nullptr, QString(), proposed);
    };
    return f;
}

// Builds widgets and describes both queries but opens neither; firstShow opens them once rights
// are known.
TEndProductForm::TEndProductForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("EndProductForm"));
    setWindowTitle(QStringLiteral("商品资料录入编辑窗口"));
    RightGroupName = QString::fromUtf8(kGoodsGroup);
    RightProgramName = QString::fromUtf8(kGoodsProgram);
    // Described first without cost columns; firstShow describes it again with the currency right.
    DescribeGoodsQuery(Query, false);
    // A catalogue of a hundred thousand goods opens at once: rows are read as they are shown.
    Query.rowsAsShown = true;
    Query.setSql(GoodsListSql({}, {}));
    // DiscountQuery is added to the form's data sets so the form prepares it alongside Query; it
    // starts on the root's discount.
    DiscountQuery.name = QStringLiteral("DiscountQuery");
    DiscountQuery.cachedUpdates = true;
    DescribeCategoryDiscountQuery(DiscountQuery);
    DiscountQuery.setSql(CategoryDiscountSql(QString::fromLatin1(kGoodsRoot)));
    DiscountDS = new TKVDataSource(&DiscountQuery, this);
    addDataSet(&DiscountQuery);

    auto* split = new QSplitter(body());
    // Left: tree, its check box, the category button and the one-column list.
    auto* left = new QWidget(split);
    tree = new TKVTreeView(left);
    PrepareGoodsTypeTree(tree);
    // A node change reloads the goods list through nodeChanged.
    tree->OnChange = [this](QTreeWidgetItem* node) { run([this, node] { nodeChanged(node); }); };
    onlyThisCategory = new QCheckBox(QStringLiteral("不显示下级类别商品资料"), left);
    // Toggling forces a reload of the same node, since nodeChanged otherwise skips an unchanged
    // id.
    connect(onlyThisCategory, &QCheckBox::toggled, this, [this] { run([this] { nodeChanged(tree->currentItem(), true); }); });
    categoryButton = new QPushButton(QStringLiteral("商品名称[F2]"), left);
    // The button only shows the goods page; its text is the category name, set in nodeChanged.
    connect(categoryButton, &QPushButton::clicked, this, [this] { PageControl1->setCurrentWidget(goodsPage); });
    listFields_ = {{.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 20}};
    listGrid = new TKVNDBGrid(left);
    listGrid->FieldsData = &listFields_;
    listGrid->setDataSet(&Query);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree, 2);
    leftLayout->addWidget(onlyThisCategory);
    leftLayout->addWidget(categoryButton);
    leftLayout->addWidget(listGrid, 3);

    PageControl1 = new TKVPageControl(split);
    // Pages cannot change while either query edits, so an edit stays on the page that started it.
    PageControl1->canChangePage = [this] { return !Query.editing() && !DiscountQuery.editing(); };

    // Page 1: goods data.
    goodsPage = new QWidget(PageControl1);
    auto* fields = new FieldPanel(DS, goodsPage, 3);
    codeEdit = fields->edit(QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"));
    nameEdit = fields->edit(QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"));
    // The button beside the unit field picks from the unit list.
    unitEdit = fields->buttonEdit(QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"), [this] { run([this] { pickUnit(); }); });
    // Enter in an empty unit field picks: the only unit silently, else from the list.
    unitEdit->OnSelect = [this](bool& handled) {
        // Only an empty unit field during an edit is taken over; otherwise Enter keeps its usual
        // meaning.
        if (!Query.editing() || !unitEdit->text().trimmed().isEmpty()) return;
        handled = true;
        run([this] {
            QString unit;
            if (!PickUnit(unit, true, this)) return;
            Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).setValue(unit);
            (FormRights.currency() ? costEdit : sellEdit)->setFocus();
        });
    };
    costEdit = fields->edit(QStringLiteral("商品成本"), QStringLiteral("COST_PRICE"), TEditTypes::etFloat);
    sellEdit = fields->edit(QStringLiteral("商品售价"), QStringLiteral("SELL_PRICE"), TEditTypes::etFloat);
    memberEdit = fields->edit(QStringLiteral("会员售价"), QStringLiteral("CLIENT_SELL_PRICE"), TEditTypes::etFloat);
    numberEdit = fields->edit(QStringLiteral("现存数量"), QStringLiteral("ENDPRODUCT_NUMBER"), TEditTypes::etFloat);
    minEdit = fields->edit(QStringLiteral("库存下限"), QStringLiteral("ENDPRODUCT_MIN_NUMBER"), TEditTypes::etFloat);
    maxEdit = fields->edit(QStringLiteral("库存上限"), QStringLiteral("ENDPRODUCT_MAX_NUMBER"), TEditTypes::etFloat);
    noteEdit = fields->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    // The code caption is found by its text so firstShow can colour it; if no label matches it
    // stays null and is skipped.
    codeCaption = nullptr;
    for (QLabel* l : fields->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("商品编码")) codeCaption = l;
    goodsGrid = new TKVNDBGrid(goodsPage);
    goodsGrid->LayoutFormName = objectName();
    goodsGrid->setDataSet(&Query);
    // Selected rows keep the selection look. Values are read from Query by row index, a missing
    // field gives a null QVariant, and the background follows GoodsStockColour with black text
    // kept readable on it.
    goodsGrid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        const int row = o.index.row();
        const auto value = [&](const char* f) {
            const TField* field = Query.findField(QString::fromLatin1(f));
            return field ? Query.valueAt(row, field->index()) : QVariant();
        };
        const StockColour c = GoodsStockColour(value("ENDPRODUCT_NUMBER"), value("ENDPRODUCT_MIN_NUMBER"), value("ENDPRODUCT_MAX_NUMBER"));
        if (c == StockColour::None) return;
        o.backgroundBrush = c == StockColour::AboveMaximum ? kAboveMaximum : kBelowMinimum;
        o.palette.setColor(QPalette::Text, Qt::black);
    };
    movementButton = new QPushButton(QStringLiteral("商品入出库明细资料[Ctrl+M]"), goodsPage);
    connect(movementButton, &QPushButton::clicked, this, [this] {
        run([this] {
            // Needs a current goods row and an assigned hook; otherwise the click does nothing.
            if (!Query.active() || Query.isEmpty() || !MovementWindow()) return;
            MovementWindow()(Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(),
                             Query.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), this);
        });
    });
    auto* goodsLayout = new QVBoxLayout(goodsPage);
    goodsLayout->addWidget(fields);
    goodsLayout->addWidget(goodsGrid, 1);
    goodsLayout->addWidget(movementButton, 0, Qt::AlignLeft);
    PageControl1->addTab(goodsPage, QStringLiteral("商品资料"));

    // Page 2: the picture.
    picturePage = new QWidget(PageControl1);
    pictureCode = new QLabel(picturePage);
    pictureName = new QLabel(picturePage);
    picturePrice = new QLabel(picturePage);
    auto* pic = new PictureLabel(picturePage);
    pic->onDoubleClick = [this] { run([this] { viewPicture(); }); };
    picture = pic;
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(320, 240);
    picture->setStyleSheet(QStringLiteral("background: white; border: 1px solid #a0a0a0;"));
    auto* pictureInfo = new QHBoxLayout;
    // Each value label gets its caption to its left and a sunken frame.
    for (auto [caption, label] : {std::pair{"商品编码", pictureCode}, std::pair{"商品名称", pictureName}, std::pair{"商品售价", picturePrice}}) {
        pictureInfo->addWidget(new QLabel(QString::fromUtf8(caption), picturePage));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(90);
        pictureInfo->addWidget(label, 1);
    }
    auto* pictureLayout = new QVBoxLayout(picturePage);
    pictureLayout->addLayout(pictureInfo);
    pictureLayout->addWidget(picture, 1);
    PageControl1->addTab(picturePage, QStringLiteral("商品图片"));

    // Page 3: the member discount of the top-level categories.
    discountPage = new QWidget(PageControl1);
    // A second tree, filled in firstShow with the root and top-level categories only.
    discountTree = new TKVTreeView(discountPage);
    discountTree->DataBaseName = QString::fromUtf8(kDatabaseName);
    discountTree->RootId = QString::fromLatin1(kGoodsRoot);
    discountTree->RootText = QString::fromUtf8(kGoodsRootText);
    discountTree->OnChange = [this](QTreeWidgetItem* node) { run([this, node] { discountNodeChanged(node); }); };
    auto* discountFields = new FieldPanel(DiscountDS, discountPage, 1);
    agioEdit = new TKVDBEdit(discountPage);
    agioEdit->EditType = TEditTypes::etFloat;
    agioEdit->setDataBinding(DiscountDS, QStringLiteral("CLIENT_AGIO"));
    agioEdit->setMaxLength(6);
    auto* agioRow = new QWidget(discountPage);
    auto* agioLayout = new QHBoxLayout(agioRow);
    agioLayout->setContentsMargins(0, 0, 0, 0);
    agioLayout->addWidget(agioEdit);
    agioLayout->addWidget(new QLabel(QStringLiteral("%"), agioRow));
    discountFields->add(QStringLiteral("会员折扣"), agioRow);
    discountBox = new QCheckBox(QString::fromUtf8(kCategoryDiscount), discountPage);
    // clicked fires only on a user's click, so the setChecked in firstShow does not write the
    // setting back; each click saves yes or no at once.
    connect(discountBox, &QCheckBox::clicked, this, [this](bool on) {
        SaveAutoNumbered(QString::fromUtf8(kCategoryDiscount), QString::fromUtf8(on ? kYes : kNo));
    });
    auto* note1 = new QLabel(QStringLiteral("启用商品类别会员折扣后,商品资料里的会员售价将无效,按这里的会员折扣给会员优惠,如果某个商品类别无会员折扣,也不按商品资料里"),
                             discountPage);
    auto* note2 = new QLabel(QStringLiteral("的会员售价给会员优惠."), discountPage);
    note1->setWordWrap(true);
    auto* discountRight = new QVBoxLayout;
    discountRight->addWidget(discountFields);
    discountRight->addWidget(discountBox);
    discountRight->addWidget(note1);
    discountRight->addWidget(note2);
    discountRight->addStretch();
    auto* discountLayout = new QHBoxLayout(discountPage);
    discountLayout->addWidget(discountTree, 1);
    discountLayout->addLayout(discountRight, 2);
    PageControl1->addTab(discountPage, QStringLiteral("会员折扣"));
    // Switching pages relabels the toolbar and may load the picture.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { run([this] { pageChanged(); }); });

    split->addWidget(left);
    split->addWidget(PageControl1);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 760});
    auto* layout = new QHBoxLayout(body());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);

    // The framework's spare buttons become move and settings; pageChanged relabels the settings
    // button on other pages.
    Button_Other->setText(QStringLiteral("移动F3"));
    Button_Other->show();
    button_check->setText(QStringLiteral("设置F4"));
    button_check->show();
    for (QToolButton* b : {button_First, button_Prior, button_next, button_Last}) b->show();
    // F2 and Ctrl+M press the category and movement buttons.
    ToolBar1->bindKey(Qt::Key_F2, categoryButton);
    ToolBar1->bindKey((Qt::CTRL | Qt::Key_M).toCombined(), movementButton);

    findDialog_ = new TFindFormDialog(this);
    findDialog_->Caption = QStringLiteral("商品资料");
    typePicker_ = new TSelectEndproductTypeForm(this);

    // One observer serves both queries: scrolling refreshes the picture, state changes lock or
    // unlock the navigation.
    watch_.onScroll = [this] { rowChanged(); };
    watch_.onState = [this] { stateChanged(); };
    Query.addObserver(&watch_);
    DiscountQuery.addObserver(&watch_);
    resize(1100, 680);
}

// Observers and tree callbacks are detached first so the queries and trees do not call back into a
// window being destroyed.
TEndProductForm::~TEndProductForm() {
    Query.removeObserver(&watch_);
    DiscountQuery.removeObserver(&watch_);
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
    discountTree->OnChange = nullptr;
}

void TEndProductForm::firstShow() {
    TKVDForm::firstShow();
    // DiscountQuery and its source were added separately, so they are prepared here beside the
    // base preparation of Query.
    prepareQuery(DiscountQuery);
    prepareDataSource(*DiscountDS);
    const bool currency = FormRights.currency();
    // Without the currency right the cost columns stay hidden and the field unbound.
    DescribeGoodsQuery(Query, currency);
    if (!currency) {
        costEdit->setDataBinding(nullptr, QString());
        costEdit->setEnabled(false);
    }
    // Move and settings follow the add right, as fixButtons does later.
    Button_Other->setEnabled(FormRights.add());
    button_check->setEnabled(FormRights.add());
    // With automatic codes the code is read-only and shown in blue; stateChanged keeps it
    // read-only in every state.
    autoCode_ = IsAutoNumbered(QString::fromUtf8(kAutoGoodsCode));
    if (autoCode_) {
        codeEdit->setReadOnly(true);
        QPalette p = codeEdit->palette();
        p.setColor(QPalette::Text, kAutoCodeBlue);
        codeEdit->setPalette(p);
        if (codeCaption) codeCaption->setStyleSheet(QStringLiteral("color: blue;"));
    }
    discountBox->setChecked(IsAutoNumbered(QString::fromUtf8(kCategoryDiscount)));
    // Category names are loaded before the list opens.
    LoadCategoryNames(Query);
    QList<TFieldsData> findFields;
    // The find dialog gets a copy of the fields; without the currency right the cost fields lose
    // their find kind and cannot be searched, and a hidden stock-state entry is added.
    std::vector<TFieldsData> offered = Query.FieldsData;
    for (auto& f : offered)
        if (!currency && (f.FieldName == QLatin1String("COST_PRICE") || f.FieldName == QLatin1String("COST_MONEY_STOREROOM"))) f.FindKind.clear();
    offered.push_back({.FieldName = "STOCK_STATE", .DisplayLabel = "库存状态", .FindKind = "BF", .Visible = false});
    findDialog_->setFields(offered);
    // Stock state picks a stock-limit condition; other fields pick a category condition with " @"
    // appended. A nonzero picker result means cancelled and yields no pick.
    findDialog_->PopupWindow = [this](const TFieldsData& f, const QString&) -> std::optional<TFindPick> {
        QString name, condition;
        if (f.FieldName == QLatin1String("STOCK_STATE")) {
            if (PickStockLimitCondition(name, condition, this) != 0) return std::nullopt;
            return TFindPick{name, condition};
        }
        if (PickGoodsTypeCondition(typePicker_, name, condition) != 0) return std::nullopt;
        return TFindPick{name, condition + QStringLiteral(" @")};
    };
    // The order is asked before the first open so the first list is already sorted.
    askOrder();
    // The root's list is the first list: read once.
    filter_ = GoodsCategoryFilter(QString::fromLatin1(kGoodsRoot), false);
    Query.setSql(GoodsListSql(filter_, order_));
    Query.open();
    DiscountQuery.open();
    // The root counts as selected, so choosing the root later does not reload the same list.
    selectedId_ = QString::fromLatin1(kGoodsRoot);
    selectedName_ = QString::fromUtf8(kGoodsRootText);
    // Finds start from the category's own statement, so results stay inside it.
    findBase_ = GoodsFindHead(filter_);
    arrangeColumns();
    BuildGoodsTypeTree(tree);
    // The root and the top-level categories only: nodes without level statements.
    if (QTreeWidgetItem* root = discountTree->BuildTree()) {
        auto top = OpenSqlQuery(QString::fromUtf8(kDatabaseName),
                                QStringLiteral("SELECT ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,ORDER_ID FROM BOM_ENDPRODUCT_TYPE_TABLE "
                                               "WHERE PRIOR_ID = 'G001' ORDER BY ORDER_ID"));
        for (top->first(); !top->eof(); top->next()) discountTree->AddNode(root, top->field(1)->asString(), top->field(0)->asString());
        root->setExpanded(true);
    }
    // Sets button texts and states for whichever page is current.
    pageChanged();
    if (autoCode_) nameEdit->setFocus();
}

bool TEndProductForm::onDiscountPage() const { return PageControl1->currentWidget() == discountPage; }

// Offers four orders; the chosen index becomes an ORDER BY clause in order_, appended to every
// list statement until asked again.
void TEndProductForm::askOrder() {
    const QStringList c = GoodsOrderChoices();
    order_ = GoodsOrderClause(ChooseOption4(QStringLiteral("排序选择窗口"), c[0], c[1], c[2], c[3], ChoiceButtons::OkAndClose, this));
}

// Recomputes the find base with the list so finds follow the current category, and refreshes
// footers because the totals change.
void TEndProductForm::reloadList() {
    findBase_ = GoodsFindHead(filter_);
    ReopenQuery(Query, GoodsListSql(filter_, order_));
    arrangeColumns();
    goodsGrid->refreshFooters();
}

// Ignored while editing. The same id is skipped unless force is set. The root restores the plain
// button label; a category puts its name there.
void TEndProductForm::nodeChanged(QTreeWidgetItem* node, bool force) {
    if (!node || Query.editing()) return;
    const QString id = TKVTreeView::NodeId(node);
    if (!force && id == selectedId_) return;
    selectedId_ = id;
    selectedName_ = TKVTreeView::NodeName(node);
    categoryButton->setText((IsGoodsRoot(node) ? QStringLiteral("商品名称") : selectedName_) + QStringLiteral("[F2]"));
    filter_ = GoodsCategoryFilter(id, onlyThisCategory->isChecked());
    reloadList();
}

// Only the goods page shows settings; the picture and discount pages export pictures. Edit reads
// store picture only on the picture page, and entering it forces a reload of the image.
void TEndProductForm::pageChanged() {
    const bool picturePageShown = PageControl1->currentWidget() == picturePage;
    button_check->setText(PageControl1->currentWidget() == goodsPage ? QStringLiteral("设置F4") : QStringLiteral("取图片F4"));
    button_edit->setText(picturePageShown ? QStringLiteral("存图片F6") : QStringLiteral("编辑F6"));
    if (picturePageShown) showPicture(true);
    DS->applyLook();
    if (onDiscountPage()) DiscountDS->applyLook();
    fixButtons();
}

// "设置" and "移动" follow the add right (the framework gives the check button to the
// verify right); picture export needs no right.
void TEndProductForm::fixButtons() {
    const bool editing = Query.editing() || DiscountQuery.editing();
    const bool goods = PageControl1->currentWidget() == goodsPage;
    // Outside the goods page the button exports pictures, which needs no right.
    button_check->setEnabled(!editing && (FormRights.add() || !goods));
    Button_Other->setEnabled(!editing && goods && FormRights.add());
    if (onDiscountPage()) {
        // The toolbar acts on the category discount here.
        const bool d = DiscountQuery.editing();
        // On the discount page only a discount edit enables save and cancel, and add, edit and
        // delete need the add right and no edit in progress.
        for (QToolButton* b : {button_add, button_edit, button_delete}) b->setEnabled(!d && FormRights.add());
        button_save->setEnabled(d);
        button_cancel->setEnabled(d);
    }
}

// The grids show the goods columns in their own order; the list shows only names.
void TEndProductForm::arrangeColumns() {
    // Hides every list column except the name.
    ArrangeColumns(goodsGrid, Query.FieldsData);
    const int nameColumn = listGrid->columnOf(QStringLiteral("ENDPRODUCT_NAME"));
    for (int c = 0; c < listGrid->model()->columnCount(); ++c) listGrid->setColumnHidden(c, c != nameColumn);
}

// While either query edits, the tree, list, check box and discount tree are locked so no reload
// can replace rows under the edit.
void TEndProductForm::stateChanged() {
    const bool editing = Query.editing() || DiscountQuery.editing();
    tree->setEnabled(!editing);
    listGrid->setEnabled(!editing);
    onlyThisCategory->setEnabled(!editing);
    discountTree->setEnabled(!editing);
    if (autoCode_) codeEdit->setReadOnly(true);
    fixButtons();
}

void TEndProductForm::rowChanged() {
    // Only the picture page follows the cursor; without force the image reloads only when the
    // record id changes.
    if (PageControl1 && PageControl1->currentWidget() == picturePage) showPicture();
}

// Refuses no node and the root, because goods belong to a category.
void TEndProductForm::requireCategoryNode(const QString& message) {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node || IsGoodsRoot(node)) {
        ShowWarning(message);
        AbortAction();
    }
}

void TEndProductForm::addClick() {
    // On the discount page add means editing the discount.
    if (onDiscountPage()) {
        editClick();
        return;
    }
    // An empty root with no children to load means no categories exist yet.
    if (tree->rootNode() && tree->rootNode()->childCount() == 0 && !TKVTreeView::HasChildren(tree->rootNode())) {
        ShowWarning(QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“商品类别录入编辑”窗口输入商品类别资料"));
        AbortAction();
    }
    requireCategoryNode(QStringLiteral("必须选择一个商品类别节点"));
    // A run of goods in the same unit needs no unit picking.
    lastUnit_ = Query.active() && !Query.isEmpty() ? Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString() : QString();
    // The new row is typed on the goods page, and the audit stamp is set before the base add
    // starts the row.
    PageControl1->setCurrentWidget(goodsPage);
    LoadToday();
    StampGoodsAudit(Query, autoCode_);
    TKVDForm::addClick();
    // The new row belongs to the selected category; selectedId_ is the last node that reloaded the
    // list.
    Query.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).setValue(selectedId_);
    if (!lastUnit_.isEmpty()) Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).setValue(lastUnit_);
    (autoCode_ ? nameEdit : codeEdit)->setFocus();
}

void TEndProductForm::editClick() {
    // On the picture page edit means storing a picture.
    if (PageControl1->currentWidget() == picturePage) {
        storePicture();
        return;
    }
    if (onDiscountPage()) {
        QTreeWidgetItem* node = discountTree->currentItem();
        // Only a top-level category with a discount row can be edited.
        if (!node || IsGoodsRoot(node) || DiscountQuery.isEmpty()) {
            ShowWarning(QStringLiteral("必须选择一个商品类别节点"));
            AbortAction();
        }
        LoadToday();
        DiscountQuery.edit();
        agioEdit->setFocus();
        return;
    }
    // No goods row: nothing to edit, silently.
    if (!Query.active() || Query.isEmpty()) return;
    if (!tree->currentItem()) {
        ShowWarning(QStringLiteral("必须选择一个商品类别节点"));
        AbortAction();
    }
    LoadToday();
    StampGoodsAudit(Query, autoCode_);
    TKVDForm::editClick();
    if (Query.editing()) nameEdit->setFocus();
}

void TEndProductForm::deleteClick() {
    if (PageControl1->currentWidget() == picturePage) {
        deletePicture();
        return;
    }
    // On the discount page delete clears the discount and posts, keeping the row.
    if (onDiscountPage()) {
        if (DiscountQuery.isEmpty()) return;
        DiscountQuery.edit();
        DiscountQuery.fieldByName(QStringLiteral("CLIENT_AGIO")).clear();
        DiscountQuery.post();
        return;
    }
    if (!tree->currentItem()) {
        ShowWarning(QStringLiteral("必须选择一个商品类别(节点)"));
        AbortAction();
    }
    if (!Query.active() || Query.isEmpty()) return;
    // The record id is taken before the delete moves the cursor.
    const QString recordId = Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
    TKVDForm::deleteClick();
    // The file is removed only if the row is really gone from the table, so a refused or declined
    // delete keeps the picture.
    const bool gone = QueryNumber(QString::fromUtf8(kDatabaseName),
                                  QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_RECORD_ID = ") +
                                      Quoted(recordId)) == 0;
    if (gone && !recordId.isEmpty()) QFile::remove(GoodsPicturePath(recordId));
    goodsGrid->refreshFooters();
}

void TEndProductForm::saveClick() {
    if (onDiscountPage()) {
        if (DiscountQuery.editing()) DiscountQuery.post();
        return;
    }
    if (Query.editing()) {
        // Pending field edits reach the record before PrepareGoodsSave reads them.
        Query.updateRecord();
        PrepareGoodsSave(Query);
    }
    TKVDForm::saveClick();
    goodsGrid->refreshFooters();
}

void TEndProductForm::cancelClick() {
    // A discount edit is cancelled before any goods edit is considered.
    if (DiscountQuery.editing()) {
        DiscountQuery.cancel();
        return;
    }
    TKVDForm::cancelClick();
}

void TEndProductForm::findClick() {
    if (!tree->currentItem()) {
        ShowWarning(QStringLiteral("必须选择一个商品类别(节点)"));
        AbortAction();
    }
    // Find's all-rows choice lists the category's goods without order.
    findDialog_->AllRowsSql = GoodsListSql(filter_, QString());  // "全部数据": the category's goods
    const auto found = FindStatement(*findDialog_, findBase_, QString());
    // No statement means the find was closed.
    if (!found) return;
    const QString sql = *found;
    // The order is asked again and appended to the found statement; filter_ stays, so the next
    // node change replaces the found list.
    askOrder();
    ReopenQuery(Query, sql + order_);
    arrangeColumns();
    goodsGrid->refreshFooters();
}

void TEndProductForm::otherClick() {
    // Moving applies only on the goods page.
    if (PageControl1->currentWidget() != goodsPage) return;
    moveGoods();
}

void TEndProductForm::moveGoods() {
    if (!tree->currentItem()) {
        ShowWarning(QStringLiteral("必须选择一个商品类别(节点)"));
        AbortAction();
    }
    if (!Query.active() || Query.isEmpty()) {
        ShowWarning(QStringLiteral("没有商品记录"));
        AbortAction();
    }
    // Closing the category picker without accepting leaves the goods where it is.
    if (RunModal(*typePicker_) != QDialog::Accepted) return;
    const QString newId = typePicker_->chosenId();
    const QString recordId = Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
    // An empty result means the move succeeded; any text is shown as the error.
    const QString error = MoveGoods(recordId, Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(),
                                    Query.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), newId);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // The list is read again and the cursor returned to the moved row by record id when it is
    // still listed.
    Query.refresh();
    Query.locate({QStringLiteral("ENDPRODUCT_RECORD_ID")}, {recordId});
}

void TEndProductForm::checkClick() {
    // On the goods page the button sets stock limits; elsewhere it exports the picture.
    if (PageControl1->currentWidget() == goodsPage) {
        TSetEndproductMaxMinNumberForm form(this);
        RunModal(form);
        return;
    }
    exportPicture();
}

// Only during an edit; false shows the unit list even when just one unit exists.
void TEndProductForm::pickUnit() {
    if (!Query.editing()) return;
    QString unit;
    if (!PickUnit(unit, false, this)) return;
    Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).setValue(unit);
    (FormRights.currency() ? costEdit : sellEdit)->setFocus();
}

// ---- pictures ----

void TEndProductForm::showPicture(bool force) {
    // The code, name and price labels follow every row; an empty or closed list blanks them.
    const bool has = Query.active() && !Query.isEmpty();
    const QString recordId = has ? Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString() : QString();
    pictureCode->setText(has ? Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString() : QString());
    pictureName->setText(has ? Query.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString() : QString());
    picturePrice->setText(has ? Query.fieldByName(QStringLiteral("SELL_PRICE")).asString() : QString());
    // Unless forced, the image is reloaded only when the record changes, e.g. scrolling back to
    // the row already shown.
    if (!force && recordId == shownPictureId_) return;
    shownPictureId_ = recordId;
    picture->clear();
    // A record without a stored file shows a blank picture without a message.
    if (recordId.isEmpty() || !QFile::exists(GoodsPicturePath(recordId))) return;
    const QImage img = ReadPicture(GoodsPicturePath(recordId), Query.fieldByName(QStringLiteral("ENDPRODUCT_PICTURE")).asString());
    if (img.isNull()) {
        ShowError(QStringLiteral("图形文件装载过程发生错误"));
        return;
    }
    // Scaled once to the label's current size, keeping the aspect ratio.
    picture->setPixmap(QPixmap::fromImage(img.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TEndProductForm::storePicture() {
    // The picture file must decode before the record is touched.
    if (!Query.active() || Query.isEmpty()) return;
    const QString file = PictureOpenChooser()();
    if (file.isEmpty()) {
        ShowWarning(QStringLiteral("必须选择要保存的图片文件"));
        return;
    }
    // Decoded first: a file that is no picture changes nothing.
    if (ReadPicture(file, file).isNull()) {
        ShowError(QStringLiteral("图形文件装载过程发生错误"));
        return;
    }
    const QString recordId = Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
    // Only the picture name is saved, with validation skipped so other incomplete fields cannot
    // block it; on any exception the flag is restored and the edit cancelled.
    try {
        Query.edit();
        Query.fieldByName(QStringLiteral("ENDPRODUCT_PICTURE")).setValue(QFileInfo(file).fileName());
        Query.SkipValidation = true;
        Query.post();
        Query.SkipValidation = false;
    } catch (...) {
        Query.SkipValidation = false;
        if (Query.editing()) Query.cancel();
        ShowError(QStringLiteral("图形文件保存过程发生错误"));
        return;
    }
    // The file is copied after the name is posted; a copy failure leaves the new name on the
    // record.
    if (!StoreGoodsPicture(recordId, file)) {
        ShowError(QStringLiteral("附件保存过程发生错误"));
        return;
    }
    showPicture(true);
}

void TEndProductForm::exportPicture() {
    // Export needs a stored file; the proposed name is the stored picture name.
    if (!Query.active() || Query.isEmpty()) return;
    const QString recordId = Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
    const QString stored = GoodsPicturePath(recordId);
    if (!QFile::exists(stored)) {
        ShowWarning(QStringLiteral("\"") + recordId + QStringLiteral("\"图片文件不存在"));
        return;
    }
    const QString target = PictureSaveChooser()(Query.fieldByName(QStringLiteral("ENDPRODUCT_PICTURE")).asString());
    if (target.isEmpty()) return;
    // The target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::copy(stored, target)) {
        ShowError(QStringLiteral("图片成功导出错误"));
        return;
    }
    ShowInformation(QStringLiteral("图片成功导出到：") + target);
}

void TEndProductForm::deletePicture() {
    // Asks before deleting, and only when a stored file exists.
    if (!Query.active() || Query.isEmpty()) return;
    const QString recordId = Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
    if (!QFile::exists(GoodsPicturePath(recordId))) {
        ShowWarning(QStringLiteral("没有图片文件"));
        return;
    }
    if (!AskYesNo(QStringLiteral("是否删除图片"))) return;
    // The name is cleared with validation skipped; if posting throws, the flag is restored and the
    // exception passed on, and the file is removed only after a successful post.
    Query.edit();
    Query.fieldByName(QStringLiteral("ENDPRODUCT_PICTURE")).clear();
    Query.SkipValidation = true;
    try {
        Query.post();
    } catch (...) {
        Query.SkipValidation = false;
        throw;
    }
    Query.SkipValidation = false;
    QFile::remove(GoodsPicturePath(recordId));
    picture->clear();
}

void TEndProductForm::viewPicture() {
    // An unreadable or missing picture opens no viewer.
    if (!Query.active() || Query.isEmpty()) return;
    const QString recordId = Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
    const QImage img = ReadPicture(GoodsPicturePath(recordId), Query.fieldByName(QStringLiteral("ENDPRODUCT_PICTURE")).asString());
    if (img.isNull()) return;
    TPictureForm viewer(this);
    viewer.setPicture(img);
    RunModal(viewer);
}

// ---- member discount ----

void TEndProductForm::discountNodeChanged(QTreeWidgetItem* node) {
    // Ignored while a discount edit is open; otherwise the chosen category's discount row is read.
    if (!node || DiscountQuery.editing()) return;
    ReopenQuery(DiscountQuery, CategoryDiscountSql(TKVTreeView::NodeId(node)));
}

// ---- printing ----

void TEndProductForm::printClick() {
    // Choice 0 closes; 1 prints the price list, 2 the goods report, 3 labels for the current code,
    // 4 labels for every listed code.
    if (!Query.active() || Query.isEmpty()) return;
    const int choice = ChooseOption4(QStringLiteral("打印选择窗口"), QStringLiteral("打印商品价格表"), QStringLiteral("打印商品资料报表"),
                                     QStringLiteral("打印单个商品条码"), QStringLiteral("打印显示商品的条码"), ChoiceButtons::OkAndClose, this);
    const bool currency = FormRights.currency();
    switch (choice) {
    case 1:
        PreviewGoodsReport(GoodsPriceListReport(), Query, GoodsListExport(Query, currency), this);
        break;
    case 2: {
        bool cost = false;
        // Only with the currency right is cost offered: 0 closes, 2 prints with cost, 1 without.
        if (currency) {
            const QStringList c = GoodsReportChoices(true);
            const int which = ChooseOption(QStringLiteral("打印选择窗口"), c[0], c[1], this);
            if (which == 0) return;
            cost = which == 2;
        }
        PreviewGoodsReport(GoodsStockReport(cost), Query, GoodsListExport(Query, currency), this);
        break;
    }
    case 3: {
        const QString code = Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString().trimmed();
        // A blank code prints no label; a count of zero or less cancels.
        if (code.isEmpty()) {
            ShowWarning(QStringLiteral("该商品没有条形码"));
            return;
        }
        const int count = AskLabelCount(this);
        if (count <= 0) return;
        // An empty result means the label list was filled.
        const QString error = FillLabelList(code, count);
        if (!error.isEmpty()) {
            ShowError(error);
            return;
        }
        PreviewLabels(LabelCodes(), true, this);
        break;
    }
    case 4: {
        QStringList codes;
        const TField& code = Query.fieldByName(QStringLiteral("ENDPRODUCT_ID"));
        // Codes are trimmed, one per row of Query.
        for (int r = 0; r < Query.recordCount(); ++r) codes << Query.valueAt(r, code.index()).toString().trimmed();
        PreviewLabels(codes, false, this);
        break;
    }
    default:
        break;
    }
}

// Keys are left to the base form.
bool TEndProductForm::formKeyDown(QKeyEvent* key) { return TKVDForm::formKeyDown(key); }

}  // namespace kv
