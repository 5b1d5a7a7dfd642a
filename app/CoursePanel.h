#pragma once

#include "protocol/RunState.h"

#include <QFrame>

class QPushButton;
class QTreeWidget;
class Race;

// With several cars on the course: the cars, oldest first, with start
// number, name, run and running time; the one the next finish goes to is
// marked. Its buttons act on the car chosen in the list, or on that one.
class CoursePanel : public QFrame {
    Q_OBJECT
public:
    CoursePanel(const Race& race, QWidget* parent);
    static constexpr int kHeight = 104;

    // The cars as the race has them now.
    void showCourse();
    // Their running times at `now`, for the eye only.
    void showRunningTimes(Stamp now);
    // The car chosen in the list; the one the next finish goes to when none is.
    const CarOnCourse* chosenCar() const;

    QPushButton* notFinishedButton;
    QPushButton* cancelButton;
    QPushButton* falseStartButton;
    QPushButton* moveFinishButton;
    QPushButton* renumberButton;

private:
    const Race& m_race;
    QTreeWidget* list();

    QTreeWidget* m_list = nullptr;
    std::optional<CarOnCourse> m_chosen; // by the operator, in the list
};
