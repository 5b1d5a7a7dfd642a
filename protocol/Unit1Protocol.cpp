// The main window's protocol commands.
#include "timing/Unit1.h"

void TForm1::BitBtn2Click() {}
void TForm1::OpenSBClick() {}
void TForm1::SaveSBClick() {}
void TForm1::PrintSBClick() {}
void TForm1::WebSBClick() {}
void TForm1::N21Click() {}
void TForm1::N11Click() {}
