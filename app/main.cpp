#include "MainWindow.h"
#include "help/HelpViewer.h"
#include "platform/Clock.h"
#include "platform/GermanTexts.h"
#include "platform/ScreenUpdates.h"

#include "platform/FileIo.h"
#include "platform/FontsAhead.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    takeAllFileDescriptors();
    sendScreenUpdatesThroughTheSocket();
    const FontsAhead fonts;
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
