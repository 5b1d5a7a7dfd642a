/*
 * Asks into which other run of the same row a time should go, and returns that choice as a
 * TimeMove without touching the table. The cell is checked first, then its column gives the run
 * the time comes from, and the box offers the remaining runs with the times they already hold.
 */
#include "MoveTimeDialog.h"

#include "platform/FormBuilder.h"
#include "protocol/Race.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <algorithm>

// The row is checked before the cell is read, so the order of the conditions matters. Row 0 never
// counts as holding a time.
bool holdsRunTime(const Race& race, int row, int column) {
    return isRunColumn(column) && row >= 1 && row < race.rowCount() &&
           !race.cell(column, row).isEmpty();
}

std::optional<TimeMove> chooseTimeMove(const Race& race, int row, int column, QWidget* parent) {
    if (!holdsRunTime(race, row, column))
        return std::nullopt;
    // Relies on the run columns standing in the same order as the Run values, without gaps: one
    // column after the pre-run's gives the Run value one higher.
    const Run from = Run(column - runColumnOf(Run::PreRun) + int(Run::PreRun)); // the column's run
    const QString number = race.cell(Column::StartNumber, row);
    const QString name = race.cell(Column::Name, row);
    // The start number decides: without one the row is named instead, even if it has a name.
    const QString whose = number.isEmpty() ? QStringLiteral("ohne Startnummer (Zeile %1)").arg(row)
                          : name.isEmpty() ? QStringLiteral("von %1").arg(number)
                                           : QStringLiteral("von %1 (%2)").arg(number, name);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MoveTimeDialog"));
    dialog.setWindowTitle(QStringLiteral("Zeit in anderen Lauf verschieben"));
    dialog.setWindowFlags(fixedDialogFrame(false));
    dialog.setFixedSize(380, 120);
    label(&dialog, {12, 16},
          QStringLiteral("Zeit %1 %2 in %3").arg(race.cell(column, row), whose, runName(from)))
        ->setObjectName(QStringLiteral("Label1"));
    label(&dialog, {12, 50}, QStringLiteral("gehört in:"));
    auto* runs = make<QComboBox>(&dialog, {110, 46, 258, 24});
    runs->setObjectName(QStringLiteral("RunBox"));
    // The run still empty is the likely one: a run forgotten to choose.
    int empty = -1;
    for (Run run : {Run::PreRun, Run::Run1, Run::Run2}) {
        if (run == from)
            continue;
        const QString there = race.cell(runColumnOf(run), row);
        runs->addItem(there.isEmpty()
                          ? runName(run)
                          : QStringLiteral("%1 – dort steht %2").arg(runName(run), there),
                      int(run));
        // Keeps the box index, not the run, as the skipped run shifts the two apart. Coming from
        // Run1 with PreRun filled and Run2 empty, Run2 is item 1, so this becomes 1.
        if (there.isEmpty() && empty < 0)
            empty = runs->count() - 1;
    }
    // If both other runs hold times, -1 becomes 0 and the first one is preselected.
    runs->setCurrentIndex(std::max(empty, 0));
    auto* ok = make<QPushButton>(&dialog, {110, 84, 75, 25});
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = make<QPushButton>(&dialog, {293, 84, 75, 25});
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setText(QStringLiteral("Abbrechen"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TimeMove{row, from, Run(runs->currentData().toInt())};
}
