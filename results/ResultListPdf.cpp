/*
 * Draws the result list as a PDF. The lines are first split into pages by resultPages(), since the
 * foot of the first page already needs the total; writePdf() then runs the painting, in which Page
 * turns millimetres into device units and the loop moves y down the page.
 */
#include "ResultListPdf.h"

#include "PdfFile.h"
#include "ResultList.h"

#include <QPainter>
#include <QPdfWriter>

namespace {

// Millimetres on the A4 page.
constexpr double kLeft = 15, kWidth = 180, kTop = 32, kBottom = 278, kLine = 5.5;
// The columns' widths, as resultListHeader() names them.
constexpr double kColumns[] = {12, 13, 48, 39, 17, 17, 17, 17};

// Sizes are in points, so they hold at whatever resolution the writer has.
QFont font(double points, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

class Page {
public:
    Page(QPdfWriter& writer, QPainter& painter)
        : m_writer(writer)
        , m_p(painter) {}

    int mm(double value) const { return mmToDevice(m_writer, value); }

    // Draws what surrounds the list: title, subtitle and date above kTop, page number below
    // kBottom. It leaves its own small font set.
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

    // Takes two lines from y: the class heading, then the column header with a rule under it. The
    // bold header font stays set afterwards.
    void heading(double y, const QString& heading) {
        m_p.setFont(font(11, true));
        text(kLeft, y + 1, kWidth, kLine, heading, Qt::AlignLeft);
        m_p.setFont(font(8.5, true));
        row(y + kLine, resultListHeader());
        m_p.setPen(QPen(Qt::black, mm(0.15)));
        m_p.drawLine(mm(kLeft), mm(y + 2 * kLine), mm(kLeft + kWidth), mm(y + 2 * kLine));
        m_p.setPen(Qt::black);
    }

    // Draws in the painter's current font, so the caller sets it first. There may be no more cells
    // than kColumns has widths; these add up to 180, which is kWidth.
    void row(double y, const QStringList& cells) {
        double x = kLeft;
        for (int c = 0; c < cells.size(); ++c) {
            // Numbers and times right-aligned, names and clubs left.
            const bool right = c != 2 && c != 3;
            // 0.8 mm stay free on both sides of a cell, so a right-aligned number does not touch
            // the text beside it.
            text(x + 0.8, y, kColumns[c] - 1.6, kLine, cells[c],
                 right ? Qt::AlignRight : Qt::AlignLeft);
            x += kColumns[c];
        }
    }

private:
    // Shortens the text with an ellipsis to the width of its box, measured in the current font, so
    // a long name cannot run into the next column.
    void text(double x, double y, double w, double h, const QString& s, Qt::Alignment align) {
        const QRect box(mm(x), mm(y), mm(w), mm(h));
        const QString shown = m_p.fontMetrics().elidedText(s, Qt::ElideRight, box.width());
        m_p.drawText(box, int(align | Qt::AlignVCenter), shown);
    }

    QPdfWriter& m_writer;
    QPainter& m_p;
};

} // namespace

void writeResultListPdf(const QString& path, const QString& title,
                        const QList<ClassStandings>& classes, const QDate& date) {
    // (278 - 32) / 5.5 = 44.7, cut to 44 lines.
    const int linesPerPage = int((kBottom - kTop) / kLine);
    const QList<QList<ResultLine>> pages = resultPages(classes, linesPerPage);
    writePdf(path, title + QStringLiteral(" – Ergebnisliste"), [&](QPdfWriter& w, QPainter& p) {
        Page page(w, p);
        for (int n = 0; n < pages.size(); ++n) {
            // The writer begins with its first page open, so only later pages are asked for.
            if (n > 0)
                w.newPage();
            page.frame(title, date, n + 1, int(pages.size()));
            double y = kTop;
            for (const ResultLine& line : pages[n]) {
                if (!line.heading.isEmpty()) {
                    // resultPages() counts this air for the first heading of a page too, though
                    // none is drawn there; a page therefore ends a line higher than counted, never
                    // lower.
                    if (y > kTop)
                        y += kLine; // air between blocks
                    page.heading(y, line.heading);
                    y += 2 * kLine;
                } else {
                    // Set again for each row, because heading() leaves its bold font behind.
                    p.setFont(font(9));
                    page.row(y, resultListCells(line.entry));
                    y += kLine;
                }
            }
        }
    });
}
