#pragma once

#include <memory>

class Clock;
class TForm1;

// Creates the program's windows in their fixed order: the main window first,
// then the dialogs, which it owns.
std::unique_ptr<TForm1> createForms(Clock& clock);
