// The main window's keys: it sees every key before the focused control does
// and passes it on unconsumed.
#include "KeyTable.h"
#include "Unit1.h"
#include "platform/ErrorBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The window handle sees a key once, before it is passed to a widget; filtering on the widgets
    // too would run a command twice. The list of ComboBox2 is watched separately because it opens
    // in a popup window of its own.
    if (event->type() != QEvent::KeyPress ||
        (watched != windowHandle() && watched != ComboBox2->view()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    guarded([&] { FormKeyDown(key->key(), key->modifiers()); });
    return false;
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    switch (keyCommand(key, modifiers)) {
    case KeyCommand::None:
        break;
    case KeyCommand::Close:
        // Goes through closeEvent, so the key asks the same question as the title bar.
        close();
        break;
    case KeyCommand::Start:
        if (StartBitBtn->isEnabled())
            StartBitBtnMouseDown();
        break;
    case KeyCommand::Finish:
        // Tested here as well as in the handler, because the handler updates FRun before its own
        // test.
        if (ZielBitBtn->isEnabled())
            ZielBitBtnMouseDown();
        break;
    case KeyCommand::Stop:
        // StoppBitBtnMouseDown does not test the button itself, so the key has to.
        if (StoppBitBtn->isEnabled())
            StoppBitBtnMouseDown();
        break;
    case KeyCommand::ClearProtocol:
        if (ZeroBitBtn->isEnabled())
            ZeroBitBtnClick();
        break;
    case KeyCommand::ToggleStartLock:
        // A hidden LS1_1 means locked, so LS1_2Click unlocks; otherwise LS1_1Click locks.
        LS1_1->isHidden() ? LS1_2Click() : LS1_1Click();
        break;
    case KeyCommand::ToggleFinishLock:
        LS2_1->isHidden() ? LS2_2Click() : LS2_1Click();
        break;
    case KeyCommand::Help:
        HelpSBClick();
        break;
    case KeyCommand::Settings:
        OptionSBClick();
        break;
    case KeyCommand::Info:
        InfoSBClick();
        break;
    case KeyCommand::Print:
        PrintSBClick();
        break;
    case KeyCommand::Word:
        MSWordSBClick();
        break;
    case KeyCommand::Excel:
        MSExcelSBClick();
        break;
    case KeyCommand::Web:
        WebSBClick();
        break;
    case KeyCommand::Open:
        OpenSBClick();
        break;
    case KeyCommand::Save:
        SaveSBClick();
        break;
    }
}
