#pragma once

#include <QString>

// The system's own words for a Win32 error code, in the user's language.
QString windowsErrorText(unsigned long code);
