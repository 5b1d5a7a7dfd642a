#include "BarrierWatcher.h"

#include "LineEdges.h"
#include "platform/Clock.h"
#include "platform/ThreadScheduling.h"

#include <QScopeGuard>
#include <QTimer>
#include <chrono>

namespace {

// Where the driver cannot report edges: half a millisecond between two looks,
// so a change is stamped at most that late and no pulse of a millisecond or
// more goes unseen while the thread runs.
constexpr auto kLookInterval = std::chrono::microseconds(500);
constexpr int kRetryMs = 1000;
// Where it can: a look now and then from the user-interface thread, in case
// the driver counts an edge but does not wake the waiting thread.
constexpr int kSafetyLookMs = 100;

const QString kEdgesWay = QStringLiteral("Flanken vom Treiber");
// Looking every half millisecond can miss a pulse of a few milliseconds when
// the machine is busy: the user is told, to lengthen the barrier's pulses.
const QString kPollingWay =
    QStringLiteral("Abfrage alle 0,5 ms – Impulse unter 3 ms können fehlen");

} // namespace

// What the watching thread knows from one look to the next.
struct BarrierWatcher::Watch {
    Watch(qintptr handle, int generation)
        : lines(handle)
        , generation(generation) {}
    ModemLines lines;
    ReadyTime readyTime;
    const int generation;
    bool first = true;
    quint32 status = 0;
    ModemLines::Counts counts;   // as last read
    ModemLines::Counts consumed; // edges taken in
    qint64 lookedAt = 0;         // race clock
};

BarrierWatcher::BarrierWatcher(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_retryTimer(new QTimer(this))
    , m_safetyTimer(new QTimer(this)) {
    installWakeSignal();
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &BarrierWatcher::retry);
    m_safetyTimer->setInterval(kSafetyLookMs);
    connect(m_safetyTimer, &QTimer::timeout, this, &BarrierWatcher::safetyLook);
}

BarrierWatcher::~BarrierWatcher() {
    stopWatching();
}

void BarrierWatcher::openPort(int com, const QString& portName) {
    close();
    m_portName = com == 0   ? QStringLiteral("COM1")
                 : com == 1 ? QStringLiteral("COM2")
                 : com == 2 ? portName
                            : QString();
    if (m_portName.isEmpty())
        return;
    m_port.open(m_portName);
    startWatching();
}

void BarrierWatcher::close() {
    m_retryTimer->stop();
    stopWatching();
    m_port.close();
}

bool BarrierWatcher::reconnecting() const {
    return m_retryTimer->isActive();
}

void BarrierWatcher::setModes(int startMode, int finishMode) {
    m_startMode = startMode;
    m_finishMode = finishMode;
}

void BarrierWatcher::startWatching() {
    if (!m_port.isOpen())
        return;
    m_stop = false;
    m_finished = false;
    m_thread = std::thread(&BarrierWatcher::watch, this, m_port.nativeHandle(), ++m_generation);
}

// A thread asleep in the driver is woken until it has seen the stop.
void BarrierWatcher::stopWatching() {
    m_safetyTimer->stop();
    m_way.clear();
    m_stop = true;
    while (m_thread.joinable() && !m_finished) {
        wakeThread(m_thread);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_thread.joinable())
        m_thread.join();
}

// The watching thread: it touches nothing but its own handle, the clock, the
// flags and the last look it shares, and hands everything else over as
// queued calls.
void BarrierWatcher::watch(qintptr handle, int generation) {
    const auto finished = qScopeGuard([this] { m_finished = true; });
    nameThisThread("barriers");
    const QString priority = raiseThreadPriority();
    Watch w(handle, generation);
    ModemLines::Failure failure;
    const bool counted = w.lines.counts(w.counts, failure);
    if (!counted && failure.kind != ModemLines::Failure::Kind::Unsupported)
        return lose(failure.reason, generation);
    w.consumed = w.counts;
    quint32 status = 0;
    if (!readStatus(w, status))
        return;
    look(w, status, m_clock.nowMs(), nullptr, 0);
    if (counted) {
        announce(kEdgesWay + QStringLiteral(", ") + priority, generation);
        if (watchEdges(w))
            return;
    }
    announce(kPollingWay + QStringLiteral(", ") + priority, generation);
    pollLines(w);
}

