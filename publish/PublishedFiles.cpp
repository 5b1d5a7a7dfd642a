#include "PublishedFiles.h"

#include "live/LivePage.h"

namespace {

// A cache in between (a CDN, the host's own) keeps the results only briefly;
// the page changes only with the program.
const QByteArray kResultsCache = "public, max-age=3";
const QByteArray kPageCache = "public, max-age=300";

} // namespace

QList<PublishedFile> pageFiles(const Standings& results, quint64 version) {
    return {{QStringLiteral("index.html"), resultsPage(results, version),
             "text/html; charset=utf-8", kPageCache},
            {QStringLiteral("live.js"), liveScript(), "text/javascript; charset=utf-8", kPageCache},
            {QStringLiteral("live.css"), liveStyle(), "text/css; charset=utf-8", kPageCache}};
}

PublishedFile resultsFile(const Standings& results, quint64 version) {
    return {QStringLiteral("results.json"), withVersion(resultsJson(results), version),
            "application/json; charset=utf-8", kResultsCache};
}
