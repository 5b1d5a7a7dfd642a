#pragma once

#include <QString>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QTextBrowser;

// The help window of one help file (a Qt Help collection): contents, index
// and full-text search on the left, the page on the right with back and
// forward. A click on a contents entry opens its page; the contents follow
// the page shown.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& collectionFile);

    void showContents();
    void showIndex(const QString& keyword);
    // A topic path inside the help file, such as "zeitnahme.html".
    void showTopic(const QString& topic);

    QString currentPage() const;
    QTabWidget* tabs() const { return m_tabs; }
    QHelpEngine* engine() const { return m_engine; }
    // Full-text search; the results show in the search tab.
    void search(const QString& words);

private:
    void buildTabs(QWidget* parent);
    void buildPage(QWidget* parent);
    void wireTabs();
    void open(const QUrl& url);
    void followInContents(const QUrl& url);
    QString helpNamespace() const;

    QHelpEngine* m_engine;
    QTabWidget* m_tabs;
    QLineEdit* m_search;
    QTextBrowser* m_page;
};
