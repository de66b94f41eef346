/*
 * Builds the find window and turns what is typed or picked into condition text. Choosing a field
 * runs fieldChosen(), which shows the one value control that suits the field's find kind.
 * enteredValue() reads that control, and buildCondition() checks the value and formats it through
 * the FindCheck and FindConditionText helpers. addCondition() then appends the result to list_,
 * and refreshLines() mirrors list_ into the list widget and the OK button's state. The simple form
 * skips the list and keeps its single condition in condition_. prepare() must run before each show
 * to reset the results and apply the preselection.
 */
#include "controls/FindFormUnit.h"

#include "controls/CalendarFormUnit.h"
#include "controls/DatePickers.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/ErrorHandler.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// This is the relation caption that relationLocked selects when a picked value fixes the relation.
const QString kEqual = QStringLiteral("等于");

// The text must be exactly ten characters and a real date in yyyy-MM-dd form: "2024-03-07" passes,
// while "2024-02-30" and "2024-3-7" do not.
bool isoDate(const QString& text) {
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

}  // namespace

void TFindChoiceBox::focusInEvent(QFocusEvent* e) {
    // The shared focus-colour hook runs before the combo box's own focus handling.
    enter(this);
    QComboBox::focusInEvent(e);
}

void TFindChoiceBox::focusOutEvent(QFocusEvent* e) {
    // The focus reason is passed to leave together with the box.
    leave(this, e->reason());
    QComboBox::focusOutEvent(e);
}

TFindForm::TFindForm(bool simple, QWidget* parent) : TKVDialog(parent), simple_(simple) {
    setWindowTitle(QStringLiteral("查找窗口"));

    fieldBox_ = new TFindChoiceBox(this);
    relationBox_ = new TFindChoiceBox(this);
    // The relation box is filled once, in FindRelations order. That order is what relationIndex_
    // indexes. Index -1 leaves no relation chosen until the user or prepare() sets one.
    for (const auto& r : FindRelations()) relationBox_->addItem(r.caption);
    relationBox_->setCurrentIndex(-1);

    valueEdit_ = new TKVEdit(this);
    valueList_ = new TFindChoiceBox(this);
    popupEdit_ = new TKVComboEdit(this);
    popupEdit_->setGlyphKind(TGlyphKind::gkEllipsis);
    // The ellipsis button opens the window's picker through pickPopup(), the same path that Enter
    // takes.
    popupEdit_->OnButtonClick = [this] { pickPopup(); };
    dateEdit_ = new TKVComboEdit(this);
    dateEdit_->EditType = TEditTypes::etDate;
    // Ten bytes is exactly the length of a yyyy-MM-dd date.
    dateEdit_->setMaxBytes(10);
    dateEdit_->setGlyphKind(TGlyphKind::gkDropDown);
    dateEdit_->OnButtonClick = [this] { pickDate(); };
    yearEdit_ = new TKVEdit(this);
    yearEdit_->EditType = TEditTypes::etInteger;
    yearEdit_->setMaxBytes(4);
    yearEdit_->setFixedWidth(70);
    monthEdit_ = new TKVEdit(this);
    monthEdit_->EditType = TEditTypes::etInteger;
    monthEdit_->setMaxBytes(2);
    monthEdit_->setFixedWidth(50);
    monthLabel_ = new QLabel(QStringLiteral("查找月份"), this);
    valueLabel_ = new QLabel(QStringLiteral("查找值"), this);

    logic_ = new QGroupBox(QStringLiteral("查找逻辑"), this);
    and_ = new QRadioButton(QStringLiteral("并且"), logic_);
    or_ = new QRadioButton(QStringLiteral("或者"), logic_);
    auto* logicLayout = new QHBoxLayout(logic_);
    logicLayout->addWidget(and_);
    logicLayout->addWidget(or_);
    logicLayout->addStretch();

    add_ = new QPushButton(QStringLiteral("增加[F5]"), this);
    remove_ = new QPushButton(QStringLiteral("清除[F7]"), this);
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    all_ = new QPushButton(QStringLiteral("全部数据[F10]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12 ]"), this);
    // With auto-default off, no button becomes the dialog's default, so Enter in a box is not
    // taken as a button click.
    for (QPushButton* b : {add_, remove_, ok_, all_, close_}) b->setAutoDefault(false);
    bindKey(Qt::Key_F5, add_);
    bindKey(Qt::Key_F7, remove_);
    // With an empty list the button is disabled, yet the key still finds what was typed
    // or tells how to enter a condition.
    bindKey(Qt::Key_F3, ok_, [this] { confirm(); });
    bindKey(Qt::Key_F10, all_);  // F10 again: everything
    bindKey(Qt::Key_F12, close_);
    lines_ = new QListWidget(this);

    connect(fieldBox_, &QComboBox::currentIndexChanged, this, &TFindForm::fieldChosen);
    connect(add_, &QPushButton::clicked, this, &TFindForm::addCondition);
    connect(remove_, &QPushButton::clicked, this, &TFindForm::removeCondition);
    connect(ok_, &QPushButton::clicked, this, &TFindForm::confirm);
    connect(all_, &QPushButton::clicked, this, &TFindForm::takeAllRows);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Remove is enabled only while a line is selected. refreshLines() disables it again because
    // rebuilding the list drops the selection.
    connect(lines_, &QListWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!lines_->selectedItems().isEmpty()); });

    auto* value = new QHBoxLayout;
    value->setContentsMargins(0, 0, 0, 0);
    // All value controls share one row; fieldChosen() shows only one of them, or the year and
    // month pair.
    for (QWidget* w : std::initializer_list<QWidget*>{valueEdit_, valueList_, popupEdit_, dateEdit_, yearEdit_})
        value->addWidget(w);
    value->addWidget(monthLabel_);
    value->addWidget(monthEdit_);
    value->addStretch();
    // The year box is left out because it has a fixed width.
    for (QWidget* w : std::initializer_list<QWidget*>{valueEdit_, valueList_, popupEdit_, dateEdit_})
        value->setStretchFactor(w, 1);

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("查找字段"), this), 0, 0);
    boxes->addWidget(fieldBox_, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("查找关系"), this), 1, 0);
    boxes->addWidget(relationBox_, 1, 1);
    boxes->addWidget(valueLabel_, 2, 0);
    boxes->addLayout(value, 2, 1);
    boxes->addWidget(logic_, 3, 0, 1, 2);
    boxes->setColumnStretch(1, 1);
    boxes->setRowStretch(4, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add_, remove_, ok_, all_, close_}) buttons->addWidget(b);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(boxes, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lines_, 1);

    QWidget* order[] = {fieldBox_, relationBox_, valueEdit_, valueList_, popupEdit_, dateEdit_, yearEdit_, monthEdit_,
                        and_,      or_,          add_,       remove_,    ok_,        all_,      close_,   lines_};
    // Each widget is chained to the one before it, following the visual order from the field box
    // down to the list.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    if (simple_) {
        // The simple form hides the logic words, the add and remove buttons and the list. OK then
        // accepts the single condition directly.
        for (QWidget* w : std::initializer_list<QWidget*>{logic_, add_, remove_, lines_}) w->hide();
        resize(440, 130);
    } else {
        resize(520, 380);
    }
    // An empty language selects the default "宋体" font.
    setLanguage(QString());
    // With no field chosen yet, this lays out the free-text entry; refreshLines() sets the initial
    // button states.
    fieldChosen();
    refreshLines();
}

