/*
 * Hands out the linked libcurl functions in the table the other callers use, after starting
 * libcurl at the first call.
 */
#include "CurlLibrary.h"

// Windows: libcurl is linked and shipped beside the program.
const CurlLibrary* curlLibrary(QString* failure) {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    static const CurlLibrary linked{curl_global_init,   curl_easy_init,    curl_easy_cleanup,
                                    curl_easy_setopt,   curl_easy_perform, curl_easy_getinfo,
                                    curl_easy_strerror, curl_slist_append, curl_slist_free_all};
    // Written on success too, so that a reason left from before does not stay.
    if (failure)
        *failure = started ? QString() : QStringLiteral("libcurl lässt sich nicht starten");
    return started ? &linked : nullptr;
}
