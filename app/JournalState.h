#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class RaceRecorder;

// While the race journal cannot be written, the state row says so in red,
// and what was kept is tried again every second, until it is on the disk.
class JournalState : public QObject {
public:
    JournalState(RaceRecorder& recorder, QLabel* label, QObject* parent);

private:
    void show(const QString& problem);

    RaceRecorder& m_recorder;
    QLabel* m_label;
    QTimer m_retry;
};