void TFindForm::setFields(const std::vector<TFieldsData>& fields) {
    fields_.clear();
    for (const auto& f : fields)
        if (FindOffered(f)) fields_.push_back(f);
    // The blocker keeps clear() and addItem() from firing fieldChosen() on every change;
    // fieldChosen() is called once explicitly afterwards.
    const QSignalBlocker block(fieldBox_);
    fieldBox_->clear();
    for (const auto& f : fields_) fieldBox_->addItem(FindFieldCaption(f));
    fieldBox_->setCurrentIndex(-1);
    fieldChosen();
    // Conditions built from the previous fields are dropped with them.
    clearConditions();
}

void TFindForm::preselect(int fieldIndex, int relationIndex) {
    // The indices are only stored here; prepare() applies them on the next show.
    fieldIndex_ = fieldIndex;
    relationIndex_ = relationIndex;
}

void TFindForm::setAllRowsShown(bool shown) { all_->setVisible(shown); }

void TFindForm::setColors(const QColor& color, const QColor& onFocus, const QColor& notOnFocus) {
    // An invalid colour leaves the current look unchanged. For example, a default-constructed
    // Color keeps the style's background.
    if (color.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setAutoFillBackground(true);
    }
    // One generic lambda serves all three control types, since each has ColorOnFocus and setColor.
    auto paint = [&](auto* control) {
        if (onFocus.isValid()) control->ColorOnFocus = onFocus;
        if (notOnFocus.isValid()) control->setColor(notOnFocus);
    };
    paint(fieldBox_), paint(relationBox_), paint(valueList_);
    paint(valueEdit_), paint(yearEdit_), paint(monthEdit_);
    paint(popupEdit_), paint(dateEdit_);
}

