#pragma once
// What a person working by keys alone on a till screen meets in a window or dialog,
// as checks that each return the problems found, one line per control: a command
// button that shows no key or whose key does not reach it, a field or tab page that
// Tab and Ctrl+Tab / Ctrl+PgDn never reach, a list that PgDn/PgUp/Home/End and
// Ctrl+Home/Ctrl+End do not move, a window not wholly on its screen, and a text or
// value cut off (labels, column titles, fields, grid cells, footers).

#include <QKeyCombination>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QMainWindow;
class QWidget;

namespace kvtest {

// Before the application is created: the offscreen screen takes this size. Does
// nothing on another platform (the screen is what it is).
void UseScreenSize(QSize size);

// The key written on a button's face ("新单F3", "确定[F3]", "删除上一笔[Del]"); an
// empty combination when it shows none.
QKeyCombination KeyOnFace(const QString& caption);
QString KeyName(QKeyCombination key);

// The buttons a person presses: push and tool buttons that are shown, not the check
// boxes and radio items (fields), nor the parts of an entry control, tab bar, list or
// calendar.
QList<QAbstractButton*> CommandButtons(QWidget* window);

// A control as a person would name it: its text, or the label beside it, and its kind.
QString Describe(QWidget* w);

QStringList NotOnScreen(QWidget* window);
// Each command button's key is pressed where the focus is; its button must be the one
// the key reaches (the framework's probe tells, so no command runs). `table` gets one
// "caption=key" entry per button.
QStringList ButtonKeyProblems(QWidget* window, QStringList* table = nullptr);
// Tab from the focus around the window reaches every field on the page shown; each tab
// page is reached by Ctrl+Tab and Ctrl+PgDn (and back by Ctrl+PgUp), and Tab reaches
// every field on it.
QStringList TabProblems(QWidget* window);
// Every list of more than one row, reached by Tab: Ctrl+End and End go to the last row,
// Ctrl+Home and Home to the first, PgDn moves down and PgUp back.
QStringList GridKeyProblems(QWidget* window);
// Texts a person would see cut: labels, column titles, the text of a field, a grid
// cell in view, a footer.
QStringList CutTexts(QWidget* window);
// Of those, the labels and the column titles only.
QStringList CutLabelsAndTitles(QWidget* window);

// The main window's menu opened by keys (F10, then the arrows) and the command chosen
// with Enter; false when the menu or command was not found or not enabled.
bool ChooseMenuByKeys(QMainWindow& main, const QString& menu, const QString& command);

}  // namespace kvtest
