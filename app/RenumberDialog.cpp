/*
 * Builds a small modal dialog that pairs a car on the course with another start number, and
 * returns the pair without changing the race. The cars are copied at the start, and the car box
 * lists them in that same order, so its index leads back to the copy. OK stays off until a number
 * is picked.
 */
#include "RenumberDialog.h"

#include "platform/FormBuilder.h"
#include "protocol/Race.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

namespace {

// For example "12 – Name", or just "12" where no name is known.
QString named(const QString& number, const QString& name) {
    return name.isEmpty() ? number : QStringLiteral("%1 – %2").arg(number, name);
}

} // namespace

std::optional<CarRenumber> chooseRenumber(const Race& race, const CarOnCourse* chosen,
                                          QWidget* parent) {
    // The barriers book on while the dialog is open: it chooses from the
    // course as it was, and the race refuses what has gone since.
    const QList<CarOnCourse> cars = race.run().cars();
    if (cars.isEmpty())
        return std::nullopt;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("RenumberDialog"));
    dialog.setWindowTitle(QStringLiteral("Fahrzeug umnummerieren"));
    dialog.setWindowFlags(fixedDialogFrame(false));
    dialog.setFixedSize(380, 120);
    label(&dialog, {12, 16}, QStringLiteral("Fahrzeug:"));
    auto* carBox = make<QComboBox>(&dialog, {140, 12, 228, 24});
    carBox->setObjectName(QStringLiteral("CarBox"));
    QStringList out;
    for (const CarOnCourse& car : cars) {
        carBox->addItem(QStringLiteral("%1 (%2)").arg(
            named(carNumberText(car.startNumber), race.nameOf(car.startNumber)), runName(car.run)));
        // The first item added becomes current by itself, so without a match the first car stays
        // selected.
        if (chosen && car == *chosen)
            carBox->setCurrentIndex(carBox->count() - 1);
        // Collected for the number box below, which leaves out each number already on the course.
        out << car.startNumber;
    }
    label(&dialog, {12, 50}, QStringLiteral("fährt mit Start-Nr.:"));
    auto* numberBox = make<QComboBox>(&dialog, {140, 46, 228, 24});
    numberBox->setObjectName(QStringLiteral("NumberBox"));
    // The text carries the name for reading; the bare number goes along as item data, and that is
    // what is returned.
    for (const QString& number : race.startNumbers())
        if (!out.contains(number))
            numberBox->addItem(named(number, race.nameOf(number)), number);
    numberBox->setCurrentIndex(-1); // the number is the operator's to say, never a guess
    auto* ok = make<QPushButton>(&dialog, {140, 84, 75, 25});
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setEnabled(false);
    auto* cancel = make<QPushButton>(&dialog, {293, 84, 75, 25});
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setText(QStringLiteral("Abbrechen"));
    QObject::connect(numberBox, &QComboBox::currentIndexChanged, ok,
                     [ok](int index) { ok->setEnabled(index >= 0); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The index is checked again, so an accepted dialog without a number still counts as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || numberBox->currentIndex() < 0)
        return std::nullopt;
    // Relies on the car box having exactly one item per entry of cars, in the same order.
    return CarRenumber{cars.at(carBox->currentIndex()), numberBox->currentData().toString()};
}