void TFindForm::setLanguage(const QString& language) {
    // The comparison ignores case, so "big5" also selects the traditional font.
    const bool big5 = language.compare(QLatin1String("BIG5"), Qt::CaseInsensitive) == 0;
    setFont(big5 ? QFont(QStringLiteral("新細明體"), 11) : QFont(QStringLiteral("宋体"), 9));
}

void TFindForm::setImeName(const QString& name) {
    valueEdit_->ImeName = name;
    popupEdit_->ImeName = name;
}

void TFindForm::prepare() {
    // The results of the previous show are reset, so a new cancel is not read as an old OK or
    // all-rows choice.
    allRows_ = false;
    condition_.clear();
    {
        const QSignalBlocker block(fieldBox_);  // one fieldChosen(), so an "S" list is read once
        // An out-of-range index gives -1. For example, FieldIndex 5 with three offered fields
        // leaves no field chosen.
        fieldBox_->setCurrentIndex(fieldIndex_ >= 0 && fieldIndex_ < fieldBox_->count() ? fieldIndex_ : -1);
    }
    // This call is needed because the blocker suppressed the signal. It clears the value and
    // rebuilds the value list for the preselected field.
    fieldChosen();
    const int relations = relationBox_->count();
    // The relation is set after fieldChosen(), whose clearValue() re-enables the box, and the same
    // range rule applies.
    relationBox_->setCurrentIndex(relationIndex_ >= 0 && relationIndex_ < relations ? relationIndex_ : -1);
    refreshLines();
    // Focus goes to the first box still empty: the field, then the relation, then the visible
    // value control.
    if (fieldBox_->currentIndex() < 0) fieldBox_->setFocus();
    else if (relationBox_->currentIndex() < 0) relationBox_->setFocus();
    else valueFocus()->setFocus();
}

void TFindForm::clearConditions() {
    list_.clear();
    refreshLines();
}

const TFieldsData* TFindForm::currentField() const {
    const int i = fieldBox_->currentIndex();
    // A -1 or out-of-range index gives null, which callers treat as no field chosen.
    return i >= 0 && i < int(fields_.size()) ? &fields_[size_t(i)] : nullptr;
}

QString TFindForm::relationCaption() const {
    return relationBox_->currentIndex() < 0 ? QString() : relationBox_->currentText();
}

TFindValue TFindForm::enteredValue() const {
    TFindValue v;
    const TFieldsData* f = currentField();
    // Without a field, the free-text box is read, matching the layout that fieldChosen() shows
    // when no field is chosen.
    switch (f ? FindEntryFor(f->FindKind) : TFindEntry::Text) {
    case TFindEntry::Text: v.text = valueEdit_->text(); break;
    case TFindEntry::List:
    case TFindEntry::SelectList: v.text = valueList_->currentText(); break;
    case TFindEntry::YearMonth:
        v.year = yearEdit_->text().trimmed();
        v.month = monthEdit_->text().trimmed();
        break;
    case TFindEntry::Date: v.date = dateEdit_->text().trimmed(); break;
    case TFindEntry::Button:
    case TFindEntry::ReadOnlyButton:
        v.text = popupEdit_->text();
        // The pick details are sent only while a pick is current; clearValue() drops the pick on
        // every field change.
        if (pick_) {
            v.picked = true;
            v.pickedText = pick_->text;
            v.pickedValue = pick_->value;
        }
        break;
    }
    return v;
}

bool TFindForm::buildCondition(QString& condition, QString& display) {
    const TFieldsData* f = currentField();
    const TFindValue v = enteredValue();
    // FindCheck is called even with a null field and decides the warning for that case.
    const QString warning = FindCheck(f, relationCaption(), v);
    if (!warning.isEmpty()) {
        ShowWarningOn(this, warning);
        // Focus goes back to the box the warning concerns, based on the warning's exact text or on
        // "月份" appearing in it.
        if (!f) fieldBox_->setFocus();
        else if (warning == QStringLiteral("必须有一个查找关系")) relationBox_->setFocus();
        else if (warning.contains(QStringLiteral("月份"))) monthEdit_->setFocus();
        else valueFocus()->setFocus();
        return false;
    }
    // Both strings are built from the same field, relation and value, so the stored condition and
    // its displayed line match.
    condition = FindConditionText(*f, relationCaption(), v);
    display = FindDisplayLine(*f, relationCaption(), v);
    return true;
}

