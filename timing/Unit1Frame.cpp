// The window's frame: layout on every size change, and closing.
#include "Layout.h"
#include "Unit1.h"
#include "Unit3.h"
#include "help/HtmlHelp.h"
#include "platform/ErrorBox.h"
#include "platform/StringGrid.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    guarded([this] { ArrangeLayout(); });
}

// Places the panels by the current window size. Besides resizing, Start and clearing call it too,
// because the column widths depend on the table as well as on the window.
void TForm1::ArrangeLayout() {
    const int w = width();
    const int h = height();
    Panel4->setGeometry(0, 0, w, Panel4->height());
    Panel1->resize(w - kDisplayPanelWidth, Panel1->height());
    Panel2->resize(w - kDisplayPanelWidth, Panel2->height());
    Panel3->move(w - kDisplayPanelWidth, Panel3->y());
    StringGrid1->setGeometry(0, kGridTop, w, h - kGridTop - kStatusBarHeight);
    StatusBar1->setGeometry(0, h - kStatusBarHeight, w, kStatusBarHeight);
    const std::vector<int> widths = columnWidths(w, StringGrid1->table().cols());
    for (int c = 0; c < int(widths.size()); ++c)
        StringGrid1->setColWidth(c, widths[size_t(c)]);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Refused until proven otherwise: if the answer is not yes, or the question fails, the window
    // stays open.
    event->ignore();
    guarded([&] {
        if (!FormCloseQuery())
            return;
        // Accepted before the cleanup, so an error inside FormClose no longer keeps the window
        // open.
        event->accept();
        FormClose();
    });
}

bool TForm1::FormCloseQuery() {
    // Result 1 is "Ja"; "Nein" and the title bar's close button both keep the program running.
    return Form3->ask(QStringLiteral("Ja"), QStringLiteral("Nein"), 104, QStringLiteral("Beenden?"),
                      TForm3::Question) == 1;
}

void TForm1::FormClose() {
    FComHandle.close();
    Timer1->stop();
    endHtmlHelp();
    FRegistry->writeString(QStringLiteral("Titul"), Edit1->text());
}
