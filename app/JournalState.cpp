/*
 * Shows a journal problem in a label and has the recorder try again until it is gone. The recorder
 * reports through the callback set here: a text shows the label and starts the timer, an empty one
 * hides and stops them.
 */
#include "JournalState.h"

#include "journal/RaceRecorder.h"

#include <QLabel>

JournalState::JournalState(RaceRecorder& recorder, QLabel* label, QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_label(label) {
    QPalette red = m_label->palette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    m_label->setPalette(red);
    m_label->hide();
    m_retry.setInterval(1000);
    connect(&m_retry, &QTimer::timeout, this, [this] { m_recorder.retry(); });
    m_recorder.setStateReport([this](const QString& problem) { show(problem); });
}

void JournalState::show(const QString& problem) {
    m_label->setText(QStringLiteral("Journal kann nicht geschrieben werden: %1").arg(problem));
    m_label->setToolTip(m_label->text());
    m_label->setVisible(!problem.isEmpty());
    // A timer already running is left alone, since a restart would put off the next try.
    if (problem.isEmpty())
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start();
}
