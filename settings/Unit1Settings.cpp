// The main window's side of the settings.
#include "ColorRef.h"
#include "SettingsStore.h"
#include "Unit4.h"
#include "timing/Unit1.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

void setRole(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

void TForm1::ApplySettings() {
    setRole(Label1, QPalette::WindowText, fromColorRef(FRegistry->readInt(QStringLiteral("Color1"))));
    setRole(Label2, QPalette::WindowText, fromColorRef(FRegistry->readInt(QStringLiteral("Color2"))));
    const QColor display = fromColorRef(FRegistry->readInt(QStringLiteral("Color3")));
    for (QWidget* w : {static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label2)})
        setRole(w, QPalette::Window, display);
    Edit1->setText(FRegistry->readString(QStringLiteral("Titul")));
}

// The port is closed while the dialog is open and opened again from the
// stored value after it, however the dialog was left.
void TForm1::OptionSBClick() {
    FComHandle.close();
    OptionSB->setChecked(true);
    Form4->exec();
    OptionSB->setChecked(false);
    openStoredPort(FRegistry->readInt(QStringLiteral("COM")));
}
