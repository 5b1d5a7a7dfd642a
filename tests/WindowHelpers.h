#pragma once

#include "TestSupport.h"
#include "timing/Unit1.h"

#include <QDialog>
#include <QPushButton>
#include <QToolButton>

// Shows the starter list and closes it: Start becomes available.
inline void openStarterList(TForm1& w) {
    onModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    w.BitBtn1->click();
}

// Start available and both barriers free.
inline void makeReady(TForm1& w) {
    openStarterList(w);
    w.LS1_2->click();
    w.LS2_2->click();
}
