#pragma once

#include <QFont>
#include <QString>

// Every text the windows and pages set is in Liberation Sans, Arial's metric
// twin, which ships in the program's resources: Windows, Wine and Linux then
// draw the same letters at the same widths, whatever fonts the system has.
// A system's substitute for a missing Arial could be a serif with ligatures
// ("Nr" as "№") and wider letters that cut the labels.

// The family's name; its faces are added to the application's fonts at the
// first call.
QString interfaceFamily();

QFont interfaceFont(int pixels, bool bold = false);

// The interface font as the application's font, at the system's size, for
// the texts no form places itself (menus, message boxes, file dialogs).
void useInterfaceFont();
