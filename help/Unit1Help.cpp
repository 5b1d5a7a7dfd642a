// The main window's help and information commands.
#include "timing/Unit1.h"

void TForm1::HelpSBClick() {}
void TForm1::InfoSBClick() {}
