#include "EventLines.h"

#include "JournalReplay.h"
#include "platform/AppError.h"

#include <QRegularExpression>

namespace {

const QStringList kSources = {QStringLiteral("Lichtschranke"), QStringLiteral("Taste"),
                              QStringLiteral("Schaltfläche")};
const QStringList kBarriers = {QStringLiteral("Start"), QStringLiteral("Ziel")};
const QString kLocked = QStringLiteral("gesperrt"), kFree = QStringLiteral("frei");
const QString kUnsaved = QStringLiteral("ungespeichert"), kSaved = QStringLiteral("gespeichert");

QString number(int n) {
    return QString::number(n);
}

qint64 wholeNumber(const QStringList& fields, int i) {
    bool ok = false;
    const qint64 n = fields.value(i).toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("Journal: Zahl erwartet statt „%1“").arg(fields.value(i)));
    return n;
}

int number(const QStringList& fields, int i) {
    const qint64 n = wholeNumber(fields, i);
    if (n != int(n))
        throw AppError(QStringLiteral("Journal: Zahl erwartet statt „%1“").arg(fields.value(i)));
    return int(n);
}

Run run(const QString& name) {
    const int column = runColumn(name);
    if (column < 0)
        throw AppError(QStringLiteral("Journal: unbekannter Lauf „%1“").arg(name));
    return Run(column - 3);
}

RunSource source(const QString& name) {
    return RunSource(std::max<qsizetype>(0, kSources.indexOf(name)));
}

// A stamp that may be off by more than a hundredth's rounding says so.
QStringList uncertaintyMark(int ms) {
    if (ms <= kCertainWithinMs)
        return {};
    return {QStringLiteral("unsicher ±%1 ms").arg(ms)};
}

int uncertaintyOf(const QString& mark) {
    static const QRegularExpression pattern(QStringLiteral("^unsicher ±(\\d+) ms$"));
    return pattern.match(mark).captured(1).toInt();
}

struct ToLine {
    using E = std::optional<EventLine>;
    E operator()(const RaceEvents::Start& e) {
        return EventLine{JournalEvent::Start,
                         QStringList{kSources[int(e.source)], e.bootId} +
                             uncertaintyMark(e.uncertaintyMs),
                         e.stampMs};
    }
    E operator()(const RaceEvents::Finish& e) {
        return EventLine{JournalEvent::Finish,
                         QStringList{kSources[int(e.source)], e.startNumber,
                                     runName(runColumnOf(e.run)), e.time.text()} +
                             uncertaintyMark(e.uncertaintyMs),
                         e.stampMs};
    }
    E operator()(const RaceEvents::Stop& e) {
        return EventLine{JournalEvent::Stop, {e.time.text()}, e.stampMs};
    }
    E operator()(const RaceEvents::FalseStart&) {
        return EventLine{JournalEvent::FalseStart, {}, {}};
    }
    E operator()(const RaceEvents::EditCell& e) {
        return EventLine{
            JournalEvent::CellEdited, {number(e.row), number(e.column), e.oldText, e.text}, {}};
    }
    E operator()(const RaceEvents::Replace& e) {
        return EventLine{
            JournalEvent::Replace, {number(e.row), number(e.column), e.startNumber}, {}};
    }
    E operator()(const RaceEvents::DeleteRow& e) {
        return EventLine{JournalEvent::DeleteRow, {number(e.row)}, {}};
    }
    E operator()(const RaceEvents::Compute& e) {
        return EventLine{JournalEvent::Compute, {number(e.participants)}, {}};
    }
    E operator()(const RaceEvents::SetTitle& e) {
        return EventLine{JournalEvent::Title, {e.title}, {}};
    }
    E operator()(const RaceEvents::ChooseRun& e) {
        return EventLine{JournalEvent::RunChosen, {runName(runColumnOf(e.run))}, {}};
    }
    E operator()(const RaceEvents::SetLock& e) {
        return EventLine{
            JournalEvent::Lock, {kBarriers[int(e.barrier)], e.locked ? kLocked : kFree}, {}};
    }
    E operator()(const RaceEvents::PickStartNumber& e) {
        return EventLine{JournalEvent::StartNumberPicked, {e.startNumber}, {}};
    }
    E operator()(const RaceEvents::StarterListClosed&) {
        return EventLine{JournalEvent::StarterListClosed, {}, {}};
    }
    E operator()(const RaceEvents::NewProtocol&) { return std::nullopt; }
};

} // namespace

std::optional<EventLine> eventLine(const RaceEvent& event) {
    return std::visit(ToLine(), event);
}

std::optional<RaceEvent> lineEvent(const JournalLine& line) {
    const QString& e = line.event;
    const QStringList& f = line.fields;
    using namespace RaceEvents;
    if (e == JournalEvent::Start)
        return Start{line.stampMs, source(f.value(0)), f.value(1), uncertaintyOf(f.value(2))};
    if (e == JournalEvent::Finish)
        return Finish{line.stampMs,
                      source(f.value(0)),
                      f.value(1),
                      run(f.value(2)),
                      RaceTime::fromText(f.value(3)),
                      uncertaintyOf(f.value(4))};
    if (e == JournalEvent::Stop)
        return Stop{line.stampMs, RaceTime::fromText(f.value(0))};
    if (e == JournalEvent::FalseStart)
        return FalseStart{};
    if (e == JournalEvent::CellEdited)
        return EditCell{number(f, 0), number(f, 1), f.value(2), f.value(3)};
    if (e == JournalEvent::Replace)
        return Replace{number(f, 0), number(f, 1), f.value(2)};
    if (e == JournalEvent::DeleteRow)
        return DeleteRow{number(f, 0)};
    if (e == JournalEvent::Compute)
        return Compute{number(f, 0)};
    if (e == JournalEvent::Title)
        return SetTitle{f.value(0)};
    if (e == JournalEvent::RunChosen)
        return ChooseRun{run(f.value(0))};
    if (e == JournalEvent::Lock)
        return SetLock{f.value(0) == kBarriers[1] ? Barrier::Finish : Barrier::Start,
                       f.value(1) != kFree};
    if (e == JournalEvent::StartNumberPicked)
        return PickStartNumber{f.value(0)};
    if (e == JournalEvent::StarterListClosed)
        return StarterListClosed{};
    return std::nullopt;
}

QStringList runStateFields(const RunState& run, bool unsaved) {
    return {runName(runColumnOf(run.run)),
            run.startStampMs ? QString::number(*run.startStampMs) : QString(),
            run.startBootId,
            run.startLocked ? kLocked : kFree,
            run.finishLocked ? kLocked : kFree,
            run.pickedStartNumber,
            run.lastTime.text(),
            controlsText(run.controls),
            unsaved ? kUnsaved : kSaved};
}

RunState runStateOf(const QStringList& f) {
    RunState run;
    run.run = ::run(f.value(0));
    if (!f.value(1).isEmpty())
        run.startStampMs = wholeNumber(f, 1);
    run.startBootId = f.value(2);
    run.startLocked = f.value(3) != kFree;
    run.finishLocked = f.value(4) != kFree;
    run.pickedStartNumber = f.value(5);
    run.lastTime = RaceTime::fromText(f.value(6));
    run.controls = controlsFromText(f.value(7));
    return run;
}

bool unsavedOf(const QStringList& fields) {
    return fields.value(8) == kUnsaved;
}
