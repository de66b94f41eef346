/*
 * Shows help pages from the :/help resources in a text browser, falling back to the contents page
 * for a topic that has no page of its own.
 */
#include "app/HelpFormUnit.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kv {

QString HelpPage(int topic) {
    const QString page = QStringLiteral(":/help/%1.html").arg(topic);
    // Topic 27 maps to ":/help/27.html" when that resource exists, else to ":/help/index.html".
    return QFile::exists(page) ? page : QStringLiteral(":/help/index.html");
}

THelpForm::THelpForm(QWidget* parent) : QDialog(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("帮助"));
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(true);
    browser_->setSearchPaths({QStringLiteral(":/help")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 520);
}

// Prefixing "qrc" turns ":/help/..." into a qrc:/help/... URL that the browser loads.
void THelpForm::showTopic(int topic) { browser_->setSource(QUrl(QStringLiteral("qrc") + HelpPage(topic))); }

QString THelpForm::currentPage() const { return browser_->source().toString(); }

}  // namespace kv
