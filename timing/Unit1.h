/*
 * Declares the main window, which joins the race clock, the light barriers, the protocol grid and
 * the dialogs. A tick enters Timer1Timer, which runs BarrierStep first and then shows the time
 * that the clock step returns. Barrier calls and keys end in the same MouseDown and Click
 * handlers, so one set of rules serves both. Part of the state lives in the widgets themselves:
 * handlers ask whether a button is enabled or a lock button hidden, and a finish books the text of
 * Label1. The dialogs have to be handed over through setDialogs before a handler asks one of them.
 */
#pragma once

#include "BarrierStep.h"
#include "ControlStates.h"
#include "RaceClock.h"
#include "platform/DisplayFont.h"
#include "platform/ModemPort.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;
class Clock;
class SettingsStore;
class StringGrid;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

// The main window: race clock, run controller, protocol grid. Its handlers
// live next to the subsystem they serve; each runs inside the error guard.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(Clock& clock, QWidget* parent = nullptr);
    ~TForm1() override;

    // The dialogs are created after this window, in their fixed order.
    void setDialogs(TForm3* form3, TForm4* form4, TForm5* form5, TForm6* form6, TForm2* form2);

    // Tool bar
    QFrame* Panel4;
    QToolButton* HelpSB;
    QToolButton* OptionSB;
    QToolButton* InfoSB;
    QLineEdit* Edit1;
    // Run controls
    QFrame* Panel1;
    QFrame* Panel5;
    QPushButton* BitBtn1;
    QPushButton* StartBitBtn;
    QPushButton* ResetBitBtn;
    // LS1_1 and LS1_2 swap visibility and hold the start lock between them: while LS1_1 is hidden,
    // startLocked() is true. LS2_1 and LS2_2 do the same for the finish.
    QToolButton* LS1_1;
    QToolButton* LS1_2;
    QFrame* Panel6;
    QLabel* Label3;
    QComboBox* ComboBox2;
    QPushButton* ZielBitBtn;
    QToolButton* LS2_1;
    QToolButton* LS2_2;
    QLabel* Label9;
    QPushButton* BitBtn2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QPushButton* StoppBitBtn;
    QLabel* Label10;
    // Protocol buttons
    QFrame* Panel2;
    QLabel* Label8;
    QToolButton* OpenSB;
    QToolButton* SaveSB;
    QToolButton* MSWordSB;
    QToolButton* MSExcelSB;
    QToolButton* WebSB;
    QToolButton* ZeroBitBtn;
    // Display
    QFrame* Panel3;
    // Shows the running time. Its text is what a finish books and what stopClock copies to Label2,
    // so changing it during a run changes the result.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image4;
    // Protocol
    StringGrid* StringGrid1;
    QMenu* PopupMenu1;
    QAction* N21;
    QAction* N11;
    QStatusBar* StatusBar1;
    QTimer* Timer1;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog2;
    QFileDialog* SaveDialog1;

    // Creation and activation
    void FormCreate();
    void FormActivate();
    // Run controller
    void StartBitBtnMouseDown();
    void ZielBitBtnMouseDown();
    void StoppBitBtnMouseDown();
    void ResetBitBtnClick();
    void ZeroBitBtnClick();
    void BitBtn1Click();
    void LS1_1Click();
    void LS1_2Click();
    void LS2_1Click();
    void LS2_2Click();
    // Clock and barriers
    void Timer1Timer();
    void BarrierStep();
    void OpenComPort(const QString& name);
    // COM 0 and 1 are the first two ports, 2 the one named by ComName; any other value none.
    void openStoredPort(int com);
    // Keys
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Layout and closing
    void ArrangeLayout();
    bool FormCloseQuery();
    void FormClose();
    // Settings
    void ApplySettings();
    void OptionSBClick();
    // Protocol
    void BitBtn2Click();
    void OpenSBClick();
    void SaveSBClick();
    void PrintSBClick();
    void WebSBClick();
    void N21Click();
    void N11Click();
    // Office
    void MSWordSBClick();
    void MSExcelSBClick();
    // Help
    void HelpSBClick();
    void InfoSBClick();

    bool startLocked() const;
    bool finishLocked() const;
    // The checked radio button reaches FRun when ZielBitBtnMouseDown runs, so until then this may
    // differ from the selection.
    int run() const { return FRun; }
    // The number of start numbers in ComboBox2: the rows "Berechnen" ranks.
    int participantCount() const;
    int startMode() const { return FStartMode; }
    int finishMode() const { return FFinishMode; }
    void setStartMode(int mode) { FStartMode = mode; }
    void setFinishMode(int mode) { FFinishMode = mode; }
    bool portOpen() const { return FComHandle.isOpen(); }
    const BarrierState& barrierState() const { return FBarrier; }
    const QString& exeDir() const { return FExeDir; }
    // Dereferences FRegistry, which starts out null, so the store must exist before the first
    // call.
    SettingsStore& registry() { return *FRegistry; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildRunPanel();
    void buildProtocolPanel();
    void buildDisplay();
    void buildGrid();
    void buildDialogs();
    // Takes handlers without arguments, so one like OpenComPort, which needs a name, does not fit.
    template <class Sender, class Signal> void bind(Sender* sender, Signal signal, void (TForm1::*handler)());

    void writeHeader();
    void setControls(RunEvent event);
    void stopClock();

    ModemPort FComHandle;
    // Carried from tick to tick; barrierStep gets it together with the new port status and both
    // modes.
    BarrierState FBarrier;
    // A reference that is not owned: the clock passed to the constructor must outlive the window.
    Clock& FClockSource;
    RaceClock FClock;
    // Ranges from 1 to 3; a finish passes FRun + 3 to the booking, so run 2 gives 5.
    int FRun = 1;
    int FStartMode = 0;
    int FFinishMode = 0;
    QString FExeDir;
    std::unique_ptr<SettingsStore> FRegistry;
    DisplayFont FDisplayFont;
    bool FActivated = false;

    // The dialog pointers stay null until setDialogs; closing and clearing the protocol both go
    // through Form3.
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;
};
