#pragma once
// What the three pop-up bases share: a modal window (not one the main window lists)
// with the window component for colours, fonts and Enter moves, one query with its
// data source and list grid, a row of buttons each on its function key, and the
// refusal to close while the row is being edited. Closing only hides the window; the
// caller reads the chosen row and frees it.

#include "controls/ButtonKeys.h"
#include "controls/KVDataSource.h"
#include "data/KVQuery.h"
#include "data/UserRights.h"
#include "forms/FormQueryHooks.h"

#include <QDialog>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kv {

class TKVChild;
class TKVNDBGrid;

class TKVPopFormBase : public QDialog {
    Q_OBJECT
public:
    ~TKVPopFormBase() override;

    TKVChild* KVChild;
    TKVQuery Query;
    TKVDataSource* DS;
    TKVNDBGrid* DBGrid;
    QWidget* ButtonPanel;

    // The window's parts above the buttons: the grid first; a caller or derived window
    // adds its fields.
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }

    // "确定": with no row "必须选择一个记录" and the window stays; otherwise OK.
    void chooseCurrent();

protected:
    explicit TKVPopFormBase(QWidget* parent);

    // A button in the panel, clicked by its key (0: none) when enabled and visible.
    // The handler runs guarded: errors reach the application's handler.
    QPushButton* addButton(const QString& caption, int key, const std::function<void()>& handler);
    // Keys after the component's Enter and arrow moves; true uses the key.
    virtual bool popKeyDown(QKeyEvent* key);
    // Query and data source get the working date, the user, the rights and the colours.
    void prepare(const TFormRights& rights);
    // The look of the controls: colours by class and tag, the language font.
    void applyLook();

    void done(int result) override;

    FormQueryHooks hooks_;

private:
    QVBoxLayout* bodyLayout_;
    QHBoxLayout* buttons_;
    ButtonKeys keys_;
};

}  // namespace kv
