#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
