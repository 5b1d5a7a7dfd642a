// The main window's office exports.
#include "timing/Unit1.h"

void TForm1::MSWordSBClick() {}
void TForm1::MSExcelSBClick() {}
