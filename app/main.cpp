#include "MainWindow.h"
#include "help/HelpViewer.h"
#include "platform/Clock.h"
#include "platform/GermanTexts.h"
#include "platform/ScreenUpdates.h"

#include "platform/FileIo.h"
#include "platform/FontsAhead.h"
#include "platform/InterfaceFont.h"
#include "platform/ThreadScheduling.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    keepThreadsFreeOfRegexStacks();
    takeAllFileDescriptors();
    failWritesBeyondTheSizeLimit();
    sendScreenUpdatesThroughTheSocket();
    const FontsAhead fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    QApplication::setDesktopFileName(QStringLiteral("talfix"));
    useGermanTexts();
    useInterfaceFont();
    SteadyClock clock;
    MainWindow window(clock);
    window.show();
    // The help file is looked at once the window is there: its warning, if
    // any, then sits over the window.
    QTimer::singleShot(0, [] { startHelp(helpFilePath()); });
    return app.exec();
}
