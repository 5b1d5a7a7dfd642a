/*
 * Translates race events and the state of a run into the text fields of a journal, and back.
 * eventLine() hands an event to the Codec of its type, which gives name, fields and stamp;
 * lineEvent() finds the codec by the line's name and lets it read the event. runStateFields() and
 * runStateOf() do the same for a whole run state as one flat list. Fields are known by position
 * only, so the writer and reader of a pair must change together. Reading throws AppError on
 * numbers, times and fixed words that do not fit, while free text such as start numbers passes
 * unchecked.
 */
#include "EventLines.h"

#include "JournalReplay.h"
#include "platform/AppError.h"

#include <QRegularExpression>
#include <utility>

namespace {

using namespace RaceEvents;

// The position in this list is the numeric value of RunSource: lines are written by index and read
// back with indexOf. Reordering the words would give existing journals another meaning.
const QStringList kSources = {QStringLiteral("Lichtschranke"), QStringLiteral("Taste"),
                              QStringLiteral("Schaltfläche")};
// Indexed by the numeric value of Barrier when written; the reader takes position 1 as the finish.
const QStringList kBarriers = {QStringLiteral("Start"), QStringLiteral("Ziel")};
// These words are stored in journals. If one is changed, lines written before are refused by the
// checks below, or no longer recognised.
const QString kLocked = QStringLiteral("gesperrt"), kFree = QStringLiteral("frei");
const QString kUnsaved = QStringLiteral("ungespeichert"), kSaved = QStringLiteral("gespeichert");
const QString kSharedPlace = QStringLiteral("gleicher Platz");
// Written by tiesName() only; a Compute line leaves the second field out instead.
const QString kRowOrder = QStringLiteral("nach Reihenfolge");
const QString kEveryone = QStringLiteral("alle"); // every row with a start number

QString number(int n) {
    return QString::number(n);
}

AppError notANumber(const QString& text) {
    return AppError(QStringLiteral("Journal: Zahl erwartet statt „%1“").arg(text));
}

// A missing field reads as an empty string, which is no number either, so a line cut short throws
// here too.
qint64 wholeNumber(const QStringList& fields, int i) {
    bool ok = false;
    const qint64 n = fields.value(i).toLongLong(&ok);
    if (!ok)
        throw notANumber(fields.value(i));
    return n;
}

int number(const QStringList& fields, int i) {
    const qint64 n = wholeNumber(fields, i);
    // Catches values outside the range of int: 3000000000 would become -1294967296 in 32 bits,
    // which differs, so it is refused rather than wrapped.
    if (n != int(n))
        throw notANumber(fields.value(i));
    return int(n);
}

// Turns the empty result of runNamed() into an exception, so the codecs can use the run directly.
Run run(const QString& name) {
    if (const auto run = runNamed(name))
        return *run;
    throw AppError(QStringLiteral("Journal: unbekannter Lauf „%1“").arg(name));
}

// An unknown or empty word gives index -1, which must not reach the cast to RunSource.
RunSource source(const QString& name) {
    const qsizetype i = kSources.indexOf(name);
    if (i < 0)
        throw AppError(QStringLiteral("Journal: unbekannte Auslösung „%1“").arg(name));
    return RunSource(i);
}

// A booked time: a torn or edited one is refused, not taken as a text.
RaceTime clockTime(const QString& text) {
    if (const auto time = RaceTime::clockTime(text))
        return *time;
    throw AppError(QStringLiteral("Journal: „%1“ ist keine Zeit").arg(text));
}

// Accepts exactly the two words; a damaged field throws instead of counting as free.
bool locked(const QString& state) {
    if (state != kLocked && state != kFree)
        throw AppError(QStringLiteral("Journal: „%1“ ist weder gesperrt noch frei").arg(state));
    return state == kLocked;
}

// A stamp that may be off by more than a hundredth's rounding says so.
QStringList uncertaintyMark(Uncertainty uncertainty) {
    // An uncertainty within this limit is not written at all, so it reads back as 0 ms.
    if (uncertainty <= kCertainWithin)
        return {};
    return {QStringLiteral("unsicher ±%1 ms").arg(uncertainty.count())};
}

// Reads what uncertaintyMark() wrote: "unsicher ±25 ms" gives 25, and an empty or absent field
// gives 0.
Uncertainty uncertaintyOf(const QString& mark) {
    if (mark.isEmpty())
        return Uncertainty(0);
    // Nine digits at most keep the number, up to 999999999, within int, so toInt() cannot
    // overflow.
    static const QRegularExpression pattern(QStringLiteral("^unsicher ±(\\d{1,9}) ms$"));
    const QRegularExpressionMatch match = pattern.match(mark);
    if (!match.hasMatch())
        throw AppError(QStringLiteral("Journal: „%1“ ist keine Unsicherheit").arg(mark));
    return Uncertainty(match.captured(1).toInt());
}

// Each event's line, both ways: its name, its fields and its stamp, and the
// event read back from them. An event without a codec fails to compile.
template <class E> struct Codec;

// A field that may stand empty where later ones follow.
QStringList padded(QStringList fields, qsizetype size) {
    // Only lengthens: a list that already has the size comes back unchanged.
    while (fields.size() < size)
        fields << QString();
    return fields;
}

const QString kNotFinished = QStringLiteral("NiZ"), kCancelled = QStringLiteral("Abbrechen");
const QString kOn = QStringLiteral("ein"), kOff = QStringLiteral("aus");

// Stamps inside the fields are written as whole milliseconds, in the same unit as the line's own
// stamp.
QString stampField(Stamp stamp) {
    return QString::number(msOf(stamp));
}

// The inverse of the overload above; an empty or missing field throws, so optional stamps must be
// tested before the call.
Stamp stampField(const QStringList& fields, int i) {
    return stampAt(wholeNumber(fields, i));
}

// With several cars on the course, the car started and the next follow.
template <> struct Codec<Start> {
    static const QString& name() { return JournalEvent::Start; }
    static EventLine line(const Start& e) {
        QStringList fields =
            QStringList{kSources[int(e.source)], e.bootId} + uncertaintyMark(e.uncertainty);
        // The mark may be absent, so the list is padded to three fields before the car follows. A
        // start from "Taste" without a mark, with car 12 and next car 13, gives "Taste", the boot
        // id, "", "12", "13", and read() finds the numbers at 3 and 4 in either case.
        if (!e.startNumber.isEmpty() || !e.next.isEmpty())
            fields = padded(fields, 3) + QStringList{e.startNumber, e.next};
        return {name(), fields, msOf(e.stamp)};
    }
    static Start read(const JournalLine& l) {
        const QStringList& f = l.fields;
        // Fields missing at the end read as empty, so a line that stops after the boot id gives no
        // uncertainty and no start numbers.
        return {stampAt(l.stampMs),        source(f.value(0)), f.value(1),
                uncertaintyOf(f.value(2)), f.value(3),         f.value(4)};
    }
};

template <> struct Codec<Finish> {
    static const QString& name() { return JournalEvent::Finish; }
    static EventLine line(const Finish& e) {
        QStringList fields =
            QStringList{kSources[int(e.source)], e.startNumber, runName(e.run), e.time.text()} +
            uncertaintyMark(e.uncertainty);
        // The car's start belongs at position 5, after the mark at 4; without padding it would
        // slide into the mark's place and be refused there.
        if (e.carStart)
            fields = padded(fields, 5) + QStringList{stampField(*e.carStart)};
        return {name(), fields, msOf(e.stamp)};
    }
    static Finish read(const JournalLine& l) {
        const QStringList& f = l.fields;
        return {stampAt(l.stampMs),
                source(f.value(0)),
                f.value(1),
                run(f.value(2)),
                clockTime(f.value(3)),
                uncertaintyOf(f.value(4)),
                f.value(5).isEmpty() ? std::nullopt : std::optional(stampField(f, 5))};
    }
};

template <> struct Codec<Stop> {
    static const QString& name() { return JournalEvent::Stop; }
    static EventLine line(const Stop& e) { return {name(), {e.time.text()}, msOf(e.stamp)}; }
    static Stop read(const JournalLine& l) {
        return {stampAt(l.stampMs), clockTime(l.fields.value(0))};
    }
};

template <> struct Codec<FalseStart> {
    static const QString& name() { return JournalEvent::FalseStart; }
    // An event without a moment of its own leaves the stamp at its default, and read() does not
    // look at it.
    static EventLine line(const FalseStart&) { return {name(), {}, {}}; }
    static FalseStart read(const JournalLine&) { return {}; }
};

template <> struct Codec<EditCell> {
    static const QString& name() { return JournalEvent::CellEdited; }
    static EventLine line(const EditCell& e) {
        return {name(), {number(e.row), number(e.column), e.oldText, e.text}, {}};
    }
    static EditCell read(const JournalLine& l) {
        const QStringList& f = l.fields;
        // Row and column must be numbers, but a missing text reads as empty, just like a cell that
        // was cleared.
        return {number(f, 0), number(f, 1), f.value(2), f.value(3)};
    }
};

template <> struct Codec<Replace> {
    static const QString& name() { return JournalEvent::Replace; }
    static EventLine line(const Replace& e) {
        return {name(), {number(e.row), number(e.column), e.startNumber}, {}};
    }
    static Replace read(const JournalLine& l) {
        const QStringList& f = l.fields;
        return {number(f, 0), number(f, 1), f.value(2)};
    }
};

template <> struct Codec<DeleteRow> {
    static const QString& name() { return JournalEvent::DeleteRow; }
    static EventLine line(const DeleteRow& e) { return {name(), {number(e.row)}, {}}; }
    static DeleteRow read(const JournalLine& l) { return {number(l.fields, 0)}; }
};

// Equal totals placed by row order need no word: journals before the choice
// read so. "alle": every row with a start number was ranked.
template <> struct Codec<Compute> {
    static const QString& name() { return JournalEvent::Compute; }
    static EventLine line(const Compute& e) {
        // Twelve participants with shared places give "12", "gleicher Platz"; by row order the
        // line is just "12".
        QStringList fields{e.participants == kEveryParticipant ? kEveryone
                                                               : number(e.participants)};
        if (e.ties == TieRule::SharedPlace)
            fields << kSharedPlace;
        return {name(), fields, {}};
    }
    static Compute read(const JournalLine& l) {
        const int participants =
            l.fields.value(0) == kEveryone ? kEveryParticipant : number(l.fields, 0);
        const QString& ties = l.fields.value(1);
        // Checked before the choice below, since any other word would otherwise pass as row order.
        if (!ties.isEmpty() && ties != kSharedPlace)
            throw AppError(QStringLiteral("Journal: „%1“ ist nicht „%2“").arg(ties, kSharedPlace));
        return {participants, ties == kSharedPlace ? TieRule::SharedPlace : TieRule::RowOrder};
    }
};

template <> struct Codec<SetTitle> {
    static const QString& name() { return JournalEvent::Title; }
    static EventLine line(const SetTitle& e) { return {name(), {e.title}, {}}; }
    static SetTitle read(const JournalLine& l) { return {l.fields.value(0)}; }
};

template <> struct Codec<ChooseRun> {
    static const QString& name() { return JournalEvent::RunChosen; }
    static EventLine line(const ChooseRun& e) { return {name(), {runName(e.run)}, {}}; }
    static ChooseRun read(const JournalLine& l) { return {run(l.fields.value(0))}; }
};

template <> struct Codec<SetLock> {
    static const QString& name() { return JournalEvent::Lock; }
    static EventLine line(const SetLock& e) {
        return {name(), {kBarriers[int(e.barrier)], e.locked ? kLocked : kFree}, {}};
    }
    static SetLock read(const JournalLine& l) {
        const QString& barrier = l.fields.value(0);
        // Once the word is known to be one of the two, whatever is not the finish must be the
        // start.
        if (!kBarriers.contains(barrier))
            throw AppError(QStringLiteral("Journal: unbekannte Lichtschranke „%1“").arg(barrier));
        return {barrier == kBarriers[1] ? Barrier::Finish : Barrier::Start,
                locked(l.fields.value(1))};
    }
};

template <> struct Codec<PickStartNumber> {
    static const QString& name() { return JournalEvent::StartNumberPicked; }
    static EventLine line(const PickStartNumber& e) { return {name(), {e.startNumber}, {}}; }
    static PickStartNumber read(const JournalLine& l) { return {l.fields.value(0)}; }
};

template <> struct Codec<StarterListClosed> {
    static const QString& name() { return JournalEvent::StarterListClosed; }
    static EventLine line(const StarterListClosed&) { return {name(), {}, {}}; }
    static StarterListClosed read(const JournalLine&) { return {}; }
};

template <> struct Codec<Saved> {
    static const QString& name() { return JournalEvent::Saved; }
    static EventLine line(const Saved& e) { return {name(), {e.path}, {}}; }
    static Saved read(const JournalLine& l) { return {l.fields.value(0)}; }
};

template <> struct Codec<Undo> {
    static const QString& name() { return JournalEvent::Undo; }
    static EventLine line(const Undo& e) { return {name(), {e.step}, {}}; }
    static Undo read(const JournalLine& l) { return {l.fields.value(0)}; }
};

template <> struct Codec<Redo> {
    static const QString& name() { return JournalEvent::Redo; }
    static EventLine line(const Redo& e) { return {name(), {e.step}, {}}; }
    static Redo read(const JournalLine& l) { return {l.fields.value(0)}; }
};

template <> struct Codec<PickStarter> {
    static const QString& name() { return JournalEvent::StarterPicked; }
    static EventLine line(const PickStarter& e) { return {name(), {e.startNumber}, {}}; }
    static PickStarter read(const JournalLine& l) { return {l.fields.value(0)}; }
};

template <> struct Codec<SetSeveralCars> {
    static const QString& name() { return JournalEvent::SeveralCars; }
    static EventLine line(const SetSeveralCars& e) { return {name(), {e.on ? kOn : kOff}, {}}; }
    static SetSeveralCars read(const JournalLine& l) {
        const QString& state = l.fields.value(0);
        // A damaged word is refused instead of being read as off.
        if (state != kOn && state != kOff)
            throw AppError(QStringLiteral("Journal: „%1“ ist weder ein noch aus").arg(state));
        return {state == kOn};
    }
};

template <> struct Codec<TakeOff> {
    static const QString& name() { return JournalEvent::TakenOff; }
    static EventLine line(const TakeOff& e) {
        // The car is recorded by its start stamp as well as by its start number.
        return {name(),
                {stampField(e.carStart), e.startNumber, e.notFinished ? kNotFinished : kCancelled},
                {}};
    }
    static TakeOff read(const JournalLine& l) {
        const QStringList& f = l.fields;
        // After this check, a word other than "NiZ" can only mean cancelled.
        if (f.value(2) != kNotFinished && f.value(2) != kCancelled)
            throw AppError(
                QStringLiteral("Journal: „%1“ ist weder NiZ noch Abbrechen").arg(f.value(2)));
        return {stampField(f, 0), f.value(1), f.value(2) == kNotFinished};
    }
};

template <> struct Codec<MoveFinish> {
    static const QString& name() { return JournalEvent::FinishMoved; }
    static EventLine line(const MoveFinish& e) {
        // The line's stamp is the finish being moved, not the moment of the move. The fields name
        // the car it leaves and the car it goes to, each by start stamp and start number.
        return {name(),
                {stampField(e.fromStart), e.fromNumber, stampField(e.toStart), e.toNumber},
                msOf(e.finish)};
    }
    static MoveFinish read(const JournalLine& l) {
        const QStringList& f = l.fields;
        return {stampAt(l.stampMs), stampField(f, 0), f.value(1), stampField(f, 2), f.value(3)};
    }
};

template <> struct Codec<RenumberCar> {
    static const QString& name() { return JournalEvent::Renumbered; }
    static EventLine line(const RenumberCar& e) {
        // The start stamp tells which car is meant, with its number before and after the change.
        return {name(), {stampField(e.carStart), e.from, e.to}, {}};
    }
    static RenumberCar read(const JournalLine& l) {
        const QStringList& f = l.fields;
        return {stampField(f, 0), f.value(1), f.value(2)};
    }
};

template <> struct Codec<MoveTime> {
    static const QString& name() { return JournalEvent::TimeMoved; }
    static EventLine line(const MoveTime& e) {
        // Both times are kept as the text they have in the event. Unlike the time of a Finish,
        // read() does not check them, so they may be empty.
        return {name(), {number(e.row), runName(e.from), runName(e.to), e.time, e.replaced}, {}};
    }
    static MoveTime read(const JournalLine& l) {
        const QStringList& f = l.fields;
        return {number(f, 0), run(f.value(1)), run(f.value(2)), f.value(3), f.value(4)};
    }
};

// A whole protocol is no line: it begins a journal of its own (JournalReplay).
template <> struct Codec<NewProtocol> {
    // Has neither line() nor read(), which is why eventLine() and readEvent() must leave this type
    // out at compile time.
    static const QString& name() { return JournalEvent::Protocol; }
};

// Tries the alternatives of RaceEvent in their order through a fold over the indices. The empty
// Codec object passed to the lambda only carries the type. The first codec whose name matches
// reads the line and the rest are skipped; an exception from its read() goes on to the caller. A
// type added to RaceEvent is therefore covered as soon as it has a codec.
template <size_t... I>
std::optional<RaceEvent> readEvent(const JournalLine& line, std::index_sequence<I...>) {
    std::optional<RaceEvent> event;
    const auto tryOne = [&]<class E>(Codec<E>) {
        // Must be decided at compile time: a plain if would still compile the call to a read()
        // that this codec does not have.
        if constexpr (!std::is_same_v<E, NewProtocol>)
            if (!event && line.event == Codec<E>::name())
                event = Codec<E>::read(line);
    };
    (tryOne(Codec<std::variant_alternative_t<I, RaceEvent>>()), ...);
    return event;
}

// Lines that record no change of the race.
const QStringList& notes() {
    static const QStringList names = {JournalEvent::ProgramEnd, JournalEvent::RestoreDeclined,
                                      JournalEvent::TimeKept, JournalEvent::Barriers};
    return names;
}

} // namespace

