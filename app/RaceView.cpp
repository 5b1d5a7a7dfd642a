#include "RaceView.h"

#include "CoursePanel.h"
#include "MainForm.h"
#include "MoveTimeDialog.h"
#include "protocol/Race.h"
#include "timing/ClockDisplay.h"
#include "timing/TimeText.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>

// Nothing is shown yet: the first display comes with a signal or a direct call of showRunState().
// Race and form are held by reference and must outlive the view.
RaceView::RaceView(const Race& race, const MainForm& form, QObject* parent)
    : QObject(parent)
    , m_race(race)
    , m_form(form) {
    connect(&race, &Race::titleChanged, this, &RaceView::showTitle);
    connect(&race, &Race::applied, this, &RaceView::showRunState);
}

void RaceView::showRunState() {
    const RunState& run = m_race.run();
    const Controls& c = run.controls;
    const MainForm& f = m_form;
    const std::pair<QWidget*, bool> enabled[] = {
        {f.startButton, c.start},    {f.finishButton, c.finish},     {f.stopButton, c.stop},
        {f.clearButton, c.clear},    {f.settingsButton, c.settings}, {f.saveButton, c.save},
        {f.wordButton, c.word},      {f.excelButton, c.excel},       {f.webButton, c.web},
        {f.computeButton, c.compute}};
    for (const auto& [widget, on] : enabled)
        widget->setEnabled(on);
    // With several cars START stays: the false start has its button by the course.
    f.falseStartButton->setVisible(c.falseStart && !run.severalCars);
    f.falseStartButton->raise();
    f.startBarrierFree->setVisible(!run.startLocked);
    f.startBarrierLocked->setVisible(run.startLocked);
    f.finishBarrierFree->setVisible(!run.finishLocked);
    f.finishBarrierLocked->setVisible(run.finishLocked);
    {
        const QSignalBlocker blockRuns[] = {QSignalBlocker(f.preRunRadio),
                                            QSignalBlocker(f.run1Radio),
                                            QSignalBlocker(f.run2Radio)};
        (run.run == Run::PreRun ? f.preRunRadio
         : run.run == Run::Run1 ? f.run1Radio
                                : f.run2Radio)
            ->setChecked(true);
    }
    showSeveralCars();
    {
        const QSignalBlocker blockNumbers(f.startNumberBox);
        f.startNumberBox->setCurrentIndex(run.pickedStartNumber.isEmpty()
                                              ? -1
                                              : f.startNumberBox->findText(run.pickedStartNumber));
    }
    // Between runs nothing wakes the program for the clock.
    if (run.carOnCourse() && !f.displayTimer->isActive())
        f.displayTimer->start();
    if (!run.carOnCourse()) {
        f.displayTimer->stop();
        f.runningDisplay->setText(kIdleTime);
    }
    f.lastTimeDisplay->setText(run.lastTime.text());
    f.renumberAction->setEnabled(run.carOnCourse());
    showHistory();
}

void RaceView::showCellCommands(int row, int column) {
    m_form.moveTimeAction->setEnabled(holdsRunTime(m_race, row, column));
}

// The grid's menu names the change that Ctrl+Z and Ctrl+Y would take back or do again.
void RaceView::showHistory() {
    const std::tuple<QAction*, const UndoStep*, QString, QString> entries[] = {
        {m_form.undoAction, m_race.nextUndo(), QStringLiteral("Rückgängig"),
         QStringLiteral("Strg+Z")},
        {m_form.redoAction, m_race.nextRedo(), QStringLiteral("Wiederholen"),
         QStringLiteral("Strg+Y")}};
    for (const auto& [action, step, verb, key] : entries) {
        action->setEnabled(step != nullptr);
        // A step named X gives "Rückgängig: X", and the tab puts the key into the menu's shortcut
        // column. All texts go into one arg() call, so a %1 inside a name is not filled in.
        // Without a step the name is dropped and the entry is off.
        action->setText(step ? QStringLiteral("%1: %2\t%3").arg(verb, step->name, key)
                             : QStringLiteral("%1\t%2").arg(verb, key));
    }
}

namespace {

// A list that stays as it is while its entries do: an open list is not closed under the hand.
// The box shows the race's list itself (a QStringListModel): a list of the
// race's that has not changed is the same list, and compares at once.
void setItems(QComboBox* box, const QStringList& items) {
    auto* model = static_cast<QStringListModel*>(box->model());
    if (model->stringList() == items)
        return;
    const QSignalBlocker block(box);
    model->setStringList(items);
    box->setCurrentIndex(-1);
}

} // namespace

// The finish goes to a participant, or with several cars to one on the course.
void RaceView::showStartNumbers() {
    const RunState& run = m_race.run();
    QStringList numbers = m_race.startNumbers();
    // A car without a start number cannot be picked here: a course of 7, none and 12 offers 7 and
    // 12.
    if (run.severalCars) {
        numbers.clear();
        for (const CarOnCourse& car : run.course)
            if (!car.startNumber.isEmpty())
                numbers << car.startNumber;
    }
    setItems(m_form.startNumberBox, numbers);
}

void RaceView::showSeveralCars() {
    const RunState& run = m_race.run();
    const MainForm& f = m_form;
    const bool several = run.severalCars;
    f.starterListLabel->setVisible(!several);
    f.starterLabel->setVisible(several);
    f.starterBox->setVisible(several);
    // True when the panel is in the wrong state, such as hidden (true) with several cars (true).
    // Only then is it switched and the signal sent, so the layout is not redone after each event.
    // isHidden() is the panel's own flag; isVisible() would also be false while the window is not
    // shown.
    if (f.coursePanel->isHidden() == several) {
        f.coursePanel->setVisible(several);
        emit layoutChanged();
    }
    showStartNumbers();
    // The start numbers above are needed in both modes, the rest only with several cars.
    if (!several)
        return;
    setItems(f.starterBox, m_race.startNumbers());
    const QSignalBlocker block(f.starterBox);
    f.starterBox->setCurrentIndex(f.starterBox->findText(run.nextStarter));
    f.coursePanel->showCourse();
}

void RaceView::showTitle() {
    if (m_form.titleEdit->text() == m_race.title())
        return; // typed there: the cursor stays where it is
    // Unblocked, setText() would emit textChanged, and the race's own title would come back as if
    // typed.
    const QSignalBlocker block(m_form.titleEdit);
    m_form.titleEdit->setText(m_race.title());
}
