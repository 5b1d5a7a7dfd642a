// The main window's side of the settings.
#include "SettingsStore.h"
#include "timing/Unit1.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

// Stored colours are Windows colour references: red in the lowest byte.
QColor fromColorRef(int ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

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

void TForm1::OptionSBClick() {}
