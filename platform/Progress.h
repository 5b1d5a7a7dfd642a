#pragma once

#include <QtGlobal>
#include <functional>

// Told how far a long piece of work has come: `done` of `total` steps.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Tells `progress`, where there is one.
inline void report(const Progress& progress, qint64 done, qint64 total) {
    if (progress)
        progress(done, total);
}
