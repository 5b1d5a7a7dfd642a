#include "FontsAhead.h"

#include <fontconfig/fontconfig.h>

// Fontconfig keeps the configuration it loads first; when Qt asks for it,
// it takes that one. Should Qt ask before the thread is through, each loads
// its own and fontconfig keeps one of them: only the time is lost.
FontsAhead::FontsAhead()
    : m_reader([] { FcInit(); }) {}

FontsAhead::~FontsAhead() {
    m_reader.join();
}
