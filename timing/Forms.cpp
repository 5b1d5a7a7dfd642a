/*
 * Builds the main window, then five dialogs around it, and hands their pointers to it.
 */
#include "Forms.h"

#include "Unit1.h"
#include "Unit3.h"
#include "help/Unit6.h"
#include "protocol/Unit2.h"
#include "settings/Unit4.h"
#include "starters/Unit5.h"

std::unique_ptr<TForm1> createForms(Clock& clock) {
    auto form1 = std::make_unique<TForm1>(clock);
    auto* form3 = new TForm3(form1.get());
    auto* form4 = new TForm4(form1.get(), form1.get());
    // form5 also takes form3, so form3 has to exist by now.
    auto* form5 = new TForm5(form1.get(), form3, form1.get());
    auto* form6 = new TForm6(form1.get());
    auto* form2 = new TForm2(form1.get(), form1.get());
    form1->setDialogs(form3, form4, form5, form6, form2);
    return form1;
}
