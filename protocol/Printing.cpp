#include "Printing.h"

#include "platform/AppError.h"
#include "platform/GlyphText.h"
#include "platform/InterfaceFont.h"
#include "platform/PageText.h"
#include "platform/TextRows.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {

constexpr int kTitleTop = 20, kUpperRule = 100, kFirstRowTop = 110, kRowPitch = 36;
constexpr int kLowerRule = 200, kPageNumberTop = 150, kLeft = 100;
constexpr int kTitleFont = 48, kTextFont = 36, kRuleWidth = 5;
constexpr int kColumnGap = 20; // 2 mm between a text and the next column

// The height is the font's cell height (ascent and descent), as printers
// measure it, not its em size.
void setFontHeight(QPainter& p, int height) {
    QFont font = p.font();
    font.setPixelSize(height);
    const int cell = QFontMetrics(font).height();
    font.setPixelSize(std::max(1, height * height / std::max(cell, 1)));
    p.setFont(font);
}

// Text with its top-left corner at (x, top), neither clipped nor wrapped.
// Drawn at its baseline: the plain call skips the layout of formatted text,
// which would take most of the time of a long protocol.
void drawAt(QPainter& p, int x, int top, const QString& text) {
    p.drawText(QPointF(x, top + QFontMetricsF(p.font()).ascent()), pageText(text, p.font()));
}

void drawCentred(QPainter& p, int width, int top, const QString& text) {
    const QString shown = pageText(text, p.font());
    drawAt(p, width / 2 - p.fontMetrics().horizontalAdvance(shown) / 2, top, shown);
}

} // namespace

QSize pageTenthsOfMm(const QPrinter& printer) {
    // The page size in millimetres as the printer reports it, not rounded
    // through device pixels first (A4 landscape stays 297 x 210).
    const QRectF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    return {int(mm.width()) * 10, int(mm.height()) * 10};
}

// As many rows as end above the lower rule, with the rule's own width clear.
int rowsPerPage(int pageHeight) {
    return std::max(0, (pageHeight - kLowerRule - kFirstRowTop - kRuleWidth) / kRowPitch);
}

QList<int> pageSequence(int pages, int from, int to, bool lastPageFirst, int copies, bool collate) {
    if (from < 1 || to < 1) { // no range chosen: every page
        from = 1;
        to = pages;
    }
    QList<int> range;
    for (int page = std::max(from, 1); page <= std::min(to, pages); ++page)
        range << page;
    if (lastPageFirst)
        std::reverse(range.begin(), range.end());
    QList<int> sequence;
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            sequence << range;
    } else {
        for (int page : range)
            for (int copy = 0; copy < copies; ++copy)
                sequence << page;
    }
    return sequence;
}

QList<int> printColumnLefts(const QList<int>& screenWidths, int pageWidth) {
    qint64 total = 0;
    for (int width : screenWidths)
        total += std::max(width, 0);
    QList<int> lefts;
    qint64 before = 0;
    const int printable = pageWidth - 2 * kLeft;
    for (int width : screenWidths) {
        lefts << kLeft + int(total > 0 ? before * printable / total : 0);
        before += std::max(width, 0);
    }
    lefts << kLeft + printable;
    return lefts;
}

namespace {

// The title above the rules and the page's number below them.
void drawPageFrame(QPainter& p, QSize page, const QString& title, int pageNo, int pages) {
    const int w = page.width(), h = page.height();
    setFontHeight(p, kTitleFont);
    drawCentred(p, w, kTitleTop, title);
    p.setPen(QPen(Qt::black, kRuleWidth));
    p.drawLine(0, kUpperRule, w, kUpperRule);
    p.drawLine(0, h - kLowerRule, w, h - kLowerRule);
    setFontHeight(p, kTextFont);
    drawCentred(p, w, h - kPageNumberTop,
                QStringLiteral("Seite: %1 von %2").arg(pageNo).arg(pages));
}

} // namespace

void printGrid(QPrinter& printer, const QList<QStringList>& grid, const QList<int>& columnWidths,
               const QString& title, QPageLayout::Orientation orientation,
               const Progress& progress) {
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
    const QSize page = pageTenthsOfMm(printer);
    const int w = page.width(), h = page.height();
    const int perPage = rowsPerPage(h);
    if (perPage <= 0)
        throw AppError(
            QStringLiteral("Das Papier ist zu klein für das Protokoll: %1 mm hoch").arg(h / 10));
    const int pages = (int(grid.size()) + perPage - 1) / perPage;
    QList<int> widths;
    for (int c = 0; c < columnCount(grid); ++c)
        widths << columnWidths.value(c);
    const QList<int> columnX = printColumnLefts(widths, w);

    QPainter p;
    if (!p.begin(&printer))
        throw AppError(printer.outputFileName().isEmpty()
                           ? QStringLiteral("Der Drucker kann nicht drucken")
                           : QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden")
                                 .arg(QDir::toNativeSeparators(printer.outputFileName())));
    // Units of 0.1 mm from the top-left of the printable area.
    p.scale(printer.resolution() / 254.0, printer.resolution() / 254.0);
    // The usual printer font; a wide face would run the times into each other.
    p.setFont(withPageSymbols(QFont(interfaceFamily())));
    // The pages, copies and order chosen in the print dialog; copies are made
    // here where the printer does not make them itself.
    const bool range = printer.printRange() == QPrinter::PageRange;
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const QList<int> sequence = pageSequence(
        pages, range ? printer.fromPage() : 0, range ? printer.toPage() : 0,
        printer.pageOrder() == QPrinter::LastPageFirst, copies, printer.collateCopies());
    // Each text inside its column: what does not fit ends in "…". Times,
    // classes and clubs repeat down a protocol, so each text is measured once.
    setFontHeight(p, kTextFont);
    std::vector<FittedTexts> fitted;
    for (int c = 0; c < columnCount(grid); ++c)
        fitted.emplace_back(p.font(), p.device(), columnX[c + 1] - columnX[c] - kColumnGap);
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const int pageNo = sequence[i];
        if (i > 0)
            printer.newPage();
        drawPageFrame(p, QSize(w, h), title, pageNo, pages);
        PageGlyphs glyphs;
        for (int k = 0; k < perPage; ++k) {
            const int row = (pageNo - 1) * perPage + k;
            if (row >= int(grid.size()))
                break;
            for (int c = 0; c < columnCount(grid); ++c)
                glyphs.add(fitted[c](grid[row].value(c)).runs,
                           QPointF(columnX[c], kFirstRowTop + kRowPitch * k));
        }
        glyphs.draw(p);
        report(progress, i + 1, sequence.size());
    }
    p.end();
}
