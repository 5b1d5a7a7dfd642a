/*
 * Lets the operator pick a race journal and a point in it, and turns the two into a protocol to
 * open. choose() fills the upper list, whose current row drives listSteps() by signal, then runs
 * the dialog and replays the chosen stretch. The rows carry what the replay needs: the path in the
 * upper list, the length in the lower. Each stage reads the file afresh, so no contents are kept
 * between them.
 */
#include "JournalChooser.h"

#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
#include "platform/FileIo.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPath = Qt::UserRole;       // a journal's file
constexpr int kLength = Qt::UserRole + 1; // a step's length of journal; -1: its end
constexpr int kListed = 100;              // the newest journals; older ones are a race long gone

QTreeWidget* list(QWidget* parent, const QString& name, const QString& accessibleName,
                  const QStringList& header) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setAccessibleName(accessibleName);
    tree->setHeaderLabels(header);
    tree->setRootIsDecorated(false);
    tree->setAllColumnsShowFocus(true);
    tree->header()->setStretchLastSection(true);
    return tree;
}

} // namespace

JournalChooser::JournalChooser(QString folder, QWidget* parent)
    : QDialog(parent)
    , m_folder(std::move(folder)) {
    setObjectName(QStringLiteral("JournalChooser"));
    setWindowTitle(QStringLiteral("Rennjournal öffnen"));
    resize(640, 460);
    m_journals =
        list(this, QStringLiteral("Journals"), QStringLiteral("Rennjournal"),
             {QStringLiteral("Begonnen"), QStringLiteral("Titel"), QStringLiteral("Teilnehmer"),
              QStringLiteral("Zeiten"), QStringLiteral("Zuletzt")});
    m_steps = list(this, QStringLiteral("Steps"), QStringLiteral("Wiederherstellen, wie es stand"),
                   {QStringLiteral("Uhrzeit"), QStringLiteral("Stand")});
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Öffnen"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OpenButton"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Rennjournal:"), this));
    layout->addWidget(m_journals, 3);
    layout->addWidget(new QLabel(QStringLiteral("Wiederherstellen, wie es stand:"), this));
    layout->addWidget(m_steps, 2);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Keeps the steps in line with the journal chosen above. When the upper list loses its current
    // row, listSteps() just empties the lower one.
    connect(m_journals, &QTreeWidget::currentItemChanged, this, [this] { listSteps(); });
    connect(m_steps, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

void JournalChooser::listJournals() {
    m_journals->clear();
    // The cut comes before files without a summary are skipped, so fewer than kListed rows can
    // appear even when older journals exist.
    for (const QString& path : RaceJournal::journals(m_folder).mid(0, kListed)) {
        const auto summary = journalSummary(readWholeFile(path));
        if (!summary)
            continue;
        auto* item = new QTreeWidgetItem(
            m_journals,
            {summary->begun.toString(QStringLiteral("dd.MM.yyyy HH:mm")), summary->title,
             QString::number(summary->participants), QString::number(summary->times),
             summary->lastChange.toString(QStringLiteral("dd.MM. HH:mm"))});
        item->setData(0, kPath, path);
    }
    // Making the first row current fills the steps through the signal. Without journals the item
    // is null and the steps stay empty.
    m_journals->setCurrentItem(m_journals->topLevelItem(0));
    for (int c = 0; c < m_journals->columnCount(); ++c)
        m_journals->resizeColumnToContents(c);
}

// Its end first, then its changes, the latest at the top.
void JournalChooser::listSteps() {
    m_steps->clear();
    const QTreeWidgetItem* journal = m_journals->currentItem();
    if (!journal)
        return;
    auto* end = new QTreeWidgetItem(m_steps, {QString(), QStringLiteral("Ende des Journals")});
    end->setData(0, kLength, -1);
    const QList<JournalStep> steps =
        journalSteps(readWholeFile(journal->data(0, kPath).toString()));
    // Walked backwards to put the latest on top: steps A, B, C give the rows end, C, B, A.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        auto* item = new QTreeWidgetItem(
            m_steps, {step->time.toString(QStringLiteral("HH:mm:ss")), step->what});
        // Stored as qlonglong to match toLongLong() in choose(), where the end's -1 must stay
        // apart from real lengths, 0 included.
        item->setData(0, kLength, qlonglong(step->length));
    }
    // The end is preselected, so Öffnen without picking a step restores the whole journal.
    m_steps->setCurrentItem(end);
    m_steps->resizeColumnToContents(0);
}

std::optional<RaceEvents::NewProtocol> JournalChooser::choose(const QString& bootId) {
    listJournals();
    // The current items are checked too, because the dialog can be accepted with empty lists.
    if (exec() != QDialog::Accepted || !m_journals->currentItem() || !m_steps->currentItem())
        return std::nullopt;
    const QString path = m_journals->currentItem()->data(0, kPath).toString();
    const qlonglong length = m_steps->currentItem()->data(0, kLength).toLongLong();
    QByteArray text = readWholeFile(path);
    // A length of 5000 keeps the first 5000 bytes; -1 keeps the whole text, including anything
    // written since the steps were listed.
    if (length >= 0)
        text.truncate(length);
    const auto restored = restoredRace(text, path, bootId);
    // No race could be restored from the text; the caller gets the same empty result as after
    // Abbrechen.
    if (!restored)
        return std::nullopt;
    // The table's run goes on as it is: a car of the journal's past is not on the course now.
    RaceEvents::NewProtocol opened = restored->protocol;
    opened.kind = NewProtocolKind::Opened;
    opened.reason = QStringLiteral("Rennjournal geöffnet: %1").arg(path);
    opened.run.reset();
    opened.unsaved = true;
    return opened;
}
