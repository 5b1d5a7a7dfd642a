#pragma once

#include <QWidget>

class Clock;
class QLabel;
class QTimer;
class Race;

// The board for spectators, on a second screen or a projector: the running
// clock, the last finisher (the race's run state keeps it) with time and
// place in the class, and the first five of that class. It follows the race and never takes the
// keyboard from the timing table.
class Scoreboard : public QWidget {
    Q_OBJECT
public:
    Scoreboard(const Race& race, const Clock& clock, const QString& displayFont,
               QWidget* parent = nullptr);

    // F8: shown full screen on a screen other than `beside`'s when there is
    // one, else as a window of its own beside it; hidden when shown.
    void toggle(const QWidget& beside);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect placeBeside(const QWidget& timing, const QRect& area) const;
    void refresh();
    void tick();

    const Race& m_race;
    const Clock& m_clock;
    QLabel* m_title;
    QLabel* m_clockText;
    QLabel* m_course;
    QLabel* m_finisherLine;
    QLabel* m_resultLine;
    QLabel* m_topHeading;
    QLabel* m_top;
    QTimer* m_timer;
    bool m_shownAsWindow = false;
};
