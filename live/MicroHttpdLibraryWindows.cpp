/*
 * Fills the same table from functions linked into the program, so it has no failure to report and
 * the pointer returned is never null.
 */
#include "MicroHttpdLibrary.h"

// Windows: libmicrohttpd is linked and shipped beside the program.
const MicroHttpdLibrary* microHttpdLibrary(QString* failure) {
    // Filled by position: the order must be that of the members in the header.
    static const MicroHttpdLibrary linked{MHD_start_daemon,
                                          MHD_stop_daemon,
                                          MHD_get_daemon_info,
                                          MHD_create_response_from_buffer_with_free_callback_cls,
                                          MHD_add_response_header,
                                          MHD_destroy_response,
                                          MHD_queue_response,
                                          MHD_lookup_connection_value,
                                          MHD_get_connection_values_n,
                                          MHD_get_connection_info,
                                          MHD_add_connection};
    // Callers may pass no string; one that is passed loses any earlier text.
    if (failure)
        failure->clear();
    return &linked;
}
