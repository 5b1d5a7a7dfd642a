#pragma once

#include "protocol/RaceEvent.h"

#include <QDialog>
#include <optional>

class QTreeWidget;

// "Rennjournal öffnen…": the journals of this computer, newest first, each
// named by its race; for the one chosen, its end and every change of the
// protocol it records. The race as it stood there comes back as a protocol
// opened, with its changes unsaved, so that Ctrl+Z takes the opening back.
class JournalChooser : public QDialog {
    Q_OBJECT
public:
    JournalChooser(QString folder, QWidget* parent = nullptr);

    // Shows the journals; the protocol chosen, or none.
    std::optional<RaceEvents::NewProtocol> choose(const QString& bootId);

private:
    void listJournals();
    void listSteps();

    QString m_folder;
    QTreeWidget* m_journals;
    QTreeWidget* m_steps;
};
