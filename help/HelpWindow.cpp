#include "HelpWindow.h"

#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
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

HelpWindow::HelpWindow(const QString& collectionFile) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Talfix – Hilfe"));
    resize(900, 620);
    m_engine = new QHelpEngine(collectionFile, this);
    m_engine->setReadOnly(true);
    m_engine->setupData();
    m_engine->contentModel()->createContents(QString());
    m_engine->indexModel()->createIndex(QString());

    auto* splitter = new QSplitter(this);
    m_tabs = new QTabWidget(splitter);
    m_tabs->addTab(m_engine->contentWidget(), QStringLiteral("Inhalt"));
    auto* indexPane = new QWidget(m_tabs);
    auto* indexLayout = new QVBoxLayout(indexPane);
    m_search = new QLineEdit(indexPane);
    m_search->setPlaceholderText(QStringLiteral("Stichwort suchen"));
    indexLayout->addWidget(m_search);
    indexLayout->addWidget(m_engine->indexWidget());
    m_tabs->addTab(indexPane, QStringLiteral("Index"));
    m_page = new HelpBrowser(m_engine, splitter);
    m_page->setObjectName(QStringLiteral("HelpPage"));
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({250, 650});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, this, &HelpWindow::open);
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

QString HelpWindow::currentPage() const {
    return m_page->source().toString();
}
