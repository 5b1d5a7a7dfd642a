/*
 * Turns one `Standings` into what a browser gets: a complete live page, the same data as JSON, and
 * a plain result list; the page's script and style come out of the Qt resources. The live page and
 * the JSON draw on the same helpers for the clock line and for the mark on filled-in totals, so a
 * change to either rule reaches both, while a change to columns or fields has to be made in both
 * forms by hand. Nothing is kept between calls. Texts of the standings are escaped on their way
 * into markup but go into the JSON as they are.
 */
#include "LivePage.h"

#include "results/ResultList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A placed total with a timed run missing: the pre-run or the time every
// missing run counts stands in. Marked, as the runs beside it are empty (and
// the pre-run is hidden on a phone).
bool filledIn(const Standing& e) {
    // Without a place it is false whatever is missing: place "3" with an empty run2 gives true, an
    // empty place with both runs empty gives false.
    return !e.place.isEmpty() && (e.run1.isEmpty() || e.run2.isEmpty());
}

// The time is fixed text here, not taken from the calculation of the totals. The cells themselves
// get no star in the markup, only the class `filled`.
const QString kFilledNote =
    QStringLiteral("* Ges.-Zeit mit Ersatz für einen fehlenden Lauf: der Vorlauf, sonst 12.60,99.");

// Keeps the order of the list. `<` and `&` in a name stay as they are, so whoever puts these
// values into a page must insert them as text.
QJsonArray entriesJson(const QList<Standing>& entries) {
    QJsonArray out;
    for (const Standing& e : entries)
        out.append(QJsonObject{{"place", e.place},
                               {"startNumber", e.startNumber},
                               {"name", e.name},
                               {"class", e.className},
                               {"club", e.club},
                               {"preRun", e.preRun},
                               {"run1", e.run1},
                               {"run2", e.run2},
                               {"total", e.total},
                               {"filled", filledIn(e)}});
    return out;
}

// Leaves single quotes alone, so the result fits element text and double-quoted attributes, not
// single-quoted ones.
QString html(const QString& text) {
    return text.toHtmlEscaped();
}

// The table of one ranking; the page's script builds the same.
QString table(const QList<Standing>& entries) {
    // Nine headings: the eight cells of the inner loop below in the same order, then the total,
    // which is written apart because it may carry a class. A new column needs its place in both.
    QString out = QStringLiteral(
        "<div class=\"scroll\"><table><thead><tr><th>Platz</th><th>StNr.</th><th>Name</th>"
        "<th>Klasse</th><th>Verein</th><th>Vorlauf</th><th>Lauf1</th><th>Lauf2</th>"
        "<th>Ges.-Zeit</th></tr></thead><tbody>");
    bool filled = false;
    for (const Standing& e : entries) {
        out += QStringLiteral("<tr>");
        for (const QString& cell :
             {e.place, e.startNumber, e.name, e.className, e.club, e.preRun, e.run1, e.run2})
            out += QStringLiteral("<td>") + html(cell) + QStringLiteral("</td>");
        // Remembered across the rows, so that the note appears once below the table, and only if
        // some row needs it.
        filled = filled || filledIn(e);
        out += (filledIn(e) ? QStringLiteral("<td class=\"filled\">") : QStringLiteral("<td>")) +
               html(e.total) + QStringLiteral("</td></tr>");
    }
    out += QStringLiteral("</tbody></table></div>");
    return filled ? out + QStringLiteral("<p class=\"note\">") + html(kFilledNote) +
                        QStringLiteral("</p>")
                  : out;
}

// The first case that fits wins: with two cars out it reads "2 Fahrzeuge sind …", even if
// `running` is false. A single car does not count by itself; then `running` decides. The text is
// not escaped here.
QString clockText(const Standings& r) {
    if (r.course.size() > 1)
        return QStringLiteral("%1 Fahrzeuge sind auf der Strecke …").arg(r.course.size());
    if (r.running)
        return QStringLiteral("Ein Lauf ist unterwegs …");
    return QStringLiteral("Letzte Zeit: ") + r.lastTime;
}

// The start is a number of milliseconds since 1970 in UTC, so it does not depend on the time zone
// of the reader, unlike the time of day in the table.
QJsonArray courseJson(const QList<CarOut>& course) {
    QJsonArray out;
    for (const CarOut& car : course)
        out.append(QJsonObject{{"startNumber", car.startNumber},
                               {"name", car.name},
                               {"run", car.run},
                               {"started", car.started.toMSecsSinceEpoch()}});
    return out;
}

