/*
 * Lays the class standings out as printed pages with a frame, block headings and table rows.
 * resultPages() decides beforehand which lines share a page, so the painting loop merely moves y
 * downwards and never tests for the page's end. Titles, headings and page numbers are drawn at
 * once with the painter, while table cells are gathered as glyphs in Page and reach the paper in
 * finish(). That call therefore has to come after a page's last row and before the next newPage().
 */
#include "ResultListPdf.h"

#include "PdfFile.h"
#include "ResultList.h"
#include "platform/GlyphText.h"
#include "platform/InterfaceFont.h"
#include "platform/PageText.h"

#include <QPainter>
#include <QPdfWriter>

namespace {

// Millimetres on the A4 page.
constexpr double kLeft = 15, kWidth = 180, kTop = 32, kBottom = 278, kLine = 5.5;
// The columns' widths, as resultListHeader() names them.
constexpr double kColumns[] = {12, 13, 48, 39, 17, 17, 17, 17};

QFont font(double points, bool bold = false) {
    QFont f(interfaceFamily());
    f.setPointSizeF(points);
    f.setBold(bold);
    return withPageSymbols(f);
}

// The same in pixels of the page, for texts laid out once as glyphs.
QFont pageFont(const QPdfWriter& writer, double points, bool bold = false) {
    // The pixel size replaces the point size set by font(), tying the glyphs to the writer's
    // resolution: 9 points at 1200 dpi are 9 * 1200 / 72 = 150 pixels.
    QFont f = font(points, bold);
    f.setPixelSize(qRound(points * writer.resolution() / 72.0));
    return f;
}

// Draws on the writer's current page and lives for the whole document, so the fitted fonts per
// column are set up once. It keeps references to writer and painter, which must outlive it.
class Page {
public:
    Page(QPdfWriter& writer, QPainter& painter)
        : m_writer(writer)
        , m_p(painter) {
        for (double width : kColumns) {
            // 0.8 mm stay free on either side of a cell: the 12 mm column leaves 10.4 mm for its
            // text. row() uses the same two figures, so a change here has to be made there too.
            const double room = mm(width - 1.6);
            m_cells.emplace_back(pageFont(writer, 9), &writer, room);
            m_header.emplace_back(pageFont(writer, 8.5, true), &writer, room);
        }
    }

    int mm(double value) const { return mmToDevice(m_writer, value); }

    // text() measures and elides with the painter's current font, so setFont() has to come before
    // each call that needs another size.
    void frame(const QString& title, const QDate& date, int page, int pages) {
        m_p.setPen(Qt::black);
        m_p.setFont(font(15, true));
        text(kLeft, 14, kWidth, 8, title, Qt::AlignLeft);
        m_p.setFont(font(11));
        text(kLeft, 23, kWidth, 6, QStringLiteral("Ergebnisliste"), Qt::AlignLeft);
        text(kLeft, 23, kWidth, 6, date.toString(QStringLiteral("dd.MM.yyyy")), Qt::AlignRight);
        m_p.setPen(QPen(Qt::black, mm(0.25)));
        m_p.drawLine(mm(kLeft), mm(29.5), mm(kLeft + kWidth), mm(29.5));
        m_p.setPen(Qt::black);
        m_p.setFont(font(9));
        text(kLeft, 284, kWidth, 6, QStringLiteral("Seite %1 von %2").arg(page).arg(pages),
             Qt::AlignHCenter);
    }

    // Takes two line heights: the class name on the first, the column header on the second, with
    // the rule along its lower edge. The caller moves y on by the same two.
    void heading(double y, const QString& heading) {
        m_p.setFont(font(11, true));
        text(kLeft, y + 1, kWidth, kLine, heading, Qt::AlignLeft);
        row(y + kLine, resultListHeader(), m_header);
        m_p.setPen(QPen(Qt::black, mm(0.15)));
        m_p.drawLine(mm(kLeft), mm(y + 2 * kLine), mm(kLeft + kWidth), mm(y + 2 * kLine));
        m_p.setPen(Qt::black);
    }

    void row(double y, const QStringList& cells) { row(y, cells, m_cells); }

    // The page's rows go to the file as one run of glyphs per font.
    void finish() {
        m_glyphs.draw(m_p);
        // Starts the next page empty; otherwise its finish() would draw these rows again.
        m_glyphs = PageGlyphs();
    }

private:
    // Column c is the index into the cells, the fitted fonts and kColumns alike, with no bounds
    // check, so a row may hold at most eight cells. A new column needs a width there, and the
    // alignment test goes by position.
    void row(double y, const QStringList& cells, std::vector<FittedTexts>& fitted) {
        double x = kLeft;
        for (int c = 0; c < cells.size(); ++c) {
            const FittedText& t = fitted[size_t(c)](cells[c]);
            // Numbers and times right-aligned, names and clubs left.
            const bool right = c != 2 && c != 3;
            // A right-aligned text ends 0.8 mm before the column's edge: the first column runs
            // from 15 to 27 mm, so its numbers end at 26.2 mm.
            const double left = mm(x + 0.8);
            const double top = mm(y) + (mm(kLine) - fitted[size_t(c)].height()) / 2;
            m_glyphs.add(t.runs,
                         QPointF(right ? left + mm(kColumns[c] - 1.6) - t.width : left, top));
            x += kColumns[c];
        }
    }

    void text(double x, double y, double w, double h, const QString& s, Qt::Alignment align) {
        const QRect box(mm(x), mm(y), mm(w), mm(h));
        const QString shown =
            m_p.fontMetrics().elidedText(pageText(s, m_p.font()), Qt::ElideRight, box.width());
        m_p.drawText(box, int(align | Qt::AlignVCenter), shown);
    }

    QPdfWriter& m_writer;
    QPainter& m_p;
    std::vector<FittedTexts> m_cells, m_header;
    PageGlyphs m_glyphs;
};

} // namespace

void writeResultListPdf(const QString& path, const QString& title,
                        const QList<ClassStandings>& classes, const QDate& date,
                        const Progress& progress) {
    // 246 mm at 5.5 mm a line give 44.7, cut to 44 whole lines. The three lines counted for a
    // heading are its two plus the air above it; the first heading on a page goes without the air,
    // so the painting needs no more room than was counted.
    const int linesPerPage = int((kBottom - kTop) / kLine);
    const QList<QList<ResultLine>> pages = resultPages(classes, linesPerPage);
    writePdf(path, title + QStringLiteral(" – Ergebnisliste"), [&](QPdfWriter& w, QPainter& p) {
        Page page(w, p);
        for (int n = 0; n < pages.size(); ++n) {
            if (n > 0)
                w.newPage();
            page.frame(title, date, n + 1, int(pages.size()));
            double y = kTop;
            for (const ResultLine& line : pages[n]) {
                if (!line.heading.isEmpty()) {
                    if (y > kTop)
                        y += kLine; // air between blocks
                    page.heading(y, line.heading);
                    y += 2 * kLine;
                } else {
                    page.row(y, resultListCells(line.entry));
                    y += kLine;
                }
            }
            page.finish();
            report(progress, n + 1, pages.size());
        }
    });
}
