#pragma once

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "InterfaceFont.h"

// Building forms at fixed places, as their designs give them.

template <class W> W* make(QWidget* parent, QRect geometry) {
    auto* w = new W(parent);
    w->setGeometry(geometry);
    return w;
}

// A label sized to its text, its top-left corner at `at`.
inline QLabel* label(QWidget* parent, QPoint at, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->adjustSize();
    l->move(at);
    return l;
}

inline QLabel* label(QWidget* parent, QPoint at, const QString& text) {
    return label(parent, at, text, parent->font());
}

// The file chosen; empty when the dialog was cancelled.
inline QString chosenFile(QFileDialog* dialog) {
    const int answer = dialog->exec();
    // A name typed and taken with Enter can leave the name completer's list
    // open over the window after the dialog has gone.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        completer->popup()->hide();
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

// The frame of a fixed-size dialog: title, system menu and close box, with a
// minimise button where the design has one, and never a maximise button.
inline Qt::WindowFlags fixedDialogFrame(bool minimise) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint |
                            Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimise)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}
