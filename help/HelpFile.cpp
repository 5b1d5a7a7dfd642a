/*
 * Opens a compiled Qt resource file as the program's help and answers for its contents, keywords,
 * page texts and full-text search. The constructor registers the file under a root of its own and
 * reads the project file inside it once into the lists the other methods use. A failure there is
 * kept in m_error, not thrown. Pages are read from the resource on demand, and their plain text is
 * kept after the first search that needs it.
 */
#include "HelpFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>

namespace {

const QString kProject = QStringLiteral("talfix.qhp");

QString fold(const QString& text) {
    return text.toCaseFolded();
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

HelpFile::HelpFile(const QString& path)
    : m_path(path) {
    // Each file its own root, as long as it is open.
    static std::atomic<int> opened{0};
    // The first file opened gets "/hilfe/1", the next "/hilfe/2", so the same page name in two
    // open files leads to different resources.
    m_root = QStringLiteral("/hilfe/%1").arg(++opened);
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        m_error = QStringLiteral("Die Hilfedatei „%1“ fehlt.").arg(shown);
    else if (!(m_registered = QResource::registerResource(path, m_root)))
        m_error = QStringLiteral("Die Hilfedatei „%1“ ist keine Hilfedatei.").arg(shown);
    else
        readProject();
}

HelpFile::~HelpFile() {
    // Qt finds the registration by file and root together, so both must be the same as in the
    // constructor.
    if (m_registered)
        QResource::unregisterResource(m_path, m_root);
}

void HelpFile::readProject() {
    const QString project = readText(QLatin1Char(':') + m_root + QLatin1Char('/') + kProject);
    QXmlStreamReader xml(project);
    // The entries open at the moment: a section inside a section is its child.
    QList<HelpTopic*> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("section")) {
            HelpTopic topic{xml.attributes().value(QLatin1String("title")).toString(),
                            xml.attributes().value(QLatin1String("ref")).toString(),
                            {}};
            m_titles.insert(topic.page, topic.title);
            // The pointers in `open` stay good although the lists grow: while a section is open,
            // new ones go into its children, and its own list gets another entry only after it has
            // closed.
            QList<HelpTopic>& siblings = open.isEmpty() ? m_contents : open.last()->children;
            siblings << topic;
            open << &siblings.last();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("section")) {
            // Never empty here, as the reader reports an end only for a start it has seen.
            open.removeLast();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("keyword")) {
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            const QString page = xml.attributes().value(QLatin1String("ref")).toString();
            if (!m_keywordNames.contains(fold(name))) // "Fehlstart" before "FEHLSTART"
                m_keywordNames.insert(fold(name), name);
            // Keywords that differ only in case share one entry, which gathers their pages in file
            // order, each once.
            QStringList& pages = m_keywords[fold(name)];
            if (!pages.contains(page))
                pages << page;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("file")) {
            m_pages << xml.readElementText();
        }
    }
    if (xml.hasError() || m_contents.isEmpty())
        m_error = QStringLiteral("Die Hilfedatei hat kein Inhaltsverzeichnis (%1).")
                      .arg(xml.hasError() ? xml.errorString() : kProject);
}

QUrl HelpFile::pageUrl(const QString& page) const {
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(m_root + QLatin1Char('/') + page);
    return url;
}

QString HelpFile::pageOf(const QUrl& url) const {
    // The closing slash counts: without it "/hilfe/1" would also match the pages under
    // "/hilfe/10/".
    const QString prefix = m_root + QLatin1Char('/');
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(prefix))
        return QString();
    return url.path().mid(prefix.size());
}

QString HelpFile::pageHtml(const QString& page) const {
    return readText(QLatin1Char(':') + m_root + QLatin1Char('/') + page);
}

QStringList HelpFile::keywords() const {
    QStringList names = m_keywordNames.values();
    QCollator german{QLocale(QLocale::German, QLocale::Germany)};
    german.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), german);
    return names;
}

QStringList HelpFile::pagesForKeyword(const QString& keyword) const {
    return m_keywords.value(fold(keyword.trimmed()));
}

QString HelpFile::titleOf(const QString& page) const {
    return m_titles.value(page, page);
}

// The text is stored case-folded, because search compares it with folded words. A page that cannot
// be read is kept as an empty text and is not tried again.
const QString& HelpFile::plainText(const QString& page) const {
    auto it = m_plainTexts.find(page);
    if (it == m_plainTexts.end()) {
        QTextDocument document;
        document.setHtml(pageHtml(page));
        it = m_plainTexts.insert(page, fold(document.toPlainText()));
    }
    return *it;
}

// A page must hold every word, and is ranked by the sum of their mentions. For two words, 3 and 2
// mentions give 5, while 9 and 0 leave the page out. Parts of words count as well: "start" is
// found in "Fehlstart".
QStringList HelpFile::search(const QString& words) const {
    const QStringList wanted = fold(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    QList<std::pair<qsizetype, QString>> found; // mentions, page
    for (const QString& page : m_pages) {
        const QString& text = plainText(page);
        qsizetype mentions = 0;
        for (const QString& word : wanted) {
            const qsizetype n = text.count(word);
            if (n == 0) {
                // Drops what earlier words have added, or the page would pass the test below.
                mentions = 0;
                break;
            }
            mentions += n;
        }
        if (mentions > 0)
            found.append({mentions, page});
    }
    // Stable, so pages with equally many mentions stay in the order of the project's file list.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList pages;
    for (const auto& [mentions, page] : found)
        pages << page;
    return pages;
}
