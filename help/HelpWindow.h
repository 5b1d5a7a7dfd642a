#pragma once

#include "HelpFile.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QUrl;

// The help window of one help file: contents, index and full-text search on
// the left, the page on the right with back and forward. A click on a
// contents entry opens its page; the contents follow the page shown.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& helpFile);

    void showContents();
    void showIndex(const QString& keyword);
    // A topic path inside the help file, such as "zeitnahme.html".
    void showTopic(const QString& topic);

    QString currentPage() const;
    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* contents() const { return m_contents; }
    const HelpFile& file() const { return m_file; }
    // Full-text search; the results show in the search tab, and are returned
    // as the pages found.
    QStringList search(const QString& words);

private:
    void buildTabs(QWidget* parent);
    QWidget* buildIndex(QWidget* parent);
    QWidget* buildSearch(QWidget* parent);
    void buildPage(QWidget* parent);
    void filterIndex(const QString& text);
    void openKeyword(const QString& keyword);
    void open(const QString& page);
    void followInContents(const QUrl& url);
    void reveal();

    HelpFile m_file;
    QTabWidget* m_tabs;
    QTreeWidget* m_contents;
    QLineEdit* m_keyword;
    QListWidget* m_index;
    QLineEdit* m_words;
    QListWidget* m_results;
    QTextBrowser* m_page;
};
