#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

// An entry of the help file's contents and the entries under it.
struct HelpTopic {
    QString title, page;
    QList<HelpTopic> children;
};

// One help file: the manual's pages with their contents and keywords (a help
// project, talfix.qhp) compiled into one Qt resource file. Opened, its pages
// are read as qrc: addresses of their own, so that two help files never mix.
class HelpFile {
public:
    explicit HelpFile(const QString& path);
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    // False when the file is no help file; the reason says why.
    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // Where a page of the file, such as "zeitnahme.html", is read.
    QUrl pageUrl(const QString& page) const;
    // The page's file name of an address inside this help file, else empty.
    QString pageOf(const QUrl& url) const;
    QString pageHtml(const QString& page) const;
    const QList<HelpTopic>& contents() const { return m_contents; }
    // The keywords of the index, in alphabetical order.
    QStringList keywords() const;
    // The pages a keyword leads to; the keyword's case does not matter.
    QStringList pagesForKeyword(const QString& keyword) const;
    // The pages that hold every one of the words, the most mentions first.
    QStringList search(const QString& words) const;
    QString titleOf(const QString& page) const;

private:
    void readProject();
    const QString& plainText(const QString& page) const;

    QString m_path;
    QString m_root;
    bool m_registered = false;
    QString m_error;
    QList<HelpTopic> m_contents;
    QStringList m_pages;                   // in the project's order
    QMap<QString, QStringList> m_keywords; // folded keyword → pages
    QMap<QString, QString> m_keywordNames; // folded keyword → as written
    QMap<QString, QString> m_titles;
    mutable QMap<QString, QString> m_plainTexts; // made on the first search
};
