#pragma once
// The main list grid: columns from the query's field descriptions, a footer row with
// counts, sums and captions, amounts in digit boxes, and each user's column widths
// kept in the window's grid layout table.

#include "data/KVQuery.h"

#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <functional>
#include <vector>

namespace kv {

class DataSetModel;
class GridFooter;

// Characters for a width in pixels: pixels × 0.16, an exact half to the even one.
int WidthChars(int pixels);
// Pixels shown for a width in characters (the inverse of WidthChars).
int CharsWidth(int chars);
// The digit boxes of an amount, box 1 (the rightmost) first; a null value gives empty boxes.
QStringList DigitBoxTexts(const QVariant& value, int boxCount);
// A number through a display format of the "#,##0.00" kind; literals in quotes are kept.
QString FormatNumber(const QString& format, double value);

// The look and keys of every list: whole rows selected, read only, no input method, the
// browse colour; Tab goes on to the next field, Home and End to the first and last row.
void StyleListView(QTableView& view);
// A column's width for a display width in characters, never narrower than its title nor
// than that many digits for a short column (codes, dates, amounts).
void SetListColumnChars(QTableView& view, int column, int chars, const QString& title);

class TKVNDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TKVNDBGrid(QWidget* parent = nullptr);
    ~TKVNDBGrid() override;

    void setDataSet(TDataSet* dataSet);
    TDataSet* dataSet() const { return dataSet_; }
    DataSetModel* dataModel() const { return model_; }

    QColor ColorOnFocus;
    bool FocusColorChange = false;
    bool SetColWidthChange = false;
    // Before each data cell is drawn: the window may change font and colours in the option.
    std::function<void(TKVNDBGrid&, TField&, QStyleOptionViewItem&)> OnApplyCellAttr;

    QString LayoutFormName;  // empty: no layout is stored
    QString LayoutTable;
    QString LayoutDatabase = QStringLiteral("RORareDidoZuvi");
    QString LayoutUserId;    // AppUserId when the grid is created
    // The field descriptions; null: those of the grid's query.
    const std::vector<TFieldsData>* FieldsData = nullptr;

    void LoadLayout();
    void PrepareColumns();
    void SaveLayout();
    void ResetLayout();
    bool DeleteFieldLayout(const QString& fieldName);

    bool prepared() const { return prepared_; }
    void clearPrepared() { prepared_ = false; }
    bool layoutReset() const { return layoutReset_; }
    // The current layout: field names and widths in pixels as text.
    const QStringList& layoutNames() const { return names_; }
    const QStringList& layoutWidths() const { return widths_; }
    bool hasSavedLayout();
    QHash<QString, int> savedLayout();  // upper-case field name -> pixels

    int columnOf(const QString& fieldName) const;
    // The text a cell shows: the value through the column's display format, if any.
    QString cellText(int row, int column) const;
    // SetListColumnChars with the field's label.
    void setColumnChars(int column, int chars);
    void refreshFooters();
    bool hasFooters() const;
    // Room a footer's text needs beyond its own width (the cell's margins).
    static constexpr int kFooterPadding = 8;
    QString footerText(int column) const;
    Qt::Alignment footerAlignment(int column) const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class GridFooter;
    friend class GridCellDelegate;
    enum class FooterKind { None, Count, Sum, Text };
    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
        QString format;
        int sumColumn = -1;  // field index
        Qt::Alignment align = Qt::AlignLeft;
    };
    const std::vector<TFieldsData>* fieldsData() const;
    const TFieldsData* entryFor(int column) const;
    void columnsFromFields();
    void rememberShown();
    void followShown();
    void widthsChanged();
    void followCursor(int row);
    void widenToFooters();
    QString gridName() const;
    QString layoutWhere() const;

    TDataSet* dataSet_ = nullptr;
    DataSetModel* model_ = nullptr;
    GridFooter* footer_ = nullptr;
    QStringList names_, widths_, savedNames_, savedWidths_;
    bool listsExist_ = true;
    bool layoutReset_ = false;
    bool prepared_ = false;
    bool sumsOn_ = true;
    bool following_ = false;
    QColor remembered_;
    QStringList shapedFor_;  // field names the columns were last shaped from
    std::vector<char> shown_;  // by column: the field's visibility the columns last took
    std::vector<Footer> footers_;  // by column
};

}  // namespace kv
