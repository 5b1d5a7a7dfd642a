/*
 * Opens libcurl at the first call of curlLibrary(), fills the function table by name and starts
 * the library once, so that later calls share one table or one failure.
 */
#include "CurlLibrary.h"

#include "platform/OnDemandLibrary.h"

namespace {

LoadedFunctions<CurlLibrary> load() {
    OnDemandLibrary library("libcurl.so.4");
    LoadedFunctions<CurlLibrary> l;
    CurlLibrary& f = l.functions;
    library.find(f.global_init, "curl_global_init");
    library.find(f.easy_init, "curl_easy_init");
    library.find(f.easy_cleanup, "curl_easy_cleanup");
    library.find(f.easy_setopt, "curl_easy_setopt");
    library.find(f.easy_perform, "curl_easy_perform");
    library.find(f.easy_getinfo, "curl_easy_getinfo");
    library.find(f.easy_strerror, "curl_easy_strerror");
    library.find(f.slist_append, "curl_slist_append");
    library.find(f.slist_free_all, "curl_slist_free_all");
    l.failure = library.failure();
    // libcurl's global start is not safe in several threads at once; this runs once.
    if (l.failure.isEmpty() && f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        l.failure = QStringLiteral("libcurl lässt sich nicht starten");
    return l;
}

} // namespace

const CurlLibrary* curlLibrary(QString* failure) {
    // C++ runs the initializer of a local static once, and other threads arriving meanwhile wait
    // for it. A failure is kept as well, so load() is not tried again while the program runs.
    static const LoadedFunctions<CurlLibrary> loaded = load();
    return loaded.get(failure);
}