void TFindForm::addCondition() {
    QString condition, display;
    if (!buildCondition(condition, display)) return;
    // When neither word is checked, None is passed on, and list_.add decides whether that is
    // acceptable.
    const TFindLogic logic = and_->isChecked() ? TFindLogic::And : or_->isChecked() ? TFindLogic::Or : TFindLogic::None;
    // A non-empty return means the condition was refused; focus then moves to the logic words.
    const QString warning = list_.add(condition, display, logic);
    if (!warning.isEmpty()) {
        ShowWarningOn(this, warning);
        and_->setFocus();
        return;
    }
    refreshLines();
    // After a successful add, the value boxes are emptied and the field box stays on its field,
    // ready for the next condition.
    clearValue();
    fieldBox_->setFocus();
}

void TFindForm::removeCondition() {
    const QList<QListWidgetItem*> selected = lines_->selectedItems();
    if (selected.isEmpty()) return;
    // Only the first selected line is removed. Its row matches list_ because refreshLines()
    // rebuilds the widget from list_ each time.
    list_.remove(lines_->row(selected.first()));
    refreshLines();
}

void TFindForm::confirm() {
    if (simple_) {
        QString condition, display;
        if (!buildCondition(condition, display)) return;
        // The simple form keeps only the checked condition; display is not used.
        condition_ = condition;
        accept();
        return;
    }
    if (list_.isEmpty()) {
        // A condition typed but not yet added is what the person means to find.
        if (valueGiven()) {
            addCondition();
            // addCondition() returns nothing, so its success is read from the list no longer being
            // empty.
            if (!list_.isEmpty()) accept();
            return;
        }
        ShowWarningOn(this, QStringLiteral("没有查找表达式：请选择查找字段和查找关系，输入查找值后按“增加[F5]”；"
                                           "要列出全部数据请按“全部数据[F10]”"));
        fieldBox_->setFocus();
        return;
    }
    // When the list already has lines, a value typed but not added is ignored.
    accept();
}

bool TFindForm::valueGiven() const {
    const TFindValue v = enteredValue();
    // Any non-empty text, year, month or date counts. A pick counts only through the text it put
    // into the box.
    return currentField() && !(v.text.isEmpty() && v.year.isEmpty() && v.month.isEmpty() && v.date.isEmpty());
}

void TFindForm::takeAllRows() {
    // The list is emptied so that conditions() returns nothing alongside allRows().
    list_.clear();
    refreshLines();
    condition_.clear();
    allRows_ = true;
    accept();
}

void TFindForm::fieldChosen() {
    // The value is cleared first, so text typed for the previous field is never read as a value
    // for the new one.
    clearValue();
    const TFieldsData* f = currentField();
    const TFindEntry entry = f ? FindEntryFor(f->FindKind) : TFindEntry::Text;
    valueEdit_->setVisible(entry == TFindEntry::Text);
    valueList_->setVisible(entry == TFindEntry::List || entry == TFindEntry::SelectList);
    popupEdit_->setVisible(entry == TFindEntry::Button || entry == TFindEntry::ReadOnlyButton);
    dateEdit_->setVisible(entry == TFindEntry::Date);
    for (QWidget* w : std::initializer_list<QWidget*>{yearEdit_, monthLabel_, monthEdit_})
        w->setVisible(entry == TFindEntry::YearMonth);
    valueLabel_->setText(entry == TFindEntry::YearMonth ? QStringLiteral("查找年份") : QStringLiteral("查找值"));

    // Kind "N" switches the free-text box to float entry; every other kind takes any string.
    valueEdit_->EditType = f && f->Kind == QLatin1String("N") ? TEditTypes::etFloat : TEditTypes::etString;
    valueEdit_->setMaxBytes(0);
    // A read-only button kind forbids typing, so a value can come only from the picker.
    popupEdit_->setDirectInput(entry != TFindEntry::ReadOnlyButton);

    valueList_->clear();
    if (entry == TFindEntry::List) valueList_->addItems(FindListValues(*f));
    // When SelectSQL is unset or returns an empty statement, the list stays empty.
    if (entry == TFindEntry::SelectList && SelectSQL) {
        try {
            const QString sql = SelectSQL(*f);
            if (!sql.isEmpty()) {
                const auto q = OpenSqlQuery(QString::fromUtf8(kDatabaseName), sql);
                QStringList values;
                // Only the first column of each row is read, in query order.
                for (q->first(); !q->eof(); q->next()) values << q->field(0)->asString();
                // Values are added only after the whole query is read, so a failure part-way
                // through leaves the list empty.
                valueList_->addItems(values);
            }
        } catch (...) {
            HandleCurrentException(this);
        }
    }
    // No value is preselected, so a list value has to be chosen explicitly.
    valueList_->setCurrentIndex(-1);
}

