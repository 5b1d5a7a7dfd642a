#pragma once

#include "UploadTarget.h"
#include "protocol/Standings.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

class PublishWorker;

// Publishes the results to the web in a thread of its own at the lowest
// priority: the spectators' page once after each start and after the
// settings change, the results after every change, only ever the newest
// state, never more than one upload at a time. Nothing here waits for the
// network in the caller's thread.
class Publisher : public QObject {
    Q_OBJECT
public:
    explicit Publisher(QObject* parent = nullptr);
    ~Publisher() override;

    // Publishing to where the settings say, from now on; off without an address.
    void configure(const PublishSettings& settings);
    // The newest results: `results` runs in the publishing thread and must
    // hold copies, not references to what the window may change meanwhile.
    void publish(std::function<Standings()> results);

signals:
    // What the status bar says ("Online: 14:03:12 veröffentlicht"); empty when off.
    void statusChanged(const QString& text);
    // A failure only the settings mend, told once.
    void failedHard(const QString& reason);

private:
    QThread m_thread;
    PublishWorker* m_worker;
    std::atomic<bool> m_cancel = false;
    // Counts the changes of the settings: an upload for older ones ends at once.
    std::atomic<unsigned> m_settingsNumber = 0;
    PublishSettings m_settings;
};
