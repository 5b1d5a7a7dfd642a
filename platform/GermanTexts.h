#pragma once

// Qt's own dialogs and menus (file, print and colour dialogs, the context
// menu of an edit field) in German, whatever the system's language.
void useGermanTexts();