// The cars out there, with the time of day each started; the script counts their running times.
QString courseSection(const QList<CarOut>& course) {
    // With no car out the section is still written, but hidden, so the element `course` is there
    // in every live page.
    QString out = QStringLiteral("<section id=\"course\"%1><h2>Auf der Strecke</h2><table><thead>"
                                 "<tr><th>StNr.</th><th>Name</th><th>Lauf</th><th>Start</th>"
                                 "</tr></thead><tbody>")
                      .arg(course.isEmpty() ? QStringLiteral(" hidden") : QString());
    // One `arg` call with all four texts replaces them in a single pass; chained calls would also
    // replace a "%3" that happens to stand in a name.
    for (const CarOut& car : course)
        out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                   .arg(html(car.startNumber), html(car.name), html(car.run),
                        car.started.toString(QStringLiteral("HH:mm:ss")));
    return out + QStringLiteral("</tbody></table></section>");
}

// A resource that cannot be opened gives empty bytes, with no other sign of the failure.
QByteArray resource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QByteArray liveScript() {
    return resource(QStringLiteral(":/live/live.js"));
}

QByteArray liveStyle() {
    return resource(QStringLiteral(":/live/live.css"));
}

// Carries no version; `withVersion` puts it in front afterwards. `QJsonObject` sorts its keys, so
// equal standings give equal bytes whatever the order written here.
QByteArray resultsJson(const Standings& r) {
    QJsonArray classes;
    for (const ClassStandings& c : r.classes)
        classes.append(QJsonObject{{"class", c.name},
                                   {"heading", classHeading(c.name)},
                                   {"entries", entriesJson(c.entries)}});
    const QJsonObject root{{"title", r.title},
                           {"running", r.running},
                           {"lastTime", r.lastTime},
                           {"clock", clockText(r)},
                           {"course", courseJson(r.course)},
                           {"overall", entriesJson(r.overall)},
                           {"classes", classes}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Puts the version in by cutting off the opening brace: `{"a":1}` with version 7 becomes
// `{"version":"7","a":1}`. The object must therefore start at the first byte and have at least one
// member, as `{}` would leave a trailing comma. The version is a string because JavaScript numbers
// are exact only up to 2^53, less than a `quint64` can hold.
QByteArray withVersion(const QByteArray& json, quint64 version) {
    return "{\"version\":\"" + QByteArray::number(version) + "\"," + json.mid(1);
}

QByteArray resultsPage(const Standings& r, quint64 version) {
    // The links are relative, so script and style are looked for beside the page's own path. `%1`
    // stands twice and takes the title both times.
    QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>%1 – Live-Ergebnisse</title>"
                       "<link rel=\"stylesheet\" href=\"live.css\">"
                       "<script src=\"live.js\" defer></script></head>"
                       "<body data-version=\"%2\"><header><h1 id=\"title\">%1</h1>"
                       "<p id=\"clock\">%3</p></header><main id=\"results\">")
            .arg(html(r.title), QString::number(version), html(clockText(r)));
    page += courseSection(r.course);
    page += QStringLiteral("<section><h2>Gesamtwertung</h2>") + table(r.overall) +
            QStringLiteral("</section>");
    for (const ClassStandings& c : r.classes)
        page += QStringLiteral("<section><h2>") + html(classHeading(c.name)) +
                QStringLiteral("</h2>") + table(c.entries) + QStringLiteral("</section>");
    page += QStringLiteral("</main><footer id=\"state\">Die Seite aktualisiert sich "
                           "selbst.</footer></body></html>\n");
    return page.toUtf8();
}

// Has neither script nor version, so an open list stays as it was loaded. Its style is linked from
// the root, which works at whatever depth the list is served.
QByteArray resultListPage(const Standings& r) {
    QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, "
                       "initial-scale=1\"><title>%1 – Ergebnisliste</title>"
                       "<link rel=\"stylesheet\" href=\"/live.css\"></head><body>"
                       "<header><h1>%1</h1><p>Ergebnisliste</p></header><main>")
            .arg(html(r.title));
    for (const ClassStandings& c : r.classes) {
        page += QStringLiteral("<section><h2>") + html(classHeading(c.name)) +
                QStringLiteral("</h2><div class=\"scroll\"><table><thead><tr>");
        // Headings and cells come from two separate functions that must agree in number and order;
        // nothing here checks it.
        for (const QString& h : resultListHeader())
            page += QStringLiteral("<th>") + html(h) + QStringLiteral("</th>");
        page += QStringLiteral("</tr></thead><tbody>");
        for (const Standing& e : c.entries) {
            page += QStringLiteral("<tr>");
            for (const QString& cell : resultListCells(e))
                page += QStringLiteral("<td>") + html(cell) + QStringLiteral("</td>");
            page += QStringLiteral("</tr>");
        }
        page += QStringLiteral("</tbody></table></div></section>");
    }
    return (page + QStringLiteral("</main></body></html>\n")).toUtf8();
}
