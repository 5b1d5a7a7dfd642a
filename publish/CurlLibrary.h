#pragma once

#include <QString>
#include <curl/curl.h>

// The functions of libcurl this program calls, through this table: on Linux
// the library is opened at the first transfer, so that with publishing off
// neither it nor the TLS, SSH, Kerberos and LDAP libraries it brings are
// loaded at the start. Windows links it as usual.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// libcurl, started once; nullptr when it cannot be loaded, the reason (in
// German) in `failure`.
const CurlLibrary* curlLibrary(QString* failure = nullptr);
