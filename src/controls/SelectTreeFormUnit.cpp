/*
 * Shows a tree read level by level and returns its current node on OK. Subclasses cover goods
 * categories, provider regions and departments, and the pick functions turn the choice into an id
 * and name, or into a condition. setLevel sets the statements from info_ before each level is
 * read, and rebuild sets the first level's count statement and builds from the root. The tree's
 * OnChange calls the virtual nodeChanged, which a subclass uses to follow the current node. OK
 * runs the virtual confirm, which by default refuses when there is no current node, and refuses
 * the root unless AllowRoot. Exceptions from these handlers are reported on the window rather than
 * passed on.
 */
#include "controls/SelectTreeFormUnit.h"

#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/ErrorHandler.h"
#include "data/MessageService.h"
#include "data/SqlText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TSelectTreeForm::TSelectTreeForm(const TreePickInfo& info, const QString& caption, const QString& rootText,
                                 QWidget* parent)
    : TKVDialog(parent), info_(info) {
    setWindowTitle(caption);
    tree_ = new TKVTreeView(this);
    tree_->DataBaseName = QString::fromUtf8(kDatabaseName);
    tree_->RootId = QString::fromLatin1(kTreeRootId);
    tree_->RootText = rootText;
    tree_->setMinimumWidth(240);
    // Runs before the tree reads a node's children, so they are queried with the statements of
    // that node's level.
    tree_->OnExpanding = [this](QTreeWidgetItem* node) { setLevel(node); };
    // A change fired while this constructor runs reaches this class's empty nodeChanged, because
    // the subclass is not built yet.
    tree_->OnChange = [this](QTreeWidgetItem* node) {
        try {
            nodeChanged(node);
        } catch (...) {
            HandleCurrentException(this);
        }
    };
    // A double click opens a node that has children and chooses one that has none.
    tree_->setExpandsOnDoubleClick(false);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (TKVTreeView::HasChildren(node)) node->setExpanded(!node->isExpanded());
        else ok_->click();
    });

    // The double-click handler above reads ok_ only when it runs, and by then ok_ is set.
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_Return, ok_);
    bindKey(Qt::Key_Enter, ok_);
    bindKey(Qt::Key_F12, close_);
    // confirm is virtual, so a subclass's own check runs here; anything it throws is shown on this
    // window.
    connect(ok_, &QPushButton::clicked, this, [this] {
        try {
            confirm();
        } catch (...) {
            HandleCurrentException(this);
        }
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    left_ = new QVBoxLayout;
    left_->addWidget(tree_, 1);
    main_ = new QHBoxLayout;
    main_->addLayout(left_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(main_, 1);
    layout->addLayout(buttons);
    resize(320, 440);
    // rebuild runs last so that every part it, or the tree's handlers, can reach already exists.
    rebuild();
}

// The tree dies with the window's children, after the parts its handlers reach.
TSelectTreeForm::~TSelectTreeForm() {
    // Cleared while the form is still whole, so nothing the tree fires during teardown reaches
    // setLevel or nodeChanged.
    tree_->OnChange = nullptr;
    tree_->OnExpanding = nullptr;
}

QCheckBox* TSelectTreeForm::addCheckBox(const QString& caption, bool ticked) {
    // A second call replaces check_ with a new box, and the earlier box stays in the layout.
    check_ = new QCheckBox(caption, this);
    check_->setChecked(ticked);
    left_->addWidget(check_);
    return check_;
}

// The statements of the level being opened; set before the tree reads it.
void TSelectTreeForm::setLevel(QTreeWidgetItem* node) {
    // The statements are chosen from info_ by the level of the node being expanded.
    const TreeLevel l = TreeLevelFor(info_, TKVTreeView::NodeLevel(node));
    tree_->SetLevelSql(TreeLevelQuery::Child, l.childHead, 0, {}, l.childKeyKind, l.childTail);
    tree_->SetLevelSql(TreeLevelQuery::Count, l.countHead, 0, {}, QStringLiteral("C"), {});
}

void TSelectTreeForm::rebuild() {
    // Only level 0's count statement is set here; setLevel supplies the child statements when a
    // node expands.
    const TreeLevel top = TreeLevelFor(info_, 0);
    tree_->SetLevelSql(TreeLevelQuery::Count, top.countHead, 0, {}, QStringLiteral("C"), {});
    QTreeWidgetItem* root = tree_->BuildTree();
    // When no root is built nothing is current, so confirm refuses OK.
    if (!root) return;
    root->setExpanded(true);
    tree_->setCurrentItem(root);
    tree_->setFocus();
}

QString TSelectTreeForm::chosenId() const { return TKVTreeView::NodeId(tree_->currentItem()); }
QString TSelectTreeForm::chosenName() const { return TKVTreeView::NodeName(tree_->currentItem()); }
// The first test keeps this false when nothing is current, even if the tree also has no root.
bool TSelectTreeForm::rootChosen() const { return tree_->currentItem() && tree_->currentItem() == tree_->rootNode(); }

void TSelectTreeForm::confirm() {
    if (!tree_->currentItem()) {
        ShowWarningOn(this, QStringLiteral("必须选择一个节点"));
        return;
    }
    if (rootChosen() && !AllowRoot) {
        ShowWarningOn(this, RootRefusal);
        return;
    }
    accept();
}

TSelectEndproductTypeForm::TSelectEndproductTypeForm(QWidget* parent)
    : TSelectTreeForm(GoodsTypeTree(), QStringLiteral("商品类别选择窗口"), QStringLiteral("商品类别"), parent) {
    // The root here is only a heading, so OK on it is refused with this message.
    AllowRoot = false;
    RootRefusal = QStringLiteral("必须选择一个商品类别节点");
}

TSelectProviderRegionForm::TSelectProviderRegionForm(QWidget* parent)
    : TSelectTreeForm(ProviderRegionTree(), QStringLiteral("供货厂商区域选择窗口"), QStringLiteral("厂商区域"), parent) {
    AllowRoot = false;
    RootRefusal = QStringLiteral("必须选择一个厂商区域节点");
    // Ticked from the start, so the condition covers the sub-regions unless the user clears the
    // box.
    addCheckBox(QStringLiteral("包含下级厂商区域"), true);
}

bool TSelectProviderRegionForm::includeSubRegions() const { return checkBox()->isChecked(); }

TSelectDeptForm::TSelectDeptForm(QWidget* parent)
    : TSelectTreeForm(DepartmentTree(), QStringLiteral("部门选择窗口"), AppStoreName, parent) {}

namespace {
// Runs the caller's picker, or a temporary one.
template <typename Form, typename OnOk>
int PickWith(Form* picker, OnOk onOk) {
    std::unique_ptr<Form> own;
    if (!picker) {
        own = std::make_unique<Form>();
        picker = own.get();
    }
    // Returns 1 when the picker is closed and 0 after onOk. A temporary picker is destroyed on
    // return, so onOk must copy out what it needs.
    if (RunModal(*picker) != QDialog::Accepted) return 1;
    onOk(*picker);
    return 0;
}
}  // namespace

int PickGoodsTypeCondition(TSelectEndproductTypeForm* picker, QString& name, QString& condition, const QString& alias) {
    return PickWith(picker, [&](TSelectEndproductTypeForm& f) {
        // The condition is built from the chosen node's id, covering the nodes below it as well.
        condition = GoodsTypeCondition(f.chosenId(), alias);
        name = f.chosenName();
    });
}

int PickRegionCondition(TSelectProviderRegionForm* picker, QString& name, QString& condition, const QString& alias) {
    return PickWith(picker, [&](TSelectProviderRegionForm& f) {
        // With alias P the column becomes P.PROVIDER_REGION_ID; with no alias it is written bare.
        const QString column = alias.isEmpty() ? QStringLiteral("PROVIDER_REGION_ID") : alias + QStringLiteral(".PROVIDER_REGION_ID");
        // A ticked box uses RegionCondition for the region and its sub-regions; a cleared box
        // compares the column with the quoted id alone.
        condition = f.includeSubRegions() ? RegionCondition(f.chosenId(), alias) : column + QStringLiteral(" = ") + Quoted(f.chosenId());
        name = f.chosenName();
    });
}

bool PickDepartment(QString& id, QString& name, QWidget* parent) {
    TSelectDeptForm form(parent);
    if (RunModal(form) != QDialog::Accepted) return false;
    id = form.chosenId();
    name = form.chosenName();
    return true;
}

}  // namespace kv