// Gives no line for a NewProtocol and one line for any other event, so callers have to handle the
// empty result.
std::optional<EventLine> eventLine(const RaceEvent& event) {
    return std::visit(
        []<class E>(const E& e) -> std::optional<EventLine> {
            if constexpr (std::is_same_v<E, NewProtocol>)
                return std::nullopt;
            else
                return Codec<E>::line(e);
        },
        event);
}

// There are three outcomes: an event, nothing for a known note that changes no race data, and an
// exception for an unknown name. Callers can skip the second but must not treat the third alike.
// Errors inside a known line come from its codec.
std::optional<RaceEvent> lineEvent(const JournalLine& line) {
    if (auto event = readEvent(line, std::make_index_sequence<std::variant_size_v<RaceEvent>>()))
        return event;
    if (notes().contains(line.event))
        return std::nullopt;
    throw AppError(QStringLiteral("Journal: unbekanntes Ereignis"));
}

namespace {

// Each car on the course as four fields, each finish that can still be moved as six.
QStringList carFields(const CarOnCourse& car) {
    // The order and the number of these fields are fixed by carOf() and by the step widths in
    // readSeveralCars().
    return {stampField(car.start), car.bootId, car.startNumber, runName(car.run)};
}

// Takes the position of the first of the car's four fields. Past the end of the list the empty
// stamp throws.
CarOnCourse carOf(const QStringList& f, int at) {
    return {stampField(f, at), f.value(at + 1), f.value(at + 2), run(f.value(at + 3))};
}

// Only while several cars may be on the course: a one-car race's line stays as it was.
QStringList severalCarsFields(const RunState& run) {
    if (!run.severalCars)
        return {};
    // The opening words must not be empty: readSeveralCars() takes a non-empty field 11 as the
    // sign that this part is there. Each of the two lists is preceded by its count, since nothing
    // else marks where it ends.
    QStringList fields{QStringLiteral("mehrere Fahrzeuge"), run.nextStarter,
                       QString::number(run.course.size())};
    for (const CarOnCourse& car : run.course)
        fields << carFields(car);
    fields << QString::number(run.finished.size());
    for (const FinishedCar& f : run.finished)
        fields << carFields(f.car) << stampField(f.finish) << f.time.text();
    return fields;
}

void readSeveralCars(const QStringList& f, RunState& run) {
    // A one-car line ends at field 10, so this is empty and the run keeps its defaults.
    if (f.value(11).isEmpty())
        return;
    run.severalCars = true;
    run.nextStarter = f.value(12);
    // With one car and one finish, field 13 is the first count, 14 to 17 the car, 18 the second
    // count, 19 to 22 the finished car, 23 its finish stamp and 24 its time.
    int at = 13;
    const int cars = number(f, at++);
    // A count larger than the fields that follow does not loop on: the first missing car throws
    // when its stamp is read.
    for (int i = 0; i < cars; ++i, at += 4)
        run.course << carOf(f, at);
    const int finishes = number(f, at++);
    for (int i = 0; i < finishes; ++i, at += 6)
        run.finished << FinishedCar{carOf(f, at), stampField(f, at + 4),
                                    clockTime(f.value(at + 5))};
}

} // namespace

