#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <thread>
#endif

// Reads the system's font configuration in a thread of its own while the
// application connects to the display, so that the window's first text
// finds it read rather than waiting for it: a few milliseconds of the
// start-up, more where many fonts are installed. Windows lists its fonts
// while the application starts; there is nothing to do ahead.
class FontsAhead {
public:
#ifdef Q_OS_WIN
    FontsAhead() = default;
#else
    FontsAhead();
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

private:
    std::thread m_reader;
#endif
};
