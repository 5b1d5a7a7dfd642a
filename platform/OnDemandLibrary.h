#pragma once

#include <QString>

// A system library opened when a feature first needs it, not when the program
// starts: a feature that is off costs neither the start-up nor the memory of
// the library and of the libraries it brings. Never closed, since threads and
// handlers it started may outlive whoever opened it.
class OnDemandLibrary {
public:
    // `file`: the name the system's loader finds it by, "libcurl.so.4".
    explicit OnDemandLibrary(const char* file);

    // `function` set to the library's function `name`; its absence noted.
    template <class Function> void find(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
    }
    // Empty when the library was opened and every function found; else why not, in German.
    const QString& failure() const { return m_failure; }

private:
    void* symbol(const char* name);

    const char* m_file;
    void* m_handle;
    QString m_failure;
};

// A table of a library's functions as it was filled once, or why it could not be.
template <class Functions> struct LoadedFunctions {
    Functions functions{};
    QString failure;

    // The table; nullptr when it could not be filled, the reason in `why`.
    const Functions* get(QString* why) const {
        if (why)
            *why = failure;
        return failure.isEmpty() ? &functions : nullptr;
    }
};
