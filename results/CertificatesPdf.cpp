/*
 * Picks the placed participants out of the class standings and paints one certificate page for
 * each entry it is given. The two functions are separate steps: certificateEntries() chooses and
 * keeps the order, and writeCertificatesPdf() prints its list as it stands, without checking
 * places again. Positions are millimetres on the page, turned into device units through the
 * writer's resolution.
 */
#include "CertificatesPdf.h"

#include "PdfFile.h"
#include "platform/AppError.h"
#include "platform/PageText.h"

#include <QPainter>
#include <QPdfWriter>

// The place is text, so an entry whose place is empty or not a number fails toInt() and is left
// out. The limit compares places, not a count: with places = 3 and two entries sharing third
// place, both are taken and the class yields four.
QList<Standing> certificateEntries(const QList<ClassStandings>& classes, int places) {
    QList<Standing> out;
    for (const ClassStandings& c : classes)
        for (const Standing& e : c.entries) {
            bool placed = false;
            const int place = e.place.toInt(&placed);
            if (placed && place <= places)
                out << e;
        }
    return out;
}

namespace {

QFont font(double points, bool bold = false) {
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return withPageSymbols(f);
}

} // namespace

void writeCertificatesPdf(const QString& path, const QString& title, const QList<Standing>& entries,
                          const QDate& date, const Progress& progress) {
    // Checked before writePdf() is called, so an empty list ends in the message and no painting
    // starts.
    if (entries.isEmpty())
        throw AppError(QStringLiteral("Niemand hat einen Platz: erst „Berechnen“ oder Zeiten "
                                      "buchen, dann gibt es Urkunden"));
    writePdf(path, title + QStringLiteral(" – Urkunden"), [&](QPdfWriter& w, QPainter& p) {
        const auto mm = [&w](double v) { return mmToDevice(w, v); };
        // A line of text centred between the margins; a long one in smaller
        // type, down to half its size, and cut only beyond that.
        const auto centred = [&](double y, double height, QFont f, const QString& given) {
            const QRect box(mm(20), mm(y), mm(170), mm(height));
            const QString text = pageText(given, f);
            const double full = f.pointSizeF();
            p.setFont(f);
            // Each turn takes a tenth off the size, and the test comes before the step, so the
            // last one may land just under half: a 30 point name goes 27, 24.3 and so on to about
            // 14.3 after seven steps. What is still too wide then is elided.
            while (p.fontMetrics().horizontalAdvance(text) > box.width() &&
                   f.pointSizeF() > full / 2) {
                f.setPointSizeF(f.pointSizeF() * 0.9);
                p.setFont(f);
            }
            p.drawText(box, Qt::AlignCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
        };
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // The page break comes before each entry but the first, since the writer starts with a
            // page open; a break after each would leave a blank last page.
            const Standing& e = entries[i];
            if (i > 0)
                w.newPage();
            p.setPen(Qt::black);
            centred(30, 14, font(24, true), title);
            centred(60, 24, font(44, true), QStringLiteral("Urkunde"));
            centred(105, 14, font(30, true), e.name);
            centred(122, 10, font(18), e.club);
            centred(135, 10, font(18), classHeading(e.className));
            centred(160, 22, font(40, true), QStringLiteral("%1. Platz").arg(e.place));
            centred(188, 12, font(20), QStringLiteral("Gesamtzeit %1").arg(e.total));
            p.setFont(font(12));
            p.drawText(QRect(mm(20), mm(240), mm(70), mm(8)), Qt::AlignLeft | Qt::AlignBottom,
                       date.toString(QStringLiteral("dd.MM.yyyy")));
            p.setPen(QPen(Qt::black, mm(0.3)));
            p.drawLine(mm(115), mm(248), mm(190), mm(248));
            p.setPen(Qt::black);
            p.setFont(font(10));
            p.drawText(QRect(mm(115), mm(249), mm(75), mm(6)), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("Unterschrift"));
            report(progress, i + 1, entries.size());
        }
    });
}
