#pragma once

#include <QtGlobal>

// Before the application starts: on X11, pictures go to the X server through
// the socket rather than shared memory. With shared memory the window waits
// for the server to finish each picture before it may paint the next, two
// more wake-ups for every hundredth the running time shows; the pictures of
// a clock display are small enough for the socket. A user's own choice in
// QT_XCB_NO_MITSHM stands.
inline void sendScreenUpdatesThroughTheSocket() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}