void TFindForm::clearValue() {
    valueEdit_->clear();
    valueList_->setCurrentIndex(-1);
    popupEdit_->clear();
    dateEdit_->clear();
    yearEdit_->clear();
    monthEdit_->clear();
    pick_.reset();
    // The relation box is enabled again but keeps the index it had.
    relationLocked(false);
}

bool TFindForm::pickPopup() {
    const TFieldsData* f = currentField();
    // With no field or no picker set, nothing changes and false is returned.
    if (!f || !PopupWindow) return false;
    std::optional<TFindPick> pick;
    try {
        // The picker receives the box's current text, such as a partly typed entry.
        pick = PopupWindow(*f, popupEdit_->text());
    } catch (...) {
        HandleCurrentException(this);
        return false;
    }
    // When the picker is closed, the previous pick and the box's text stay as they were.
    if (!pick) return false;
    pick_ = pick;
    popupEdit_->setText(pick->text);
    // FindRelationFixed decides from the value just entered whether the relation is forced to "等于"
    // and locked.
    relationLocked(FindRelationFixed(*f, enteredValue()));
    return true;
}

bool TFindForm::pickDate() {
    QDate start = DateFromText(dateEdit_->text());
    // AppToday is the starting date when the box holds no readable date.
    if (!start.isValid()) start = DateFromText(AppToday);
    const QDate chosen = RunCalendar(start, this);
    if (!chosen.isValid()) return false;
    // The date is written back in the format isoDate accepts, so the next Enter moves on instead
    // of reopening the calendar.
    dateEdit_->setText(chosen.toString(QStringLiteral("yyyy-MM-dd")));
    return true;
}

void TFindForm::relationLocked(bool locked) {
    if (locked) relationBox_->setCurrentIndex(relationBox_->findText(kEqual));
    relationBox_->setEnabled(!locked);
}

void TFindForm::refreshLines() {
    lines_->clear();
    lines_->addItems(list_.displayLines());
    remove_->setEnabled(false);
    // The simple form's OK is always enabled; the full form's OK needs at least one line.
    ok_->setEnabled(simple_ || !list_.isEmpty());
}

QWidget* TFindForm::valueFocus() const {
    for (QWidget* w : std::initializer_list<QWidget*>{valueEdit_, valueList_, popupEdit_, dateEdit_, yearEdit_})
        if (!w->isHidden()) return w;
    return valueEdit_;
}

bool TFindForm::enterPressed(QWidget* field) {
    // Enter on the last box of the first condition's value adds it; a later one goes on to
    // its logic word first (Enter there takes the word and goes to "增加").
    const bool lastBox = field == valueEdit_ || field == valueList_ || field == monthEdit_ ||
                         (field == dateEdit_ && isoDate(dateEdit_->text().trimmed())) ||
                         (field == popupEdit_ && pick_ && popupEdit_->text() == pick_->text);
    // This keyboard shortcut applies to the full form only; the simple form goes through the
    // checks below.
    if (!simple_ && lastBox && valueGiven()) {
        if (list_.isEmpty()) addCondition();
        else (or_->isChecked() ? or_ : and_)->setFocus();
        return true;
    }
    // Enter on a logic word takes it and goes to "增加".
    if (auto* radio = qobject_cast<QRadioButton*>(field)) {
        radio->setChecked(true);
        add_->setFocus();
        return true;
    }
    if (field == dateEdit_) {
        // A typed date moves on; otherwise the calendar helps, and moves on once chosen.
        if (isoDate(dateEdit_->text().trimmed())) return false;
        if (pickDate()) focusNextChild();
        return true;
    }
    if (field == popupEdit_) {
        const TFieldsData* f = currentField();
        const QString text = popupEdit_->text();
        const bool showsPick = pick_ && text == pick_->text;
        // Text typed without a pick is accepted only for find kinds that FindNeedsPick does not
        // require a pick for.
        const bool typed = !text.isEmpty() && f && !FindNeedsPick(f->FindKind);
        if (showsPick || typed) return false;
        // If the picker is closed, focus stays in the box, but the key still counts as handled.
        if (pickPopup()) focusNextChild();
        return true;
    }
    return false;
}

}  // namespace kv
