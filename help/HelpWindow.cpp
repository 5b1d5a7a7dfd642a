#include "HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Pages come out of the help file, not from disk.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent)
        : QTextBrowser(parent)
        , m_engine(engine) {}
    QVariant loadResource(int type, const QUrl& url) override {
        if (url.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine* m_engine;
};

} // namespace

namespace {

// The help engine writes its search index beside the collection; an installed
// program's folder is not writable, so the engine works on a copy in the
// user's cache, renewed whenever the program brings a different help file.
QString writableCollection(const QString& collectionFile) {
    const QFileInfo source(collectionFile);
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                     QStringLiteral("/help"));
    if (!cache.mkpath(QStringLiteral(".")))
        return collectionFile;
    for (const QString& suffix : {QStringLiteral("qhc"), QStringLiteral("qch")}) {
        const QFileInfo from(source.dir().filePath(source.completeBaseName() + '.' + suffix));
        const QFileInfo to(cache.filePath(from.fileName()));
        if (to.exists() && to.size() == from.size() && to.lastModified() >= from.lastModified())
            continue;
        // Written whole under another name and renamed over the old copy: a
        // second program starting at the same moment never reads half a file.
        QFile in(from.filePath());
        QSaveFile out(to.filePath());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
            out.write(in.readAll()) != in.size() || !out.commit())
            return collectionFile;
    }
    return cache.filePath(source.fileName());
}

} // namespace

HelpWindow::HelpWindow(const QString& collectionFile) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Talfix – Hilfe"));
    resize(900, 620);
    m_engine = new QHelpEngine(writableCollection(collectionFile), this);
    m_engine->setReadOnly(true);
    m_engine->setupData();
    m_engine->contentModel()->createContents(QString());
    m_engine->indexModel()->createIndex(QString());

    auto* splitter = new QSplitter(this);
    buildTabs(splitter);
    buildPage(splitter);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({250, 650});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    wireTabs();
}

// Contents, index and full-text search, side by side with the page.
void HelpWindow::buildTabs(QWidget* parent) {
    m_tabs = new QTabWidget(parent);
    m_tabs->addTab(m_engine->contentWidget(), QStringLiteral("Inhalt"));
    auto* indexPane = new QWidget(m_tabs);
    auto* indexLayout = new QVBoxLayout(indexPane);
    m_search = new QLineEdit(indexPane);
    m_search->setPlaceholderText(QStringLiteral("Stichwort suchen"));
    indexLayout->addWidget(m_search);
    indexLayout->addWidget(m_engine->indexWidget());
    m_tabs->addTab(indexPane, QStringLiteral("Index"));
    auto* searchPane = new QWidget(m_tabs);
    auto* searchLayout = new QVBoxLayout(searchPane);
    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget());
    m_tabs->addTab(searchPane, QStringLiteral("Suche"));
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
    m_page = new HelpBrowser(m_engine, pagePane);
    m_page->setObjectName(QStringLiteral("HelpPage"));
    pageLayout->addWidget(m_page);
    connect(back, &QAction::triggered, m_page, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_page, &QTextBrowser::forward);
    connect(m_page, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_page, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_page, &QTextBrowser::sourceChanged, this, &HelpWindow::followInContents);
}

void HelpWindow::wireTabs() {
    // One click on an entry opens its page, as in other help viewers.
    connect(m_engine->contentWidget(), &QHelpContentWidget::clicked, this,
            [this](const QModelIndex& index) {
                if (QHelpContentItem* item = m_engine->contentModel()->contentItemAt(index))
                    open(item->url());
            });
    connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, this, &HelpWindow::open);
    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    connect(
        searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this,
        [searchEngine] { searchEngine->search(searchEngine->queryWidget()->searchInput()); });
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            &HelpWindow::open);
    // The index for the full-text search is built in the background, once per help file.
    searchEngine->scheduleIndexDocumentation();
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_engine->indexWidget()->filterIndices(text); });
    connect(m_search, &QLineEdit::returnPressed, m_engine->indexWidget(),
            &QHelpIndexWidget::activateCurrentItem);
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link) { open(link.url); });
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links) {
                if (!links.isEmpty())
                    open(links.first().url);
            });
}

QString HelpWindow::helpNamespace() const {
    const QStringList names = m_engine->registeredDocumentations();
    return names.isEmpty() ? QString() : names.first();
}

void HelpWindow::open(const QUrl& url) {
    m_page->setSource(url);
    show();
    raise();
    activateWindow();
}

void HelpWindow::showContents() {
    m_tabs->setCurrentIndex(0);
    QHelpContentModel* model = m_engine->contentModel();
    const auto openFirst = [this, model] {
        if (QHelpContentItem* first = model->contentItemAt(model->index(0, 0)))
            open(first->url());
        m_engine->contentWidget()->expandToDepth(0);
    };
    // The contents are read in the background when the window is new.
    if (model->contentItemAt(model->index(0, 0)))
        openFirst();
    else
        connect(model, &QHelpContentModel::contentsCreated, this, openFirst,
                Qt::SingleShotConnection);
    show();
}

void HelpWindow::showIndex(const QString& keyword) {
    m_tabs->setCurrentIndex(1);
    m_search->setText(keyword);
    const QList<QHelpLink> links = m_engine->documentsForKeyword(keyword);
    if (!links.isEmpty())
        open(links.first().url);
    show();
}

void HelpWindow::showTopic(const QString& topic) {
    open(QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(helpNamespace(), topic)));
}

void HelpWindow::followInContents(const QUrl& url) {
    const QModelIndex index = m_engine->contentWidget()->indexOf(url);
    if (index.isValid())
        m_engine->contentWidget()->setCurrentIndex(index);
}

void HelpWindow::search(const QString& words) {
    m_tabs->setCurrentIndex(2);
    m_engine->searchEngine()->queryWidget()->setSearchInput(words);
    m_engine->searchEngine()->search(words);
    show();
}

QString HelpWindow::currentPage() const {
    return m_page->source().toString();
}
