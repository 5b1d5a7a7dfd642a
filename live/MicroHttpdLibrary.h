#pragma once

#include <QString>
#include <microhttpd.h>

// The functions of libmicrohttpd this program calls, through this table: on
// Linux the library is opened when the live results are first switched on, so
// that with them off neither it nor GnuTLS, which it brings, is loaded at the
// start. Windows links it as usual.
struct MicroHttpdLibrary {
    decltype(&MHD_start_daemon) start_daemon;
    decltype(&MHD_stop_daemon) stop_daemon;
    decltype(&MHD_get_daemon_info) get_daemon_info;
    decltype(&MHD_create_response_from_buffer_with_free_callback_cls) create_response;
    decltype(&MHD_add_response_header) add_response_header;
    decltype(&MHD_destroy_response) destroy_response;
    decltype(&MHD_queue_response) queue_response;
    decltype(&MHD_lookup_connection_value) lookup_connection_value;
    decltype(&MHD_get_connection_values_n) get_connection_values_n;
    decltype(&MHD_get_connection_info) get_connection_info;
    decltype(&MHD_add_connection) add_connection;
};

// libmicrohttpd; nullptr when it cannot be loaded, the reason (in German) in
// `failure`.
const MicroHttpdLibrary* microHttpdLibrary(QString* failure = nullptr);
