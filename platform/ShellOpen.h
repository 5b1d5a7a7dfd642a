#pragma once

#include <QString>
#include <functional>

// Opens a file with the program the desktop associates with its type.
// `failed` runs, later, when there is none or it could not be started: on
// Linux the opener's exit code says so, which the desktop services ignore.
void shellOpen(const QString& path, std::function<void()> failed = {});
