#include "RestoreOffer.h"

#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/ErrorBox.h"
#include "timing/TimingDesk.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <QTimer>

void offerRestore(ConfirmDialog& confirm, TimingDesk& desk, const Race& race, const Clock& clock,
                  QStatusBar* statusBar) {
    const auto journal = RaceJournal::unfinished();
    if (!journal)
        return;
    if (!confirm.yes(64, journal->question())) {
        RaceJournal::markDeclined(journal->path, clock.nowMs(), clock.wallTime());
        return;
    }
    const auto restored = restoredRace(journal->path, clock.bootId());
    if (!restored)
        return;
    desk.restore(restored->protocol);
    statusBar->showMessage(restoredSummary(race, clock.nowMs()), 60000);
    // Said once the window is ready, not in the middle of activation.
    if (!restored->skipped.isEmpty())
        QTimer::singleShot(0, statusBar,
                           [text = skippedText(restored->skipped)] { showErrorBox(text); });
    if (restored->lostRun)
        QTimer::singleShot(0, statusBar,
                           [text = lostRunText(restored->lostStartNumber)] { showErrorBox(text); });
}

void reportJournalFailure(const QString& error) {
    const QString message =
        QStringLiteral("Das Rennjournal kann nicht geschrieben werden: %1. Die Zeitnahme geht "
                       "weiter; speichern Sie das Protokoll von Hand.")
            .arg(error);
    QTimer::singleShot(0, qApp, [message] { showErrorBox(message); });
}
