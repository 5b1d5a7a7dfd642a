// The tick: barrier step, then the start latch and the clock step.
#include "Unit1.h"

#include "platform/Clock.h"

#include <QLabel>

void TForm1::Timer1Timer() {
    BarrierStep();
    if (const auto shown = FClock.step(FClockSource.nowMs()))
        Label1->setText(*shown);
}
