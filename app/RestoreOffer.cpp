/*
 * Offers to bring back a race from an unfinished journal, and reports when the journal cannot be
 * written. The journal is read and replayed before the question is asked, because the question
 * names the race found in it. Only a yes passes the result on to the desk; notices about the
 * replay follow from the event loop.
 */
#include "RestoreOffer.h"

#include "JournalProgress.h"
#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/ErrorBox.h"
#include "platform/FileIo.h"
#include "timing/TimingDesk.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <QTimer>

namespace {

// The race named, so that the operator knows which one comes back.
QString restoreQuestion(const RaceJournal::Unfinished& journal,
                        const std::optional<JournalSummary>& summary) {
    // A journal that could not be replayed has no summary, so the question falls back to a general
    // word.
    const QString race = summary ? journalDescription(*summary) : QStringLiteral("Protokoll");
    return journal.unsavedAtNormalEnd
               ? QStringLiteral(
                     "Das letzte Protokoll wurde nicht gespeichert: %1 – wiederherstellen?")
                     .arg(race)
               : QStringLiteral("%1 – wiederherstellen?").arg(race);
}

} // namespace

void offerRestore(ConfirmDialog& confirm, TimingDesk& desk, const Race& race, const Clock& clock,
                  QStatusBar* statusBar) {
    const auto journal = RaceJournal::unfinished();
    if (!journal)
        return;
    // Read once: what the question names is what comes back.
    const auto restored = restoreShowingProgress(statusBar->window(), readWholeFile(journal->path),
                                                 journal->path, clock.bootId());
    if (!confirm.yes(72, restoreQuestion(*journal, restored ? std::optional(restored->summary)
                                                            : std::nullopt))) {
        // Reached on a no even if the replay gave nothing, since the question is asked in both
        // cases.
        RaceJournal::markDeclined(journal->path, clock.nowMs(), clock.wallTime());
        return;
    }
    // A yes without a replayed protocol ends here, with the desk untouched.
    if (!restored)
        return;
    // Must come before the summary below, which is made from the race as it then stands. The
    // message stays for 60000 ms, one minute.
    desk.restore(restored->protocol);
    statusBar->showMessage(restoredSummary(race, clock.nowMs()), 60000);
    // Said once the window is ready, not in the middle of activation.
    if (!restored->skipped.isEmpty())
        QTimer::singleShot(0, statusBar,
                           [text = skippedText(restored->skipped)] { showNotice(text); });
    // The text is built now and captured by value, because the replay result is gone when the
    // timer fires.
    if (!restored->noted.isEmpty())
        QTimer::singleShot(0, statusBar, [text = notedText(restored->noted)] { showNotice(text); });
    if (!restored->lostRuns.isEmpty())
        QTimer::singleShot(0, statusBar,
                           [text = lostRunText(restored->lostRuns)] { showNotice(text); });
}

void reportJournalFailure(const QString& error) {
    const QString message =
        QStringLiteral("Das Rennjournal kann nicht geschrieben werden: %1. Die Zeitnahme geht "
                       "weiter; speichern Sie das Protokoll von Hand.")
            .arg(error);
    // Returns at once: the box appears from the event loop, so the caller is not held up while it
    // is open.
    QTimer::singleShot(0, qApp, [message] { showNotice(message); });
}
