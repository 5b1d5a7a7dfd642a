/*
 * Fills the table of libmicrohttpd functions by looking each one up by name in the shared library,
 * on the first call for it.
 */
#include "MicroHttpdLibrary.h"

#include "platform/OnDemandLibrary.h"

namespace {

LoadedFunctions<MicroHttpdLibrary> load() {
    OnDemandLibrary library("libmicrohttpd.so.12");
    LoadedFunctions<MicroHttpdLibrary> l;
    MicroHttpdLibrary& f = l.functions;
    // The names are plain strings, which the compiler cannot check against the members' types:
    // each must name the function its member is declared from.
    library.find(f.start_daemon, "MHD_start_daemon");
    library.find(f.stop_daemon, "MHD_stop_daemon");
    library.find(f.get_daemon_info, "MHD_get_daemon_info");
    library.find(f.create_response, "MHD_create_response_from_buffer_with_free_callback_cls");
    library.find(f.add_response_header, "MHD_add_response_header");
    library.find(f.destroy_response, "MHD_destroy_response");
    library.find(f.queue_response, "MHD_queue_response");
    library.find(f.lookup_connection_value, "MHD_lookup_connection_value");
    library.find(f.get_connection_values_n, "MHD_get_connection_values_n");
    library.find(f.get_connection_info, "MHD_get_connection_info");
    library.find(f.add_connection, "MHD_add_connection");
    l.failure = library.failure();
    return l;
}

} // namespace

const MicroHttpdLibrary* microHttpdLibrary(QString* failure) {
    // Loaded once, even if threads call together; a failed load is kept too, so later calls do not
    // try again.
    static const LoadedFunctions<MicroHttpdLibrary> loaded = load();
    return loaded.get(failure);
}
