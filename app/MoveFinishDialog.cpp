/*
 * Lets the operator pick, in a modal dialog, which finish time belongs to which car, and returns
 * the pair without changing the race. The two boxes hold indexes into a copy of the run's state as
 * item data, and after OK these indexes are turned back into entries of the same copy. The choice
 * in the first box decides what the second one offers.
 */
#include "MoveFinishDialog.h"

#include "platform/FormBuilder.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

std::optional<FinishMove> chooseFinishMove(const RunState& now, QWidget* parent) {
    // The barriers book on while the dialog is open: it chooses from the
    // course as it was, and the race refuses what has gone since.
    const RunState run = now;
    if (run.finished.isEmpty())
        return std::nullopt;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MoveFinishDialog"));
    dialog.setWindowTitle(QStringLiteral("Ziel verschieben"));
    dialog.setWindowFlags(fixedDialogFrame(false));
    dialog.setFixedSize(360, 120);
    label(&dialog, {12, 16}, QStringLiteral("Zielzeit von:"));
    auto* finishes = make<QComboBox>(&dialog, {110, 12, 238, 24});
    finishes->setObjectName(QStringLiteral("FinishBox"));
    finishes->setAccessibleName(QStringLiteral("Zielzeit von"));
    label(&dialog, {12, 50}, QStringLiteral("gehört zu:"));
    auto* cars = make<QComboBox>(&dialog, {110, 46, 238, 24});
    cars->setObjectName(QStringLiteral("CarBox"));
    cars->setAccessibleName(QStringLiteral("gehört zu"));
    // Newest first: the finish to move is mostly the last.
    for (qsizetype i = run.finished.size() - 1; i >= 0; --i) {
        const FinishedCar& f = run.finished.at(i);
        finishes->addItem(
            QStringLiteral("%1 – %2 (%3)")
                .arg(carNumberText(f.car.startNumber), f.time.text(), runName(f.car.run)),
            int(i));
    }
    // Rebuilt for each chosen finish, so that a finish can't be given to its own car. The item
    // data tells the lists apart: x is 0 for the course and 1 for the finished cars, y is the
    // index there. With two cars on the course and three finishes, choosing finish 2 offers (0,0),
    // (0,1), (1,1), (1,0).
    const auto fillCars = [&] {
        cars->clear();
        const int from = finishes->currentData().toInt();
        for (qsizetype i = 0; i < run.course.size(); ++i)
            cars->addItem(QStringLiteral("%1 – auf der Strecke")
                              .arg(carNumberText(run.course.at(i).startNumber)),
                          QPoint(0, int(i)));
        for (qsizetype i = run.finished.size() - 1; i >= 0; --i)
            if (i != from)
                cars->addItem(QStringLiteral("%1 – im Ziel mit %2")
                                  .arg(carNumberText(run.finished.at(i).car.startNumber),
                                       run.finished.at(i).time.text()),
                              QPoint(1, int(i)));
    };
    // The first finish was selected while the box was being filled, before the signal was
    // connected, so the first fill has to be called by hand.
    fillCars();
    QObject::connect(finishes, &QComboBox::currentIndexChanged, &dialog, fillCars);
    auto* ok = make<QPushButton>(&dialog, {110, 84, 75, 25});
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = make<QPushButton>(&dialog, {273, 84, 75, 25});
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setText(QStringLiteral("Abbrechen"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // With one finish and an empty course there is no car to choose. OK then counts as cancelling,
    // as the lookups below need a valid index.
    if (dialog.exec() != QDialog::Accepted || cars->currentIndex() < 0)
        return std::nullopt;
    const FinishedCar& moved = run.finished.at(finishes->currentData().toInt());
    const QPoint to = cars->currentData().toPoint();
    if (to.x() == 0)
        return FinishMove{moved, run.course.at(to.y())};
    // A finished car keeps its CarOnCourse entry, so both lists yield the same type.
    return FinishMove{moved, run.finished.at(to.y()).car};
}
