#include "Scoreboard.h"

#include "platform/Clock.h"
#include "platform/WindowPlacement.h"
#include "protocol/Race.h"
#include "protocol/RaceTitle.h"
#include "protocol/Standings.h"
#include "timing/RunCommands.h"
#include "timing/TimeText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Entries taken from the head of the class; those without a place are then left out, so fewer
// lines may appear.
constexpr int kTopCount = 5;

// A centred label owned by `parent`. Without a `family` it keeps the default family and is bold; a
// given family is used as it is, not bold. Plain text keeps a name containing markup characters
// from being read as rich text.
QLabel* label(QWidget* parent, const QString& name, int points, const QString& colour,
              const QString& family = QString()) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = family.isEmpty() ? l->font() : QFont(family);
    f.setPointSize(points);
    f.setBold(family.isEmpty());
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

Scoreboard::Scoreboard(const Race& race, const Clock& clock, const QString& displayFont,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus)
    , m_race(race)
    , m_clock(clock)
    , m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("Scoreboard"));
    setWindowTitle(QStringLiteral("Anzeigetafel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background: black;"));
    resize(960, 540);
    m_title = label(this, QStringLiteral("ScoreTitle"), 26, QStringLiteral("white"));
    m_clockText = label(this, QStringLiteral("ScoreClock"), 96, QStringLiteral("red"), displayFont);
    m_finisherLine = label(this, QStringLiteral("ScoreFinisher"), 30, QStringLiteral("white"));
    m_resultLine = label(this, QStringLiteral("ScoreResult"), 30, QStringLiteral("yellow"));
    m_course = label(this, QStringLiteral("ScoreCourse"), 22, QStringLiteral("#7fd4ff"));
    m_topHeading = label(this, QStringLiteral("ScoreTopHeading"), 22, QStringLiteral("white"));
    m_top = label(this, QStringLiteral("ScoreTop"), 22, QStringLiteral("white"));
    m_top->setFont(QFont(QStringLiteral("Liberation Mono"), 22, QFont::Bold));
    m_title->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    // The texts follow the board's size (resizeEvent), not the other way round:
    // a small board beside the timing window is as good as a projector's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    for (QLabel* l :
         {m_title, m_clockText, m_course, m_finisherLine, m_resultLine, m_topHeading, m_top})
        layout->addWidget(l);
    layout->setStretch(1, 1);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &Scoreboard::tick);
    connect(&m_race, &Race::applied, this, &Scoreboard::refresh);
    refresh();
}

void Scoreboard::toggle(const QWidget& beside) {
    if (isVisible()) {
        hide();
        m_timer->stop();
        return;
    }
    QScreen* own = beside.screen();
    QScreen* other = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s != own && !other)
            other = s;
    if (other) {
        setScreen(other);
        setGeometry(other->geometry());
        showFullScreen();
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        // Where the operator put it last, while that is still on the screen.
        const QRect area = own->availableGeometry();
        if (!m_shownAsWindow || !area.contains(frameGeometry())) {
            setScreen(own);
            setGeometry(placeBeside(beside, area));
        }
        m_shownAsWindow = true;
        show();
    }
    refresh();
}

// One screen: the board is a window of its own beside the timing window, so
// that it covers neither the clock nor the protocol; where the screen has no
// room beside it, a small one in the corner that covers least of it. The
// desktop puts the same frame round both windows.
QRect Scoreboard::placeBeside(const QWidget& timing, const QRect& area) const {
    const QSize wanted(960, 540), least(320, 180);
    const QMargins frame = frameOf(timing);
    const QRect clear = timing.frameGeometry();
    if (const auto place = besideFrame(area, clear, wanted, least, frame))
        return *place;
    return leastCoveringCorner(area, clear, least, frame);
}

// Every text grows and shrinks with the board: a projector's full screen or a small window.
void Scoreboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The point sizes below are meant for 1024 x 768, and the tighter direction decides. At 960 x
    // 540 the scale is min(0.94, 0.70) = 0.70, so the clock's 96 points become 67.5. They repeat
    // the constructor's sizes, which this replaces.
    const double scale = std::min(width() / 1024.0, height() / 768.0);
    const std::pair<QLabel*, int> sizes[] = {
        {m_title, 26},      {m_clockText, 96},  {m_course, 22}, {m_finisherLine, 30},
        {m_resultLine, 30}, {m_topHeading, 22}, {m_top, 22}};
    for (const auto& [label, points] : sizes) {
        QFont f = label->font();
        f.setPointSizeF(std::max(6.0, points * scale));
        label->setFont(f);
    }
}

void Scoreboard::tick() {
    // Without a running time the last time taken stays on the board.
    const auto shown = runningTime(m_race.run(), m_clock.now());
    m_clockText->setText(shown ? *shown : m_race.run().lastTime.text());
}

void Scoreboard::refresh() {
    // The clock runs here only while the board is seen and a car is on the course.
    if (isVisible() && m_race.run().carOnCourse())
        m_timer->start();
    else
        m_timer->stop();
    tick();
    m_title->setText(raceName(m_race.title())); // the default title names no race
    // With several cars on the course: who is out there; the clock runs for the first of them.
    QStringList out;
    for (const CarOnCourse& car : m_race.run().course)
        out << carNumberText(car.startNumber);
    m_course->setText(out.isEmpty() ? QString()
                                    : QStringLiteral("Auf der Strecke: ") +
                                          out.join(QStringLiteral("  ·  ")));
    m_course->setVisible(!out.isEmpty());
    if (!isVisible())
        return;
    const Standings results = standingsOf(m_race.rows(), m_race.title(), m_race.run().carOnCourse(),
                                          QString(), m_race.ties());
    const std::optional<Finisher>& last = m_race.run().lastFinisher;
    const QString number = last ? last->startNumber.trimmed() : QString();
    const QString finisherTime = last ? last->time.text() : QString();
    const Standing* finisher = nullptr;
    const ClassStandings* finisherClass = nullptr;
    for (const ClassStandings& c : results.classes)
        for (const Standing& e : c.entries)
            if (!number.isEmpty() && e.startNumber == number) {
                finisher = &e;
                finisherClass = &c;
            }
    if (!finisher) {
        m_finisherLine->setText(last ? QStringLiteral("Zeit ohne Startnummer") : QString());
        m_resultLine->setText(last ? QStringLiteral("Zeit %1").arg(finisherTime) : QString());
        m_topHeading->clear();
        m_top->clear();
        return;
    }
    m_finisherLine->setText(
        QStringLiteral("%1  %2  –  %3")
            .arg(finisher->startNumber, finisher->name, classHeading(finisher->className)));
    const QString place = finisher->place.isEmpty()
                              ? finisher->total
                              : QStringLiteral("Platz %1 in der Klasse").arg(finisher->place);
    m_resultLine->setText(QStringLiteral("Zeit %1   ·   %2").arg(finisherTime, place));
    m_topHeading->setText(classHeading(finisherClass->name) + QStringLiteral(": die Besten"));
    QStringList top;
    for (const Standing& e : finisherClass->entries.mid(0, kTopCount))
        if (!e.place.isEmpty())
            top << QStringLiteral("%1  %2  %3  %4")
                       .arg(e.place + QLatin1Char('.'), -4)
                       .arg(e.startNumber, 4)
                       .arg(e.name.left(24), -24)
                       .arg(e.total, 9);
    m_top->setText(top.join(QLatin1Char('\n')));
}
