#pragma once

#include <QString>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QTextBrowser;

// The help window of one help file (a Qt Help collection): contents and
// index on the left, the page on the right.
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

private:
    void open(const QUrl& url);
    QString helpNamespace() const;

    QHelpEngine* m_engine;
    QTabWidget* m_tabs;
    QLineEdit* m_search;
    QTextBrowser* m_page;
};
