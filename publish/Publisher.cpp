#include "Publisher.h"

#include "PublishSchedule.h"
#include "PublishedFiles.h"
#include "live/LivePage.h"
#include "platform/AppError.h"
#include "platform/ThreadScheduling.h"
#include "results/ResultListPdf.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

// Lives in the publishing thread; every call arrives queued.
class PublishWorker : public QObject {
public:
    PublishWorker(const std::atomic<bool>* cancel, const std::atomic<unsigned>* settingsNumber,
                  Publisher* publisher)
        : m_cancel(cancel)
        , m_settingsNumber(settingsNumber)
        , m_publisher(publisher)
        , m_next(this)
        , m_tick(this) {
        m_clock.start();
        m_next.setSingleShot(true);
        connect(&m_next, &QTimer::timeout, this, &PublishWorker::upload);
        m_tick.setInterval(1000); // the status bar counts down to the next try
        connect(&m_tick, &QTimer::timeout, this, &PublishWorker::tell);
    }

    void configure(const PublishSettings& settings, unsigned number) {
        if (settings == m_settings && m_target) { // "OK" again: a hard error is tried once more
            m_schedule.reset();
            if (m_results)
                m_schedule.changed();
            plan();
            return;
        }
        m_settings = settings;
        m_number = number;
        // The status follows an upload that takes long, while this thread waits for it.
        const TransferControl control(m_cancel, m_settingsNumber, number, [this] { tell(); });
        m_target = settings.isOn() ? makeUploadTarget(settings, control) : nullptr;
        m_schedule = PublishSchedule(std::chrono::seconds(std::max(1, settings.spacingSeconds)));
        m_pageUp = false;
        m_uploaded.clear();
        m_pdfUploaded.clear();
        if (m_results)
            m_schedule.changed();
        plan();
    }

    void take(std::function<Standings()> results) {
        m_results = std::move(results);
        m_schedule.changed();
        plan();
    }

private:
    qint64 now() const { return m_clock.elapsed(); }

    // Rearms the one timer, so a pending start is replaced and never doubled. Times are
    // milliseconds on m_clock: a start due at 5000 when it is 5200 gives a delay of 0, not -200.
    void plan() {
        tell();
        const std::optional<qint64> at = m_target ? m_schedule.nextStartAt() : std::nullopt;
        if (at)
            m_next.start(int(std::max<qint64>(0, *at - now())));
        else
            m_next.stop();
    }

    // Runs after every replanning and on each tick, but emits only when the text differs from the
    // last one told. The tick runs only while the schedule counts down.
    void tell() {
        const QString text = m_target ? m_schedule.statusText(now()) : QString();
        const bool countsDown = m_target && m_schedule.countsDown();
        if (countsDown != m_tick.isActive())
            countsDown ? m_tick.start() : m_tick.stop();
        if (text != m_told) {
            m_told = text;
            emit m_publisher->statusChanged(text);
        }
    }

    // The newest state goes up: the page first where it is not up yet, then
    // the results where they changed, then the result list where asked for.
    void upload() {
        if (!m_results || !m_target)
            return;
        m_schedule.started(now());
        const Standings standings = m_results();
        const QByteArray json = resultsJson(standings);
        if (json != m_json) {
            m_json = json;
            // The time, so that a page open before the program started again still sees a change.
            m_version = quint64(QDateTime::currentMSecsSinceEpoch());
        }
        UploadResult result;
        // The page names the title before its script has read the results: a new title, a new page.
        if (standings.title != m_pageTitle)
            m_pageUp = false;
        if (!m_pageUp) {
            for (const PublishedFile& file : pageFiles(standings, m_version))
                if (result = m_target->upload(file); !result.ok)
                    break;
            m_pageUp = result.ok;
            if (m_pageUp)
                m_pageTitle = standings.title;
        }
        if (result.ok && json != m_uploaded) {
            result = m_target->upload(resultsFile(standings, m_version));
            if (result.ok)
                m_uploaded = json;
        }
        if (result.ok && m_settings.resultListPdf && json != m_pdfUploaded) {
            result = uploadResultList(standings);
            if (result.ok)
                m_pdfUploaded = json;
        }
        if (m_cancel->load() || m_settingsNumber->load() != m_number)
            return; // ended for the program's end or new settings, which come next
        if (result.ok)
            m_schedule.succeeded(QDateTime::currentDateTime());
        else if (m_schedule.failed(now(), QDateTime::currentDateTime(), result.hard, result.reason))
            emit m_publisher->failedHard(result.reason);
        plan();
    }

    // The PDF writer wants a path, so the list takes a detour through a temporary folder that
    // disappears on return. Failures before the upload are not hard ones.
    UploadResult uploadResultList(const Standings& standings) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ergebnisliste.pdf"));
        try {
            writeResultListPdf(path, standings.title, standings.classes, QDate::currentDate());
        } catch (const AppError& e) {
            return {false, false, e.message(), {}};
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {false, false, QStringLiteral("Die Ergebnisliste lässt sich nicht lesen"), {}};
        return m_target->upload({QStringLiteral("ergebnisliste.pdf"), file.readAll(),
                                 "application/pdf", "public, max-age=30"});
    }

    const std::atomic<bool>* m_cancel;
    const std::atomic<unsigned>* m_settingsNumber;
    Publisher* m_publisher;
    QElapsedTimer m_clock;
    QTimer m_next, m_tick;
    PublishSettings m_settings;
    unsigned m_number = 0; // of the settings, as the publisher counts them
    std::unique_ptr<UploadTarget> m_target;
    PublishSchedule m_schedule;
    std::function<Standings()> m_results;
    bool m_pageUp = false;
    QString m_pageTitle;
    QByteArray m_json, m_uploaded, m_pdfUploaded;
    quint64 m_version = 0;
    QString m_told;
};

Publisher::Publisher(QObject* parent)
    : QObject(parent)
    , m_worker(new PublishWorker(&m_cancel, &m_settingsNumber, this)) {
    m_thread.setObjectName(QStringLiteral("Veröffentlichen"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Qt names the thread after the object (ps, top); it gives way to every other.
    connect(&m_thread, &QThread::started, m_worker, [] { lowerThreadPriority(); });
    m_thread.start(QThread::LowestPriority);
}

Publisher::~Publisher() {
    // Set before quit(), which takes effect only once the event loop has control again, and a
    // blocking upload holds it. wait() then keeps m_cancel alive until the worker no longer reads
    // it.
    m_cancel = true; // an upload under way ends at once
    m_thread.quit();
    m_thread.wait();
}

void Publisher::configure(const PublishSettings& settings) {
    if (settings != m_settings) // the upload under way is for the old settings: it ends now
        ++m_settingsNumber;
    m_settings = settings;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, settings, n = m_settingsNumber.load()] {
        w->configure(settings, n);
    });
}

// The closure owns the function, as the caller's argument is gone by the time the worker runs it.
void Publisher::publish(std::function<Standings()> results) {
    QMetaObject::invokeMethod(m_worker,
                              [w = m_worker, r = std::move(results)] { w->take(std::move(r)); });
}
