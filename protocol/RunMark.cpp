/*
 * Converts between a run cell's text and its mark. Reading accepts German and English forms,
 * writing gives the German one, so " dnf " comes back as "NiZ".
 */
#include "RunMark.h"

std::optional<RunMark> runMarkOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("nas") || t == QLatin1String("dns"))
        return RunMark::NotStarted;
    if (t == QLatin1String("niz") || t == QLatin1String("dnf"))
        return RunMark::NotFinished;
    if (t == QLatin1String("disq.") || t == QLatin1String("disq") || t == QLatin1String("dsq"))
        return RunMark::Disqualified;
    // Other text, an empty cell or a time included, is no mark.
    return std::nullopt;
}

QString runMarkText(RunMark mark) {
    switch (mark) {
    case RunMark::NotStarted:
        return QStringLiteral("NaS");
    case RunMark::NotFinished:
        return QStringLiteral("NiZ");
    case RunMark::Disqualified:
        break;
    }
    return QStringLiteral("Disq.");
}
