/*
 * Passes help requests on to help windows and keeps one window per help file. startHelp() tries
 * the file out and creates the viewer; helpViewer() hands it out while that try counts as
 * successful. The viewer's methods first resolve a file name and then call the window from
 * windowFor(), so a request without an existing file ends quietly. The state is shared by the
 * whole program, and setApplicationHelpFile() has to run before requests that name no file.
 */
#include "HelpViewer.h"

#include "HelpFile.h"
#include "HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <map>
#include <memory>

namespace {

bool g_helpAvailable = false;
std::unique_ptr<HelpViewer> g_viewer;
QString g_applicationHelpFile;
// One help window per help file, as long as it is open.
std::map<QString, QPointer<HelpWindow>> g_helpWindows;

// The entry is held by reference, so a new window is stored in the map at once. A closed window
// deletes itself and its QPointer turns null, which makes the next request build a new one.
HelpWindow* windowFor(const QString& file) {
    QPointer<HelpWindow>& window = g_helpWindows[file];
    if (!window) {
        window = new HelpWindow(file);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

} // namespace

QString helpFilePath() {
    // Installed on Linux: <prefix>/bin/talfix and <prefix>/share/talfix/; on
    // Windows and in a build tree the help file lies next to the program.
    const QString name = QStringLiteral("Talfix-Hilfe.rcc");
    const QDir program(QCoreApplication::applicationDirPath());
    // With the program in /usr/bin this gives /usr/bin/../share/talfix/Talfix-Hilfe.rcc, which
    // cleanPath() shortens to /usr/share/talfix/Talfix-Hilfe.rcc.
    const QString installed = program.filePath(QStringLiteral("../share/talfix/") + name);
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return program.filePath(name);
}

void setApplicationHelpFile(const QString& path) {
    g_applicationHelpFile = path;
}

QString HelpViewer::resolveHelpFile(const QString& given) const {
    const QString name = given.isEmpty() ? g_applicationHelpFile : given;
    return !name.isEmpty() && QFileInfo(name).isFile() ? name : QString();
}

QString HelpViewer::topicRequest(const QString& helpFile, const QString& topic) {
    return helpFile + QStringLiteral(" ::/") + topic;
}

void HelpViewer::showTableOfContents() {
    const QString file = resolveHelpFile(QString());
    if (!file.isEmpty())
        windowFor(file)->showContents();
}

void HelpViewer::showHelp(const QString& keyword) {
    const QString file = resolveHelpFile(QString());
    if (!file.isEmpty())
        windowFor(file)->showIndex(keyword);
}

void HelpViewer::displayTopic(const QString& topic) {
    const QString file = resolveHelpFile(QString());
    if (file.isEmpty())
        return;
    const QString request = topicRequest(file, topic);
    // For "a.rcc ::/zeitnahme.html" the split is 5: the file is the first 5 characters, and the
    // topic starts at 9, after the four of the separator.
    const qsizetype split = request.indexOf(QStringLiteral(" ::/"));
    windowFor(request.left(split))->showTopic(request.mid(split + 4));
}

// The help file has no context numbers: the contents stand in for them.
void HelpViewer::displayHelpByContext(int, const QString& fileName) {
    const QString file = resolveHelpFile(fileName);
    if (!file.isEmpty())
        windowFor(file)->showContents();
}

void HelpViewer::softShutDown() {
    // Entries of windows closed earlier are still in the map as null pointers, hence the test.
    for (auto& [file, window] : g_helpWindows)
        if (window)
            window->close();
    g_helpWindows.clear();
}

void HelpViewer::shutDown() {
    softShutDown();
}

bool startHelp(const QString& helpFile) {
    // The temporary HelpFile is gone after this statement; the copied text is what remains of the
    // trial.
    const QString missing = HelpFile(helpFile).error();
    g_helpAvailable = missing.isEmpty();
    if (g_helpAvailable) {
        g_viewer = std::make_unique<HelpViewer>();
        g_viewer->notifyId(1);
    } else {
        QMessageBox::warning(nullptr, QStringLiteral("Warning!"),
                             QStringLiteral("Die Hilfe kann nicht angezeigt werden: ") + missing);
    }
    return g_helpAvailable;
}

bool helpAvailable() {
    return g_helpAvailable;
}

HelpViewer* helpViewer() {
    return g_helpAvailable ? g_viewer.get() : nullptr;
}

void endHelp() {
    if (g_viewer)
        g_viewer->softShutDown();
}

void showHelpContents() {
    if (HelpViewer* viewer = helpViewer())
        viewer->showTableOfContents();
}
