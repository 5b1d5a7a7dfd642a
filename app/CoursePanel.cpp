/*
 * Shows the cars on the course in a list, with buttons for acting on them. showCourse() rebuilds
 * the rows from the race's run; showRunningTimes() fills in the time column alone, matching rows
 * to cars by index. The operator's choice is kept in m_chosen as a copy of the car, not as a row,
 * so it outlives a rebuild, and chosenCar() looks that copy up in the present course. The race is
 * only read here, never changed.
 */
#include "CoursePanel.h"

#include "platform/FormBuilder.h"
#include "protocol/Race.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// In the order of the header labels in list(). showCourse() loops from Number to Time to set the
// fonts, so these two must stay first and last.
enum CourseColumn { Number, Name, RunColumn, Time };

QPushButton* button(QWidget* parent, QRect geometry, const QString& text, const QString& hint) {
    auto* b = make<QPushButton>(parent, geometry);
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus); // the keys stay with the window
    return b;
}

} // namespace

CoursePanel::CoursePanel(const Race& race, QWidget* parent)
    : QFrame(parent)
    , m_race(race) {
    setObjectName(QStringLiteral("CoursePanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // What ends a car's run on the left, what corrects a slip on the right.
    notFinishedButton = button(this, {512, 4, 132, 30}, QStringLiteral("NiZ"),
                               QStringLiteral("Nicht im Ziel: „NiZ“ für das gewählte Fahrzeug"));
    notFinishedButton->setObjectName(QStringLiteral("NotFinishedBtn"));
    cancelButton = button(this, {512, 37, 132, 30}, QStringLiteral("Abbrechen"),
                          QStringLiteral("Lauf des gewählten Fahrzeugs ohne Zeit beenden [F9]"));
    cancelButton->setObjectName(QStringLiteral("CancelRunBtn"));
    falseStartButton = button(this, {512, 70, 132, 30}, QStringLiteral("Fehlstart"),
                              QStringLiteral("Den letzten Start zurücknehmen"));
    falseStartButton->setObjectName(QStringLiteral("FalseStartBtn"));
    moveFinishButton = button(this, {652, 4, 132, 30}, QStringLiteral("Ziel verschieben…"),
                              QStringLiteral("Eine Zielzeit einem anderen Fahrzeug geben"));
    moveFinishButton->setObjectName(QStringLiteral("MoveFinishBtn"));
    renumberButton =
        button(this, {652, 37, 132, 30}, QStringLiteral("Umnummerieren…"),
               QStringLiteral("Dem gewählten Fahrzeug die Startnummer geben, mit der es fährt"));
    renumberButton->setObjectName(QStringLiteral("RenumberBtn"));
}

// Made when the course is first shown: most races never have two cars out
// there, and the list's header would cost every start the measuring of its texts.
QTreeWidget* CoursePanel::list() {
    // Made once and then reused. showRunningTimes() tests m_list directly instead of calling this,
    // so that a mere tick of the clock doesn't create the list.
    if (m_list)
        return m_list;
    m_list = make<QTreeWidget>(this, {4, 4, 500, kHeight - 8});
    m_list->setObjectName(QStringLiteral("CourseList"));
    m_list->setAccessibleName(QStringLiteral("Fahrzeuge auf der Strecke"));
    m_list->setRootIsDecorated(false);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFont(interfaceFont(13));
    m_list->setHeaderLabels({QStringLiteral("Auf der Strecke: Start-Nr."), QStringLiteral("Name"),
                             QStringLiteral("Lauf"), QStringLiteral("Laufzeit")});
    m_list->setColumnWidth(Number, 165);
    m_list->setColumnWidth(Name, 165);
    m_list->setColumnWidth(RunColumn, 65);
    m_list->header()->setStretchLastSection(true);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    m_list->show(); // with the panel
    // The list shows the course as it stands: its rows are the cars in their order.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // With no current item the index is -1, and the choice is dropped.
        const int i = m_list->indexOfTopLevelItem(item);
        const QList<CarOnCourse>& course = m_race.run().course;
        m_chosen = i >= 0 && i < course.size() ? std::optional(course.at(i)) : std::nullopt;
    });
    return m_list;
}

void CoursePanel::showCourse() {
    const RunState& run = m_race.run();
    const CarOnCourse* matched = run.matchedCar();
    QTreeWidget* const shown = list();
    // Without the block, clear() would emit currentItemChanged with no item, and the handler in
    // list() would reset m_chosen before the loop below could find the car again.
    const QSignalBlocker block(shown);
    shown->clear();
    for (const CarOnCourse& car : run.course) {
        auto* item = new QTreeWidgetItem(shown);
        item->setText(Number, carNumberText(car.startNumber));
        item->setText(Name, m_race.nameOf(car.startNumber));
        // The Time column stays empty here until showRunningTimes() fills it.
        item->setText(RunColumn, runName(car.run));
        QFont font = shown->font();
        font.setBold(matched && car == *matched); // the next finish goes to it
        for (int c = Number; c <= Time; ++c)
            item->setFont(c, font);
        if (m_chosen && car == *m_chosen)
            shown->setCurrentItem(item);
    }
    // No row matched m_chosen above, or nothing was chosen; chosenCar() then falls back to the
    // matched car.
    if (!shown->currentItem())
        m_chosen.reset(); // it left the course
    notFinishedButton->setEnabled(!run.course.isEmpty());
    cancelButton->setEnabled(!run.course.isEmpty());
    falseStartButton->setEnabled(!run.course.isEmpty());
    renumberButton->setEnabled(!run.course.isEmpty());
    // Goes by the finished cars, not those on the course, so a finish can still be moved when the
    // course is empty.
    moveFinishButton->setEnabled(!run.finished.isEmpty());
}

void CoursePanel::showRunningTimes(Stamp now) {
    if (!m_list)
        return; // the course never shown yet
    const QList<CarOnCourse>& course = m_race.run().course;
    // Bounded by both counts, because the rows date from the last showCourse() and the race may
    // hold fewer or more cars by now.
    for (int i = 0; i < m_list->topLevelItemCount() && i < course.size(); ++i)
        m_list->topLevelItem(i)->setText(
            Time, RaceTime::booked(elapsedSince(course.at(i).start, now)).text());
}

const CarOnCourse* CoursePanel::chosenCar() const {
    // Returns the race's own element, not the address of m_chosen. The fallback may be null, which
    // showCourse() allows for as well.
    for (const CarOnCourse& car : m_race.run().course)
        if (m_chosen && car == *m_chosen)
            return &car;
    return m_race.run().matchedCar();
}
