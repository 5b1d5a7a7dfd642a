/*
 * Creates the main window's widgets at fixed pixel positions in a 792 by 566 layout and later
 * moves them to fit the window's real size. build() runs once and fills the pointers that the
 * other methods use, so it comes before them; MainWindow then connects signals to those pointers.
 * activate() writes the texts that build() leaves empty, once the window is on the screen.
 * arrange() stretches or shifts the panels and calls arrangeRows(), which divides the height
 * between the note, the states, the course panel and the grid. The two command lists pair buttons
 * and menu entries with key commands, so that a click and a key end in the same
 * MainWindow::command().
 */
#include "MainForm.h"

#include "CaptionButton.h"
#include "CoursePanel.h"
#include "Layout.h"
#include "NoteBar.h"
#include "Pictures.h"
#include "StateRow.h"
#include "platform/BuildInfo.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "timing/ClockDisplay.h"
#include "timing/TimeText.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>

namespace {

QFrame* panel(QWidget* parent, QRect geometry) {
    auto* p = make<QFrame>(parent, geometry);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
}

// Unlike panel(), a group paints its own background: a plain child frame would let the panel
// behind it show through, and the grey that activate() puts into its palette would not be seen.
QFrame* group(QWidget* parent, QRect geometry) {
    auto* p = make<QFrame>(parent, geometry);
    p->setFrameStyle(QFrame::Box | QFrame::Plain);
    p->setAutoFillBackground(true);
    return p;
}

// A flat picture button that takes no focus, so keys stay with the window;
// `name` says what it does, for screen readers and test automation.
QToolButton* toolButton(QWidget* parent, QRect geometry, const QString& name, const QString& hint,
                        const QIcon& icon) {
    auto* b = make<QToolButton>(parent, geometry);
    b->setAccessibleName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setIcon(icon);
    // The picture is 9 pixels smaller than the button each way: a 41-pixel button gets a 32-pixel
    // picture, a 30-pixel one gets 21.
    b->setIconSize(QSize(geometry.width() - 9, geometry.height() - 9));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The run buttons carry their words as a coloured caption.
QPushButton* captionButton(QWidget* parent, QRect geometry, const QString& hint,
                           const QString& caption, const QString& colour) {
    // Without a colour it is an ordinary QPushButton, as for the starter list, which shows a
    // picture instead of words. As the class differs by case, the button is created here by hand
    // and its geometry set afterwards.
    QPushButton* b =
        colour.isEmpty() ? new QPushButton(parent) : new CaptionButton(QColor(colour), parent);
    b->setGeometry(geometry);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setText(caption);
    // A click leaves the focus in the title or the cell being typed, so losing the focus cannot be
    // relied on to store that text. MainWindow settles the title and, where a command needs it,
    // commits the cell itself.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Changes one colour in a copy of the palette and puts the copy back, so the other roles stay as
// they are. The running display depends on this: its text colour and its background come from
// separate calls, in either order.
void setRole(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

void MainForm::buildToolBar(QWidget* window) {
    // 792 is only the starting width; arrange() stretches the bar to the window and keeps the
    // height of 41. The title field keeps its own width.
    toolBar = panel(window, {0, 0, 792, 41});
    toolBar->setObjectName(QStringLiteral("Panel4"));
    helpButton =
        toolButton(toolBar, {0, 0, 41, 41}, QStringLiteral("Hilfe"), QStringLiteral("[F1] Hilfe"),
                   tileIcon(QStringLiteral("?"), QColor(40, 110, 200)));
    helpButton->setObjectName(QStringLiteral("HelpSB"));
    settingsButton = toolButton(toolBar, {41, 0, 41, 41}, QStringLiteral("Einstellungen"),
                                QStringLiteral("[F2] Einstellungen"),
                                tileIcon(QStringLiteral("≡"), QColor(110, 110, 120)));
    settingsButton->setObjectName(QStringLiteral("OptionSB"));
    // Checkable so that it can look pressed while its dialog is open. MainWindow sets the check
    // before exec() and clears it afterwards, because opening by key involves no click that would
    // toggle it; the info button works the same way.
    settingsButton->setCheckable(true);
    infoButton =
        toolButton(toolBar, {82, 0, 41, 41}, QStringLiteral("Info"), QStringLiteral("[F3] Info"),
                   tileIcon(QStringLiteral("i"), QColor(30, 150, 170)));
    infoButton->setObjectName(QStringLiteral("InfoSB"));
    infoButton->setCheckable(true);
    titleEdit = make<QLineEdit>(toolBar, {136, 7, 401, 25});
    titleEdit->setObjectName(QStringLiteral("Edit1"));
    titleEdit->setAccessibleName(QStringLiteral("Titel"));
    titleEdit->setFont(interfaceFont(15));
    titleEdit->setFocusPolicy(Qt::ClickFocus); // no tab stop
}

// Several widgets here share one spot on purpose: the two start labels, START and FEHLSTART, and
// the free and locked picture of each barrier. Of two visible siblings the one made later lies on
// top, so the visibility of each pair has to follow the race's state. Only the starter label and
// its box are hidden here.
void MainForm::buildRunPanel(QWidget* window) {
    runPanel = panel(window, {0, 42, 409, 223});
    runPanel->setObjectName(QStringLiteral("Panel1"));

    startGroup = group(runPanel, {16, 11, 377, 54});
    startGroup->setObjectName(QStringLiteral("Panel5"));
    starterListButton = captionButton(startGroup, {4, 4, 41, 41}, QStringLiteral("Start liste"),
                                      QString(), QString());
    starterListButton->setObjectName(QStringLiteral("BitBtn1"));
    // The button has a picture and no text, so without this name a screen reader would have
    // nothing to read out.
    starterListButton->setAccessibleName(QStringLiteral("Starterliste"));
    starterListButton->setIcon(listIcon());
    starterListButton->setIconSize(QSize(28, 28));
    starterListLabel =
        label(startGroup, {54, 16}, QStringLiteral("Starterliste"), interfaceFont(15));
    starterListLabel->setObjectName(QStringLiteral("Label11"));
    // Takes the place of the "Starterliste" label, together with the box beside it. The box spans
    // x from 136 to 209 and so ends before the start button at 224.
    starterLabel = label(startGroup, {54, 16}, QStringLiteral("Start-Nr.:"), interfaceFont(15));
    starterLabel->setObjectName(QStringLiteral("StarterLabel"));
    starterLabel->hide();
    starterBox = make<QComboBox>(startGroup, {136, 10, 73, 26});
    starterBox->setObjectName(QStringLiteral("StarterBox"));
    starterBox->setAccessibleName(QStringLiteral("Start-Nr."));
    starterBox->setFont(interfaceFont(15));
    starterBox->setToolTip(QStringLiteral("Das Fahrzeug, das als nächstes startet"));
    starterBox->hide();
    // The model is a child of the box and is deleted with it. A string list model takes a whole
    // new list of numbers at once.
    starterBox->setModel(new QStringListModel(starterBox));
    startButton = captionButton(startGroup, {224, 4, 100, 30}, QStringLiteral("Start [F5]"),
                                QStringLiteral("START"), QStringLiteral("#1a8a3a"));
    startButton->setObjectName(QStringLiteral("StartBitBtn"));
    falseStartButton = captionButton(startGroup, {224, 4, 100, 30}, QString(),
                                     QStringLiteral("FEHLSTART"), QStringLiteral("#c0392b"));
    falseStartButton->setObjectName(QStringLiteral("ResetBitBtn"));
    // The picture shows the present state and the name tells what a click does: the button with
    // the free picture is called "sperren", the one with the locked picture "freigeben". Both send
    // the same toggle command.
    startBarrierFree =
        toolButton(startGroup, {335, 4, 30, 30}, QStringLiteral("Startschranke sperren"),
                   QStringLiteral("Start-LS frei/gesperrt [F11]"), freeIcon());
    startBarrierFree->setObjectName(QStringLiteral("LS1_1"));
    startBarrierLocked =
        toolButton(startGroup, {335, 4, 30, 30}, QStringLiteral("Startschranke freigeben"),
                   QStringLiteral("Start-LS frei/gesperrt [F11]"), lockedIcon());
    startBarrierLocked->setObjectName(QStringLiteral("LS1_2"));

    finishGroup = group(runPanel, {16, 70, 377, 43});
    finishGroup->setObjectName(QStringLiteral("Panel6"));
    // No field keeps this label, as nothing changes it later; it can still be found by its object
    // name.
    label(finishGroup, {39, 12}, QStringLiteral("Ziel Start-Nr.:"), interfaceFont(15))
        ->setObjectName(QStringLiteral("Label3"));
    startNumberBox = make<QComboBox>(finishGroup, {136, 4, 73, 26});
    startNumberBox->setObjectName(QStringLiteral("ComboBox2"));
    startNumberBox->setAccessibleName(QStringLiteral("Ziel Start-Nr."));
    startNumberBox->setFont(interfaceFont(15));
    startNumberBox->setEditable(false);
    // The race's own list of numbers, shared, not an item per number.
    startNumberBox->setModel(new QStringListModel(startNumberBox));
    finishButton = captionButton(finishGroup, {224, 4, 100, 30}, QStringLiteral("Finish [F7]"),
                                 QStringLiteral("FINISH"), QStringLiteral("#1f4e9a"));
    finishButton->setObjectName(QStringLiteral("ZielBitBtn"));
    finishBarrierFree =
        toolButton(finishGroup, {335, 4, 30, 30}, QStringLiteral("Zielschranke sperren"),
                   QStringLiteral("Finish - LS frei/gesperrt [F12]"), freeIcon());
    finishBarrierFree->setObjectName(QStringLiteral("LS2_1"));
    finishBarrierLocked =
        toolButton(finishGroup, {335, 4, 30, 30}, QStringLiteral("Zielschranke freigeben"),
                   QStringLiteral("Finish - LS frei/gesperrt [F12]"), lockedIcon());
    finishBarrierLocked->setObjectName(QStringLiteral("LS2_2"));

    // Fills the lower part of the same panel, so it can only run once runPanel exists.
    buildRunChoice();
}

// "Berechnen", the run the finish books to, and the stop button.
void MainForm::buildRunChoice() {
    // Made empty; activate() writes the text and fits the label's size to it.
    computeLabel = label(runPanel, {117, 128}, QString(), interfaceFont(15));
    computeLabel->setObjectName(QStringLiteral("Label9"));
    computeButton = captionButton(runPanel, {242, 120, 100, 30}, QStringLiteral("Berechnen"),
                                  QStringLiteral("Σ"), QStringLiteral("#6c4a9e"));
    computeButton->setObjectName(QStringLiteral("BitBtn2"));
    computeButton->setAccessibleName(QStringLiteral("Berechnen")); // not "Sigma"
    // Radio buttons with the same parent exclude one another by themselves, so these need no
    // button group. Another radio button placed directly in runPanel would join the choice.
    preRunRadio = make<QRadioButton>(runPanel, {117, 176, 85, 20});
    preRunRadio->setObjectName(QStringLiteral("RadioButton1"));
    run1Radio = make<QRadioButton>(runPanel, {206, 176, 75, 20});
    run1Radio->setObjectName(QStringLiteral("RadioButton2"));
    run2Radio = make<QRadioButton>(runPanel, {287, 176, 75, 20});
    run2Radio->setObjectName(QStringLiteral("RadioButton3"));
    preRunRadio->setText(QStringLiteral("Vorlauf"));
    run1Radio->setText(QStringLiteral("Lauf1"));
    run2Radio->setText(QStringLiteral("Lauf2"));
    for (QRadioButton* r : {preRunRadio, run1Radio, run2Radio}) {
        r->setFont(interfaceFont(15));
        // With the focus on one of them, the arrow keys would move the choice, and finishes would
        // be booked to another run.
        r->setFocusPolicy(Qt::NoFocus);
    }
    // MainWindow connects the toggled signals only after build(), so this first choice sends
    // nothing to the timing desk.
    preRunRadio->setChecked(true);
    // MainWindow hides this button and the clock label straight after build().
    stopButton = captionButton(runPanel, {58, 199, 100, 30}, QStringLiteral("Anhalten [F9]"),
                               QStringLiteral("ANHALTEN"), QStringLiteral("#d35400"));
    stopButton->setObjectName(QStringLiteral("StoppBitBtn"));
    clockLabel = label(runPanel, {2, 207}, QStringLiteral("Die Uhr:"), runPanel->font());
    clockLabel->setObjectName(QStringLiteral("Label10"));
}

void MainForm::buildProtocolPanel(QWidget* window) {
    protocolPanel = panel(window, {0, 264, 409, 48});
    protocolPanel->setObjectName(QStringLiteral("Panel2"));
    label(protocolPanel, {48, 14}, QStringLiteral("Protokoll:"), interfaceFont(15))
        ->setObjectName(QStringLiteral("Label8"));
    // The hint is empty here and is written by activate().
    openButton = toolButton(protocolPanel, {112, 3, 41, 41}, QStringLiteral("Öffnen"), QString(),
                            openIcon());
    openButton->setObjectName(QStringLiteral("OpenSB"));
    saveButton = toolButton(protocolPanel, {152, 3, 41, 41}, QStringLiteral("Speichern"),
                            QStringLiteral("Speichern [Strg+s]"), saveIcon());
    saveButton->setObjectName(QStringLiteral("SaveSB"));
    wordButton = toolButton(protocolPanel, {193, 3, 41, 41}, QStringLiteral("In Word"),
                            QStringLiteral("In Word [Strg+w]"),
                            tileIcon(QStringLiteral("W"), QColor(43, 87, 154)));
    wordButton->setObjectName(QStringLiteral("MSWordSB"));
    excelButton = toolButton(protocolPanel, {233, 3, 41, 41}, QStringLiteral("In Excel"),
                             QStringLiteral("In Excel [Strg+x]"),
                             tileIcon(QStringLiteral("X"), QColor(33, 115, 70)));
    excelButton->setObjectName(QStringLiteral("MSExcelSB"));
    webButton =
        toolButton(protocolPanel, {273, 3, 41, 41}, QStringLiteral("Als Webseite speichern"),
                   QStringLiteral("Als Webseite speichern [Strg+e]"),
                   tileIcon(QStringLiteral("www"), QColor(220, 110, 30)));
    webButton->setObjectName(QStringLiteral("WebSB"));
    clearButton = toolButton(protocolPanel, {312, 3, 41, 41}, QStringLiteral("Protokoll löschen"),
                             QStringLiteral("Reset [F10]"),
                             tileIcon(QStringLiteral("0"), QColor(190, 40, 40)));
    clearButton->setObjectName(QStringLiteral("ZeroBitBtn"));
}

void MainForm::buildDisplay(QWidget* window) {
    displayPanel = make<QFrame>(window, {411, 41, 380, 270});
    displayPanel->setObjectName(QStringLiteral("Panel3"));
    // A QFrame does not fill its background unless told to; without this the colour from
    // setDisplayBackground() would not show.
    displayPanel->setAutoFillBackground(true);
    // The frame round the two displays.
    auto* frame = make<QFrame>(displayPanel, {18, 32, 345, 210});
    frame->setObjectName(QStringLiteral("Image1"));
    // The selector is the object name set just above: renaming the frame without changing the
    // style would lose the border. The frame is made before the displays so that they lie over it.
    frame->setStyleSheet(
        QStringLiteral("#Image1 { border: 2px solid #5a5a5a; border-radius: 8px; }"));
    runningDisplay = make<ClockDisplay>(displayPanel, {30, 44, 321, 72});
    runningDisplay->setObjectName(QStringLiteral("Label1"));
    lastTimeDisplay = make<ClockDisplay>(displayPanel, {30, 157, 321, 72});
    lastTimeDisplay->setObjectName(QStringLiteral("Label2"));
    for (ClockDisplay* l : {runningDisplay, lastTimeDisplay}) {
        l->setAutoFillBackground(true);
        // A font for the time until setDisplayFont() puts in the display family; the idle time is
        // shown from the start.
        l->setFont(interfaceFont(77));
        l->setText(kIdleTime);
    }
    // Fits between the displays: the upper one ends at 44 + 72 = 116, this label covers 120 to
    // 153, and the lower one begins at 157. The words stand under their digits only through the
    // spaces in the text, so another font or size calls for other spacing.
    auto* units = make<QLabel>(displayPanel, {30, 120, 321, 33});
    units->setObjectName(QStringLiteral("Image4"));
    units->setAlignment(Qt::AlignCenter);
    units->setStyleSheet(QStringLiteral("color: #9a9a9a;"));
    units->setFont(interfaceFont(13));
    units->setText(QStringLiteral("min.                      sec.                      1/100"));
}

void MainForm::buildGrid(QWidget* window, QAbstractItemModel* protocol) {
    grid = new StringGrid(protocol, window);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setAccessibleName(QStringLiteral("Protokoll"));
    // The height left over in the 566-pixel design; arrangeRows() replaces it with the real one.
    grid->setGeometry(0, kGridTop, 792, 566 - kGridTop - kStateRowHeight - kStatusBarHeight);
    grid->setFont(interfaceFont(11));
    grid->horizontalHeader()->setFont(interfaceFont(11));
    grid->setFocusPolicy(Qt::ClickFocus); // no tab stop
    gridMenu = new QMenu(window);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // What follows the tab is only drawn in the menu's shortcut column. No shortcut is registered
    // with the action: the keys reach their commands through MainWindow's event filter.
    undoAction = gridMenu->addAction(QStringLiteral("Rückgängig\tStrg+Z"));
    undoAction->setObjectName(QStringLiteral("UndoItem"));
    redoAction = gridMenu->addAction(QStringLiteral("Wiederholen\tStrg+Y"));
    redoAction->setObjectName(QStringLiteral("RedoItem"));
    gridMenu->addSeparator();
    // This entry and the next two act on the grid's current row or cell, so MainWindow wires them
    // one by one instead of through commandActions().
    replaceAction = gridMenu->addAction(QStringLiteral("Ersetzen"));
    replaceAction->setObjectName(QStringLiteral("N21"));
    // The text comes from activate().
    deleteRowAction = gridMenu->addAction(QString());
    deleteRowAction->setObjectName(QStringLiteral("N11"));
    moveTimeAction = gridMenu->addAction(QStringLiteral("Zeit in anderen Lauf verschieben…"));
    moveTimeAction->setObjectName(QStringLiteral("MoveTimeItem"));
    renumberAction = gridMenu->addAction(QStringLiteral("Fahrzeug auf der Strecke umnummerieren…"));
    renumberAction->setObjectName(QStringLiteral("RenumberItem"));
    gridMenu->addSeparator();
    journalAction = gridMenu->addAction(QStringLiteral("Rennjournal öffnen…"));
    journalAction->setObjectName(QStringLiteral("JournalItem"));
    resultListAction = gridMenu->addAction(QStringLiteral("Ergebnisliste\tStrg+L"));
    resultListAction->setObjectName(QStringLiteral("ResultListItem"));
    certificatesAction = gridMenu->addAction(QStringLiteral("Urkunden\tStrg+U"));
    certificatesAction->setObjectName(QStringLiteral("CertificatesItem"));
    scoreboardAction = gridMenu->addAction(QStringLiteral("Anzeigetafel\tF8"));
    scoreboardAction->setObjectName(QStringLiteral("ScoreboardItem"));
    // Needed for the grid to emit customContextMenuRequested, the signal on which MainWindow opens
    // gridMenu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The form's pointers have no value until this has run, so no other method may be called before
// it. The widgets become children of `window`, which deletes them; the grid is the exception, as
// MainWindow's destructor deletes it earlier.
void MainForm::build(QWidget* window, QAbstractItemModel* protocol, const Race& race) {
    coursePanel = new CoursePanel(race, window);
    // Hidden explicitly, or it would appear together with the window; arrangeRows() also reads
    // this state to decide whether the panel takes room.
    coursePanel->hide();
    buildToolBar(window);
    buildRunPanel(window);
    buildProtocolPanel(window);
    buildDisplay(window);
    buildGrid(window, protocol);
    buildStatusBar(window);
    // Created but not started here. The 10 ms match the last digits shown, hundredths of a second;
    // MainWindow::tick() then restarts the timer with the exact wait until the next change.
    displayTimer = new QTimer(window);
    displayTimer->setObjectName(QStringLiteral("Timer1"));
    displayTimer->setInterval(10);
    // Qt's default coarse timer may be off by about 5 percent and so drift against the hundredths.
    displayTimer->setTimerType(Qt::PreciseTimer);
}

void MainForm::buildStatusBar(QWidget* window) {
    statusBar = new NoteBar(QStringLiteral("Talfix – Zeitmessung für Einzelstarts   ·   %1")
                                .arg(QString::fromLatin1(kMakerWebAddress)),
                            window);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    // The states have a row of their own, so that they leave the note its width.
    stateRow = new StateRow(window);
    stateRow->setObjectName(QStringLiteral("StateRow"));
    journalState = new StateLabel(stateRow);
    journalState->setObjectName(QStringLiteral("journalState"));
    // Hidden until there is something to tell. The live address and the publishing state start
    // hidden too, and MainWindow shows them only with a text that is not empty.
    journalState->hide();
    barrierPort = new StateLabel(stateRow);
    barrierPort->setObjectName(QStringLiteral("barrierPort"));
    liveAddress = new StateLabel(stateRow);
    liveAddress->setObjectName(QStringLiteral("liveAddress"));
    // Lets the operator mark the address with the mouse and copy it.
    liveAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    liveAddress->hide();
    publishStatus = new StateLabel(stateRow);
    publishStatus->setObjectName(QStringLiteral("publishStatus"));
    publishStatus->hide();
    workProgress = new QProgressBar(stateRow);
    workProgress->setObjectName(QStringLiteral("workProgress"));
    workProgress->setFixedWidth(190);
    workProgress->setMaximumHeight(16);
    workProgress->hide();
    // The casts give the labels and the progress bar one common type, which the braced list needs.
    // The row receives them in this order.
    for (QWidget* state : {static_cast<QWidget*>(journalState), static_cast<QWidget*>(barrierPort),
                           static_cast<QWidget*>(liveAddress), static_cast<QWidget*>(publishStatus),
                           static_cast<QWidget*>(workProgress)})
        stateRow->add(state);
}

// MainWindow calls this once, after the window has first been shown.
void MainForm::activate() {
    deleteRowAction->setText(QStringLiteral("Satz löschen"));
    for (QFrame* p : {startGroup, finishGroup})
        setRole(p, QPalette::Window, QColor(241, 241, 241));
    openButton->setToolTip(QStringLiteral("Öffnen [Strg+o]"));
    computeLabel->setText(QStringLiteral("Punkte und Plätze"));
    // A label outside a layout does not grow with its text; without this the words would be cut
    // off at the size of the empty label.
    computeLabel->adjustSize();
}

void MainForm::setRunningColour(const QColor& colour) {
    setRole(runningDisplay, QPalette::WindowText, colour);
}

void MainForm::setLastTimeColour(const QColor& colour) {
    setRole(lastTimeDisplay, QPalette::WindowText, colour);
}

void MainForm::setDisplayBackground(const QColor& colour) {
    // The displays fill their own backgrounds, so they get the colour along with the panel;
    // otherwise they could stand out as boxes in another shade.
    for (QWidget* w : {static_cast<QWidget*>(displayPanel), static_cast<QWidget*>(runningDisplay),
                       static_cast<QWidget*>(lastTimeDisplay)})
        setRole(w, QPalette::Window, colour);
}

// MainWindow calls this while it is being constructed. The scoreboard, made later, takes its font
// family from the running display, so this has to come first.
void MainForm::setDisplayFont(const QString& family) {
    for (ClockDisplay* l : {runningDisplay, lastTimeDisplay}) {
        QFont f(family);
        f.setBold(true);
        // Pixels, not points: the displays have a fixed height of 72 pixels, and a point size
        // would change with the screen's resolution.
        f.setPixelSize(77);
        l->setFont(f);
    }
}

// The panels follow the window's width, the grid takes the rest of the height,
// its columns share its width.
void MainForm::arrange(int w, int h) {
    toolBar->setGeometry(0, 0, w, toolBar->height());
    // Only the width changes; what is inside keeps its place at the left. The display panel keeps
    // its size and moves with the right edge.
    runPanel->resize(w - kDisplayPanelWidth, runPanel->height());
    protocolPanel->resize(w - kDisplayPanelWidth, protocolPanel->height());
    displayPanel->move(w - kDisplayPanelWidth, displayPanel->y());
    arrangeRows(w, h);
    // The widths are worked out from the window's width. They are set only here, so a longer note,
    // which calls arrangeRows() alone, leaves the columns untouched.
    const std::vector<int> widths = columnWidths(w, grid->model()->columnCount());
    for (int c = 0; c < int(widths.size()); ++c)
        grid->setColWidth(c, widths[size_t(c)]);
}

// From the bottom up: the note on as many lines as it takes, the states, the
// course panel when it is shown, and the grid in what is left.
void MainForm::arrangeRows(int w, int h) {
    // The narrower the window, the more lines the note may need. With h = 566 and a note 40 pixels
    // high, the note starts at 526 and the states end there.
    const int note = statusBar->heightForWidth(w);
    statusBar->setGeometry(0, h - note, w, note);
    // The top of the state row, which is also the lower edge of the grid.
    const int states = h - note - kStateRowHeight;
    stateRow->setGeometry(0, states, w, kStateRowHeight);
    // isHidden() asks about the panel itself. isVisible() would also be false while the window is
    // not yet on the screen, and the panel would then get no room.
    const int course = coursePanel->isHidden() ? 0 : CoursePanel::kHeight;
    // Placed even while hidden, so that it is in the right spot when shown. The grid then starts
    // below it instead of at kGridTop.
    coursePanel->setGeometry(0, kGridTop, w, CoursePanel::kHeight);
    // In a very low window the rest could be negative, and the grid then gets height 0. Normally
    // the minimum size prevents this, and MainWindow raises it by the course panel's height while
    // that is shown.
    grid->setGeometry(0, kGridTop + course, w, std::max(states - kGridTop - course, 0));
}

// Both pictures of a barrier carry the same toggle, so it does not matter which one is showing.
// Start, Finish and Stop are left out because MainWindow binds them to the press; listed here as
// well, they would act a second time on the click. Valid only after build(), as it copies the
// pointers.
QList<std::pair<QAbstractButton*, KeyCommand>> MainForm::commandButtons() const {
    return {{startBarrierFree, KeyCommand::ToggleStartLock},
            {startBarrierLocked, KeyCommand::ToggleStartLock},
            {finishBarrierFree, KeyCommand::ToggleFinishLock},
            {finishBarrierLocked, KeyCommand::ToggleFinishLock},
            {helpButton, KeyCommand::Help},
            {settingsButton, KeyCommand::Settings},
            {infoButton, KeyCommand::Info},
            {openButton, KeyCommand::Open},
            {saveButton, KeyCommand::Save},
            {wordButton, KeyCommand::Word},
            {excelButton, KeyCommand::Excel},
            {webButton, KeyCommand::Web},
            {clearButton, KeyCommand::ClearProtocol}};
}

// Only entries that need nothing but their command are listed. Replacing, deleting a row, moving a
// time and renumbering depend on the current cell or a chosen car and have handlers of their own
// in MainWindow.
QList<std::pair<QAction*, KeyCommand>> MainForm::commandActions() const {
    return {{undoAction, KeyCommand::Undo},
            {redoAction, KeyCommand::Redo},
            {journalAction, KeyCommand::OpenJournal},
            {resultListAction, KeyCommand::ResultList},
            {certificatesAction, KeyCommand::Certificates},
            {scoreboardAction, KeyCommand::Scoreboard}};
}
