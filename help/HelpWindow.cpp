/*
 * Builds a window with contents, index and search on the left and a text browser on the right.
 * Clicks on entries, keywords and results, and requests from outside, lead to open(), which sets
 * the browser's source and brings the window forward. The browser's change of source then selects
 * the matching contents entry, so links and the back and forward buttons keep the tree in step
 * too. One help file object serves these paths: it supplies the lists and turns page names into
 * addresses and back.
 */
#include "HelpWindow.h"

#include "platform/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds the page name behind the visible title, in contents entries and search results alike; an
// empty value means there is nothing to open.
constexpr int kPageRole = Qt::UserRole;
const QSize kWanted(900, 620); // where the screen has room for it

// Works depth first, so the tree keeps the file's order. A null parent makes top-level items; the
// recursion passes each new item as the parent of its children.
void addTopics(const QList<HelpTopic>& topics, QTreeWidgetItem* parent, QTreeWidget* tree) {
    for (const HelpTopic& topic : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, topic.title);
        item->setData(0, kPageRole, topic.page);
        addTopics(topic.children, item, tree);
    }
}

} // namespace

HelpWindow::HelpWindow(const QString& helpFile)
    : m_file(helpFile) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Talfix – Hilfe"));
    resize(kWanted);
    // The tabs must be built before the page: the splitter numbers its widgets in the order they
    // are added, and the stretch factor for index 1 is meant for the page.
    auto* splitter = new QSplitter(this);
    buildTabs(splitter);
    buildPage(splitter);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({250, 650});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // The error text takes the place of a page and stays there, because open() refuses to load
    // anything from an invalid file.
    if (!m_file.isValid())
        m_page->setPlainText(m_file.error());
}

// Contents, index and full-text search, side by side with the page.
void HelpWindow::buildTabs(QWidget* parent) {
    m_tabs = new QTabWidget(parent);
    m_contents = new QTreeWidget(m_tabs);
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    m_contents->setAccessibleName(QStringLiteral("Inhalt"));
    m_contents->header()->hide();
    addTopics(m_file.contents(), nullptr, m_contents);
    // Depth 0 opens the top-level entries only: their children show, but stay closed themselves.
    m_contents->expandToDepth(0);
    // One click on an entry opens its page, as in other help viewers.
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { open(item->data(0, kPageRole).toString()); });
    // Activation adds the Enter key. Where the desktop activates on a click, both signals arrive
    // and open the same page.
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { open(item->data(0, kPageRole).toString()); });
    // The order of the tabs matters: showContents(), showIndex() and search() choose them by the
    // positions 0, 1 and 2.
    m_tabs->addTab(m_contents, QStringLiteral("Inhalt"));
    m_tabs->addTab(buildIndex(m_tabs), QStringLiteral("Index"));
    m_tabs->addTab(buildSearch(m_tabs), QStringLiteral("Suche"));
}

QWidget* HelpWindow::buildIndex(QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    m_keyword = new QLineEdit(pane);
    m_keyword->setObjectName(QStringLiteral("HelpKeyword"));
    m_keyword->setAccessibleName(QStringLiteral("Stichwort"));
    m_keyword->setPlaceholderText(QStringLiteral("Stichwort suchen"));
    m_index = new QListWidget(pane);
    m_index->setObjectName(QStringLiteral("HelpIndex"));
    m_index->setAccessibleName(QStringLiteral("Index"));
    m_index->addItems(m_file.keywords());
    layout->addWidget(m_keyword);
    layout->addWidget(m_index);
    connect(m_keyword, &QLineEdit::textChanged, this, &HelpWindow::filterIndex);
    // The current item is null when no keyword matches what was typed, so Return then does
    // nothing.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* item = m_index->currentItem(); item && !item->isHidden())
            openKeyword(item->text());
    });
    connect(m_index, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openKeyword(item->text()); });
    connect(m_index, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openKeyword(item->text()); });
    return pane;
}

QWidget* HelpWindow::buildSearch(QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    m_words = new QLineEdit(pane);
    m_words->setObjectName(QStringLiteral("HelpSearchWords"));
    m_words->setAccessibleName(QStringLiteral("Wörter im Text"));
    m_words->setPlaceholderText(QStringLiteral("Wörter im Text"));
    auto* go = new QPushButton(QStringLiteral("Suchen"), pane);
    m_results = new QListWidget(pane);
    m_results->setObjectName(QStringLiteral("HelpSearchResults"));
    m_results->setAccessibleName(QStringLiteral("Gefundene Seiten"));
    layout->addWidget(m_words);
    layout->addWidget(go);
    layout->addWidget(m_results);
    const auto run = [this] { search(m_words->text()); };
    connect(m_words, &QLineEdit::returnPressed, this, run);
    connect(go, &QPushButton::clicked, this, run);
    // The row that says nothing was found carries no page, so a click on it is ignored.
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (const QString page = item->data(kPageRole).toString(); !page.isEmpty())
            open(page);
    });
    return pane;
}

