#include "MainWindow.h"
#include "help/HelpViewer.h"
#include "platform/Clock.h"
#include "platform/GermanTexts.h"

#include <QApplication>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// As many file descriptors as the system lets this user have: visitors of the
// live results must never leave the program without one for a save, the
// journal or its window.
void takeAllFileDescriptors() {
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    takeAllFileDescriptors();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    QApplication::setDesktopFileName(QStringLiteral("talfix"));
    useGermanTexts();
    startHelp(helpFilePath());
    SteadyClock clock;
    MainWindow window(clock);
    window.show();
    return app.exec();
}
