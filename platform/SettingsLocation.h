#pragma once

#include <QSettings>

// The program's settings: the registry key HKEY_CURRENT_USER\Software\Talfix
// itself on Windows (Qt would put them in "OrganizationDefaults" below it),
// $XDG_CONFIG_HOME/Talfix.conf elsewhere; the same value names and types.
QSettings programSettings();