void HelpWindow::buildPage(QWidget* parent) {
    auto* pagePane = new QWidget(parent);
    auto* pageLayout = new QVBoxLayout(pagePane);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(pagePane);
    QAction* back =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Zurück"));
    back->setObjectName(QStringLiteral("HelpBack"));
    QAction* forward =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Vor"));
    forward->setObjectName(QStringLiteral("HelpForward"));
    back->setEnabled(false);
    forward->setEnabled(false);
    pageLayout->addWidget(toolBar);
    m_page = new QTextBrowser(pagePane);
    m_page->setObjectName(QStringLiteral("HelpPage"));
    m_page->setAccessibleName(QStringLiteral("Hilfeseite"));
    m_page->setOpenExternalLinks(true);
    pageLayout->addWidget(m_page);
    // The history is the browser's own; the buttons start disabled and follow its signals from
    // then on.
    connect(back, &QAction::triggered, m_page, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_page, &QTextBrowser::forward);
    connect(m_page, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_page, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_page, &QTextBrowser::sourceChanged, this, &HelpWindow::followInContents);
}

// The keywords that begin with what is typed, the first of them chosen.
void HelpWindow::filterIndex(const QString& text) {
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < m_index->count(); ++i) {
        QListWidgetItem* item = m_index->item(i);
        // Empty text is a prefix of any keyword, so clearing the field shows the whole list again.
        item->setHidden(!item->text().startsWith(text.trimmed(), Qt::CaseInsensitive));
        if (!first && !item->isHidden())
            first = item;
    }
    // Without a match this is null, which clears the current row for the Return key.
    m_index->setCurrentItem(first);
}

// A keyword with several pages opens the first of them; an unknown one leaves the shown page as it
// is.
void HelpWindow::openKeyword(const QString& keyword) {
    const QStringList pages = m_file.pagesForKeyword(keyword);
    if (!pages.isEmpty())
        open(pages.first());
}

// Contents entries may have no page of their own; clicking one changes nothing.
void HelpWindow::open(const QString& page) {
    if (!m_file.isValid() || page.isEmpty())
        return;
    m_page->setSource(m_file.pageUrl(page));
    reveal();
}

// Opened on the screen of the window that asked for help and fitted to it;
// once open, it stays where the user moves it.
void HelpWindow::reveal() {
    if (!isVisible()) {
        // With no active window of the program, the primary screen and an empty frame are used.
        const QWidget* asking = QApplication::activeWindow();
        QScreen* screen = asking ? asking->screen() : QGuiApplication::primaryScreen();
        // The desktop frames this window as it frames the one that asked.
        const QMargins frame = asking ? frameOf(*asking) : QMargins();
        setScreen(screen);
        setGeometry(fitOnScreen(screen->availableGeometry(), kWanted, frame));
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::showContents() {
    m_tabs->setCurrentIndex(0);
    // open() returns without showing the window if the file is invalid or the first entry has no
    // page, hence the separate reveal() below.
    if (!m_file.contents().isEmpty())
        open(m_file.contents().first().page);
    reveal();
}

void HelpWindow::showIndex(const QString& keyword) {
    m_tabs->setCurrentIndex(1);
    // Changed text runs filterIndex() through textChanged, so the list is already narrowed when
    // the keyword's page opens.
    m_keyword->setText(keyword);
    openKeyword(keyword);
    reveal();
}

void HelpWindow::showTopic(const QString& topic) {
    open(topic);
}

// The first entry in tree order wins when several name the same page; a page without an entry
// leaves the selection alone. Selecting by code emits neither itemClicked nor itemActivated, so
// the page is not opened again.
void HelpWindow::followInContents(const QUrl& url) {
    const QString page = m_file.pageOf(url);
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it)
        if ((*it)->data(0, kPageRole).toString() == page) {
            m_contents->setCurrentItem(*it);
            return;
        }
}

QStringList HelpWindow::search(const QString& words) {
    m_tabs->setCurrentIndex(2);
    // A search from the tab itself passes the field's own text; leaving equal text untouched keeps
    // the cursor where it is.
    if (m_words->text() != words)
        m_words->setText(words);
    const QStringList pages = m_file.search(words);
    m_results->clear();
    for (const QString& page : pages) {
        // Giving the list as parent appends the item, so the file's ranking is kept.
        auto* item = new QListWidgetItem(m_file.titleOf(page), m_results);
        item->setData(kPageRole, page);
    }
    if (pages.isEmpty())
        new QListWidgetItem(QStringLiteral("Nichts gefunden"), m_results);
    reveal();
    return pages;
}

// Returns the full address as text, not the bare page name that open() takes.
QString HelpWindow::currentPage() const {
    return m_page->source().toString();
}
