#pragma once

#include <QString>

// Opens a file with the program the desktop associates with its type;
// false when there is none or it could not be started.
bool shellOpen(const QString& path);
