#pragma once

#include <QByteArrayView>

// What the first bytes of a connection hold: the heads of its requests, read
// as strictly as a careful server reads them, before the library sees them.
// The library is lenient where a request could be read two ways (a blank
// before a colon, a folded line, a bare CR, a NUL): such a head is refused.
struct HeadCheck {
    int heads = 0;   // sound heads, one after another, each complete
    int refusal = 0; // the status the next head is refused with; 0: none
    // Where the bytes read end inside a head not yet complete.
    bool incomplete = false;
};

HeadCheck checkHeads(QByteArrayView bytes);
