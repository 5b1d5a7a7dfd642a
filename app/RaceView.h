#pragma once

#include <QObject>

class Race;
struct MainForm;

// Shows the race on the main window's widgets: which controls are on, the
// barrier locks, the run chosen, the start numbers and the car picked, the
// title and the last time. Nothing here is read back: the race is the state.
class RaceView : public QObject {
    Q_OBJECT
public:
    RaceView(const Race& race, const MainForm& form, QObject* parent = nullptr);

    void showRunState();
    // The grid's menu for its current cell: a time there can be moved to another run.
    void showCellCommands(int row, int column);

signals:
    // The course panel came or went: the grid makes room for it or takes it back.
    void layoutChanged();

private:
    void showStartNumbers();
    void showSeveralCars();
    void showTitle();
    void showHistory();

    const Race& m_race;
    const MainForm& m_form;
};
