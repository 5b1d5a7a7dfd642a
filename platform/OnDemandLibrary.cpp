/*
 * Opens a library with dlopen() and looks up its functions, keeping the first failure as text
 * instead of throwing.
 */
#include "OnDemandLibrary.h"

#include <dlfcn.h>

namespace {

QString loaderError() {
    // dlerror() clears its message when read, so it is called once and the result kept.
    const char* e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

} // namespace

OnDemandLibrary::OnDemandLibrary(const char* file)
    : m_file(file)
    , m_handle(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle)
        m_failure = QStringLiteral("Die Programmbibliothek „%1“ lässt sich nicht laden (%2)")
                        .arg(QString::fromLatin1(file), loaderError());
}

void* OnDemandLibrary::symbol(const char* name) {
    if (!m_handle)
        return nullptr;
    void* found = dlsym(m_handle, name);
    // Later missing functions do not replace the first one noted.
    if (!found && m_failure.isEmpty())
        m_failure = QStringLiteral("Der Programmbibliothek „%1“ fehlt „%2“; sie ist zu alt")
                        .arg(QString::fromLatin1(m_file), QString::fromLatin1(name));
    return found;
}
