#pragma once
// The help window: the help pages by topic number, with their links between topics.

#include <QDialog>

class QTextBrowser;

namespace kv {

class THelpForm : public QDialog {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);
    // Shows the page of the topic, or the contents page when there is none.
    void showTopic(int topic);
    QString currentPage() const;
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// The resource of a topic's page (":/help/27.html"); the contents page for unknown topics.
QString HelpPage(int topic);

}  // namespace kv