// Asleep until the driver reports an edge; the counts say how many there
// were on each line. False when the driver cannot wait after all.
bool BarrierWatcher::watchEdges(Watch& w) {
    while (!m_stop) {
        const qint64 awakeBefore = w.readyTime.ns();
        ModemLines::Failure failure;
        const bool woken = w.lines.waitForEdge(failure);
        const qint64 stamp = m_clock.nowMs();
        if (m_stop)
            break;
        using Kind = ModemLines::Failure::Kind;
        if (!woken && failure.kind == Kind::Unsupported)
            return false;
        if (!woken && failure.kind == Kind::Gone) {
            lose(failure.reason, w.generation);
            return true;
        }
        // Woken by the driver: the edge came when the thread was made ready
        // to run, and the stamp is as late as the thread was awake since:
        // waiting for a processor, then on its way back from the kernel.
        // Woken by the safety look: the edge came some time since the last look.
        const qint64 waited = w.readyTime.ns() - awakeBefore;
        const int uncertainty = !woken ? int(stamp - w.lookedAt)
                                       : int((std::max<qint64>(0, waited) + 999'999) / 1'000'000);
        if (!lookCounted(w, stamp, uncertainty))
            return true;
        // A wait counts from its own start: edges that came during this look
        // would not end it, so they are taken now.
        ModemLines::Counts again;
        while (w.lines.counts(again, failure) && !(again == w.counts)) {
            const qint64 now = m_clock.nowMs();
            if (!lookCounted(w, now, int(now - w.lookedAt)))
                return true;
        }
    }
    return true;
}

bool BarrierWatcher::lookCounted(Watch& w, qint64 stamp, int uncertaintyMs) {
    ModemLines::Failure failure;
    if (!w.lines.counts(w.counts, failure)) {
        lose(failure.reason, w.generation);
        return false;
    }
    quint32 status = 0;
    if (!readStatus(w, status))
        return false;
    look(w, status, stamp, &w.counts, uncertaintyMs);
    return true;
}

void BarrierWatcher::pollLines(Watch& w) {
    while (!m_stop) {
        std::this_thread::sleep_for(kLookInterval);
        quint32 status = 0;
        if (!readStatus(w, status))
            return;
        const qint64 stamp = m_clock.nowMs();
        look(w, status, stamp, nullptr, int(stamp - w.lookedAt));
    }
}

bool BarrierWatcher::readStatus(Watch& w, quint32& status) {
    QString reason;
    if (w.lines.read(status, reason))
        return true;
    lose(reason, w.generation);
    return false;
}

// Hands the words the lines went through since the last look over, each with
// this look's stamp.
void BarrierWatcher::look(Watch& w, quint32 status, qint64 stamp, const ModemLines::Counts* counts,
                          int uncertaintyMs) {
    const QList<quint32> words = w.first  ? QList<quint32>{status}
                                 : counts ? wordsBetween(w.status, status, *counts, w.consumed)
                                 : status != w.status ? QList<quint32>{status}
                                                      : QList<quint32>{};
    w.first = false;
    w.status = status;
    w.lookedAt = stamp;
    {
        std::lock_guard lock(m_seenMutex);
        m_seen = {status, w.counts};
    }
    for (quint32 word : words)
        QMetaObject::invokeMethod(
            this, [this, word, stamp, uncertaintyMs] { applyChange(word, stamp, uncertaintyMs); },
            Qt::QueuedConnection);
}

void BarrierWatcher::applyChange(quint32 status, qint64 stampMs, int uncertaintyMs) {
    m_lines = status;
    for (BarrierCall call : barrierStep(status, m_state, m_startMode, m_finishMode))
        emit fired(call, stampMs, uncertaintyMs);
}

// From the watching thread: how it watches, once it knows.
void BarrierWatcher::announce(const QString& way, int generation) {
    QMetaObject::invokeMethod(
        this,
        [this, way, generation] {
            if (generation != m_generation || !m_port.isOpen())
                return;
            m_way = way;
            if (way.startsWith(kEdgesWay))
                m_safetyTimer->start();
            else
                m_safetyTimer->stop();
            emit wayChanged(way);
        },
        Qt::QueuedConnection);
}

// From the watching thread, which ends after it.
void BarrierWatcher::lose(const QString& reason, int generation) {
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation] {
            if (generation != m_generation || !m_port.isOpen())
                return; // a port closed or opened anew since
            stopWatching();
            m_port.close();
            m_retryTimer->start();
            emit portLost(reason);
        },
        Qt::QueuedConnection);
}

void BarrierWatcher::retry() {
    QString reason;
    if (!m_port.tryOpen(m_portName, reason))
        return;
    m_retryTimer->stop();
    startWatching();
    emit portBack();
}

// The driver's counts or lines moved on without the watching thread: it is
// woken to look.
void BarrierWatcher::safetyLook() {
    ModemLines lines(m_port.nativeHandle());
    ModemLines::Counts counts;
    quint32 status = 0;
    ModemLines::Failure failure;
    QString reason;
    const bool read = lines.counts(counts, failure) && lines.read(status, reason);
    std::lock_guard lock(m_seenMutex);
    if (!read || !(counts == m_seen.counts) || status != m_seen.status)
        wakeThread(m_thread);
}

QString BarrierWatcher::stateText() const {
    if (m_portName.isEmpty())
        return QStringLiteral("Lichtschranken: keine Schnittstelle");
    if (isOpen() && !m_way.isEmpty())
        return QStringLiteral("Lichtschranken: %1 verbunden – %2").arg(m_portName, m_way);
    if (isOpen())
        return QStringLiteral("Lichtschranken: %1 verbunden").arg(m_portName);
    if (reconnecting())
        return QStringLiteral("Lichtschranken: %1 getrennt – neuer Versuch jede Sekunde")
            .arg(m_portName);
    return QStringLiteral("Lichtschranken: %1 nicht verbunden").arg(m_portName);
}
