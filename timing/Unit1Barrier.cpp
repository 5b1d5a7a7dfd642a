// The light barriers: their port and the step that watches it on every tick.
#include "Unit1.h"
#include "settings/SettingsStore.h"

#include <QPushButton>

void TForm1::OpenComPort(const QString& name) { FComHandle.open(name); }

void TForm1::openStoredPort(int com) {
    if (com == 0)
        OpenComPort(QStringLiteral("COM1"));
    else if (com == 1)
        OpenComPort(QStringLiteral("COM2"));
    else if (const QString name = FRegistry->readString(QStringLiteral("ComName"));
             com == 2 && !name.isEmpty())
        OpenComPort(name);
}

void TForm1::BarrierStep() {
    // Without a readable port there is no status word: the barriers keep their state.
    const auto status = FComHandle.status();
    if (!status)
        return;
    for (const BarrierCall call : barrierStep(*status, FBarrier, FStartMode, FFinishMode)) {
        if (call == BarrierCall::Start && StartBitBtn->isEnabled())
            StartBitBtnMouseDown();
        else if (call == BarrierCall::Finish && ZielBitBtn->isEnabled())
            ZielBitBtnMouseDown();
    }
}