// Writes eleven fixed fields, 0 to 10, before the optional part for several cars. Empty values
// keep their place, because runStateOf() and unsavedOf() read by index; a field inserted among
// them would shift everything behind it.
QStringList runStateFields(const RunState& run, bool unsaved) {
    // Without a last finisher, a default one fills fields 9 and 10, so the several-cars part still
    // begins at 11.
    const Finisher finisher = run.lastFinisher.value_or(Finisher());
    return QStringList{runName(run.run),
                       run.start ? QString::number(msOf(*run.start)) : QString(),
                       run.startBootId,
                       run.startLocked ? kLocked : kFree,
                       run.finishLocked ? kLocked : kFree,
                       run.pickedStartNumber,
                       run.lastTime.text(),
                       controlsText(run.controls),
                       unsaved ? kUnsaved : kSaved,
                       finisher.startNumber,
                       finisher.time.text()} +
           severalCarsFields(run);
}

// Fields a journal of an older version does not have read as their start.
RunState runStateOf(const QStringList& f) {
    RunState run;
    // The local variable hides the function of the same name, so :: is needed to reach it. The run
    // and the two locks are required: an empty field throws for each.
    run.run = ::run(f.value(0));
    if (!f.value(1).isEmpty())
        run.start = stampAt(wholeNumber(f, 1));
    run.startBootId = f.value(2);
    run.startLocked = locked(f.value(3));
    run.finishLocked = locked(f.value(4));
    run.pickedStartNumber = f.value(5);
    if (!f.value(6).isEmpty())
        run.lastTime = clockTime(f.value(6));
    static const QRegularExpression controls(QStringLiteral("^[-+.]*$"));
    // Only the characters -, + and . may reach controlsFromText(). An empty or absent field passes
    // as well.
    if (!controls.match(f.value(7)).hasMatch())
        throw AppError(QStringLiteral("Journal: „%1“ sind keine Schaltflächen").arg(f.value(7)));
    run.controls = controlsFromText(f.value(7));
    // The time decides whether there is a last finisher; a start number alone in field 9 is
    // ignored.
    if (!f.value(10).isEmpty())
        run.lastFinisher = Finisher{f.value(9), clockTime(f.value(10))};
    readSeveralCars(f, run);
    return run;
}

bool unsavedOf(const QStringList& fields) {
    // Any other word, or a missing field, counts as saved; unlike the lock words, this one is not
    // checked.
    return fields.value(8) == kUnsaved;
}

// Names both rules in full, unlike a Compute line, where row order is shown by leaving the field
// out.
QString tiesName(TieRule ties) {
    return ties == TieRule::SharedPlace ? kSharedPlace : kRowOrder;
}

// Accepts only the two names that tiesName() writes, so an empty name throws here although it is
// valid in a Compute line.
TieRule tiesNamed(const QString& name) {
    if (name != kSharedPlace && name != kRowOrder)
        throw AppError(QStringLiteral("Journal: „%1“ ist weder „%2“ noch „%3“")
                           .arg(name, kRowOrder, kSharedPlace));
    return name == kSharedPlace ? TieRule::SharedPlace : TieRule::RowOrder;
}
