// The main window's help and information commands.
#include "HtmlHelp.h"
#include "Unit6.h"
#include "timing/Unit1.h"

#include <QToolButton>

void TForm1::HelpSBClick() {
    if (TSPHelpViewer* viewer = helpViewer())
        viewer->ShowTableOfContents();
}

void TForm1::InfoSBClick() {
    InfoSB->setChecked(true);
    Form6->exec();
    InfoSB->setChecked(false);
}
