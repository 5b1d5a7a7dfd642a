/*
 * Turns help requests into calls on help windows, one window per file. startHtmlHelp() decides
 * once whether help can be used and creates the viewer that helpViewer() then hands out. A request
 * picks the file through ResolveHelpFile() and stops there if none exists; otherwise windowFor()
 * finds or makes the window. The application's help file is shared state and must be set before a
 * request relies on it.
 */
#include "HtmlHelp.h"

#include "HelpWindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <map>
#include <memory>

namespace {

bool HtmlHelpModule = false;
std::unique_ptr<TSPHelpViewer> ViewerInstance;
QString ApplicationHelpFile;
// One help window per help file, as long as it is open.
std::map<QString, QPointer<HelpWindow>> HelpWindows;

// Looking up an unknown file adds a null entry, which is filled right away. Since a closed window
// is deleted and its QPointer becomes null, the same test also covers a file whose window was
// closed.
HelpWindow* windowFor(const QString& file) {
    QPointer<HelpWindow>& window = HelpWindows[file];
    if (!window) {
        window = new HelpWindow(file);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

} // namespace

void setApplicationHelpFile(const QString& path) { ApplicationHelpFile = path; }

QString TSPHelpViewer::ResolveHelpFile(const QString& given) const {
    const QString name = given.isEmpty() ? ApplicationHelpFile : given;
    // A folder of that name does not count, and a relative name is looked up from the current
    // directory.
    return !name.isEmpty() && QFileInfo(name).isFile() ? name : QString();
}

QString TSPHelpViewer::topicRequest(const QString& helpFile, const QString& topic) {
    return helpFile + QStringLiteral(" ::/") + topic;
}

void TSPHelpViewer::ShowTableOfContents() {
    const QString file = ResolveHelpFile(QString());
    if (!file.isEmpty())
        windowFor(file)->showContents();
}

void TSPHelpViewer::ShowHelp(const QString& keyword) {
    const QString file = ResolveHelpFile(QString());
    if (!file.isEmpty())
        windowFor(file)->showIndex(keyword);
}

void TSPHelpViewer::DisplayTopic(const QString& topic) {
    const QString file = ResolveHelpFile(QString());
    if (file.isEmpty())
        return;
    const QString request = topicRequest(file, topic);
    // With "b.qhc ::/start.html" the separator is found at 5, so the topic handed on begins at 9.
    const qsizetype split = request.indexOf(QStringLiteral(" ::/"));
    windowFor(request.left(split))->showTopic(request.mid(split + 4));
}

// Qt Help has no context numbers: the contents stand in for them.
void TSPHelpViewer::DisplayHelpByContext(int, const QString& fileName) {
    const QString file = ResolveHelpFile(fileName);
    if (!file.isEmpty())
        windowFor(file)->showContents();
}

void TSPHelpViewer::SoftShutDown() {
    for (auto& [file, window] : HelpWindows)
        if (window)
            window->close();
    // Dropping the entries does not delete windows, as a QPointer owns nothing; closing them does
    // that.
    HelpWindows.clear();
}

void TSPHelpViewer::ShutDown() { SoftShutDown(); }

bool startHtmlHelp() {
    // The help engine keeps its files in SQLite databases.
    HtmlHelpModule = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
    if (HtmlHelpModule) {
        ViewerInstance = std::make_unique<TSPHelpViewer>();
        ViewerInstance->NotifyID(1);
    } else {
        QMessageBox::warning(nullptr, QStringLiteral("Warning!"),
                             QStringLiteral("Unable to view HTML help (*.chm). Update windows help "
                                            "system. Get new \"HHCTRL.OCX\" library."));
    }
    return HtmlHelpModule;
}

bool htmlHelpAvailable() { return HtmlHelpModule; }

TSPHelpViewer* helpViewer() { return HtmlHelpModule ? ViewerInstance.get() : nullptr; }

void endHtmlHelp() {
    // The viewer itself stays; a later request would open a window again.
    if (ViewerInstance)
        ViewerInstance->SoftShutDown();
}
