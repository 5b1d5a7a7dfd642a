#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

// When the results go up next: at most one upload at a time, at most one
// start per `spacing`, only the newest state (changes while one is under way
// make one more upload, not one each). A failed upload is tried again after
// 1, 2, 4 … 30 s, as long as the link is down; a hard error (a password
// refused, a host key changed, no room) stops trying until the settings are
// changed. Plain logic on the race clock, for the publishing thread.
class PublishSchedule {
public:
    explicit PublishSchedule(std::chrono::milliseconds spacing = std::chrono::seconds(2))
        : m_spacing(spacing.count()) {}

    // The results changed: the newest state waits to go up.
    void changed() { m_waiting = true; }
    // When the next upload may start; none while one is under way, nothing
    // waits, or a hard error stopped publishing.
    std::optional<qint64> nextStartAt() const;
    // An upload of the newest state starts now.
    void started(qint64 nowMs);
    void succeeded(const QDateTime& wallTime);
    // True for a hard error not told before, to be told once in a message;
    // the rest the status bar says.
    bool failed(qint64 nowMs, const QDateTime& wallTime, bool hard, const QString& reason);
    // The settings changed or the connection was tested: a hard error is forgotten.
    void reset();

    // For the status bar: "Online: 14:03:12 veröffentlicht", "Online: keine
    // Verbindung seit 14:02 – nächster Versuch in 8 s", the hard error, or
    // "Online: verspätet – das Hochladen läuft seit 12 s" for a try that takes long.
    QString statusText(qint64 nowMs) const;
    // The link is down and the next try is awaited: the status text counts down.
    bool countsDown() const { return m_hardError.isEmpty() && m_downSince.isValid(); }

    static constexpr qint64 kLongestWaitMs = 30'000;
    // An upload that takes longer is late, and the status says so.
    static constexpr qint64 kLateAfterMs = 10'000;

private:
    qint64 m_spacing;
    bool m_waiting = false, m_inFlight = false;
    std::optional<qint64> m_lastStart;
    qint64 m_retryAt = 0;
    int m_failures = 0;
    QString m_hardError;
    QDateTime m_published, m_downSince;
};
