/*
 * Keeps the state of publishing and works out from it when the next upload may start and what the
 * status bar shows. changed() marks new results, started() takes them up, and succeeded() or
 * failed() ends the try. It reads no clock: the caller passes the times, and every `nowMs` must
 * come from the same one.
 */
#include "PublishSchedule.h"

#include <algorithm>

std::optional<qint64> PublishSchedule::nextStartAt() const {
    if (m_inFlight || !m_waiting || !m_hardError.isEmpty())
        return std::nullopt;
    // The later of spacing and retry: a start at 10,000 with a spacing of 2,000 gives 12,000, but
    // a retry due at 14,000 wins. Before the first start it is 0, so at once.
    return std::max(m_lastStart ? *m_lastStart + m_spacing : 0, m_retryAt);
}

void PublishSchedule::started(qint64 nowMs) {
    m_inFlight = true;
    // Cleared at the start, not at the end, so that a change during the upload stays marked.
    m_waiting = false;
    m_lastStart = nowMs;
}

void PublishSchedule::succeeded(const QDateTime& wallTime) {
    m_inFlight = false;
    m_failures = 0;
    m_retryAt = 0;
    m_published = wallTime;
    m_downSince = QDateTime();
}

// What failed to go up is still to go up: the newest state, when the link is back.
bool PublishSchedule::failed(qint64 nowMs, const QDateTime& wallTime, bool hard,
                             const QString& reason) {
    m_inFlight = false;
    m_waiting = true;
    if (hard) {
        const bool isNew = reason != m_hardError;
        m_hardError = reason;
        return isNew;
    }
    // Gives 1, 2, 4, 8 and 16 s, then 32 cut to 30. Capping the shift at 5 keeps it in range
    // however many tries fail.
    const qint64 wait = std::min(kLongestWaitMs, qint64(1000) << std::min(m_failures, 5));
    ++m_failures;
    m_retryAt = nowMs + wait;
    if (!m_downSince.isValid())
        m_downSince = wallTime;
    return false; // the status bar says it
}

void PublishSchedule::reset() {
    m_hardError.clear();
    m_failures = 0;
    m_retryAt = 0;
}

QString PublishSchedule::statusText(qint64 nowMs) const {
    if (m_inFlight && m_lastStart && nowMs - *m_lastStart >= kLateAfterMs) {
        const QString late = QStringLiteral("Online: verspätet – das Hochladen läuft seit %1 s")
                                 .arg((nowMs - *m_lastStart) / 1000);
        return m_published.isValid()
                   ? late + QStringLiteral(" (zuletzt %1 veröffentlicht)")
                                .arg(m_published.toString(QStringLiteral("HH:mm:ss")))
                   : late;
    }
    if (!m_hardError.isEmpty())
        return QStringLiteral("Online: %1").arg(m_hardError);
    // Adding 999 rounds up: 7,001 ms left show as 8 s.
    if (countsDown())
        return QStringLiteral("Online: keine Verbindung seit %1 – nächster Versuch in %2 s")
            .arg(m_downSince.toString(QStringLiteral("HH:mm")))
            .arg(std::max<qint64>(0, (m_retryAt - nowMs + 999) / 1000));
    if (m_published.isValid())
        return QStringLiteral("Online: %1 veröffentlicht")
            .arg(m_published.toString(QStringLiteral("HH:mm:ss")));
    return QStringLiteral("Online: wird veröffentlicht …");
}
