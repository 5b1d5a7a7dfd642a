/*
 * Starts the help, builds the forms on a steady clock and runs the event loop; the clock is
 * declared before form1 and so outlives it.
 */
#include "Forms.h"
#include "Unit1.h"
#include "help/HtmlHelp.h"
#include "platform/Clock.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Talfix"));
    QApplication::setDesktopFileName(QStringLiteral("talfix"));
    startHtmlHelp();
    SteadyClock clock;
    const auto form1 = createForms(clock);
    form1->show();
    return app.exec();
}
