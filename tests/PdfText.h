#pragma once

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PDF read back with poppler's tools, as a user's viewer would show it.

// Where the tools are not installed (Windows), a test that reads a PDF back is skipped.
#define SKIP_WITHOUT_PDF_TOOLS()                                                                   \
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())                                     \
        QSKIP("poppler's pdftotext is not installed");

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& path) {
    const QString info = run("pdfinfo", {path});
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString pdfPageText(const QString& path, int page) {
    return run("pdftotext",
               {"-layout", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
}

// Every word of a PDF with its box, in tenths of a millimetre from the page's top-left.
struct PdfWord {
    int page;
    QRectF box;
    QString text;
};
inline QList<PdfWord> pdfWords(const QString& path) {
    const QString html = run("pdftotext", {"-bbox", path, "-"});
    QList<PdfWord> words;
    int page = 0;
    static const QRegularExpression tag(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    constexpr double kTenthsPerPoint = 254.0 / 72;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words << PdfWord{page,
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         m.captured(5)};
        QRectF& b = words.last().box;
        b = QRectF(b.left() * kTenthsPerPoint, b.top() * kTenthsPerPoint,
                   b.width() * kTenthsPerPoint, b.height() * kTenthsPerPoint);
    }
    return words;
}

// The dark pixels in `box` (tenths of a millimetre from the page's top-left)
// of a page rendered as a viewer shows it.
inline int inkIn(const QString& path, int page, const QRectF& box) {
    QTemporaryDir dir;
    const QString stem = dir.filePath("page");
    const QString n = QString::number(page);
    // At 254 dots an inch a pixel is a tenth of a millimetre.
    run("pdftoppm", {"-gray", "-r", "254", "-singlefile", "-f", n, "-l", n, path, stem});
    const QImage image(stem + ".pgm");
    const QRect pixels = box.toAlignedRect() & image.rect();
    int dark = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// The ink between the word `before` and the next `after` on its line: where a
// character stands that the text read back may not name. -1 without both.
inline int inkBetween(const QString& path, const QString& before, const QString& after) {
    const QList<PdfWord> words = pdfWords(path);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].text != before)
            continue;
        for (qsizetype j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
            const QRectF &a = words[i].box, &b = words[j].box;
            if (words[j].text != after || qAbs(a.top() - b.top()) > 5 || b.left() <= a.right())
                continue;
            const QRectF gap(QPointF(a.right() + 2, std::min(a.top(), b.top())),
                             QPointF(b.left() - 2, std::max(a.bottom(), b.bottom())));
            return inkIn(path, words[i].page, gap);
        }
    }
    return -1;
}
