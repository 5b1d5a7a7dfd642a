#pragma once

#include <QString>

// The title field's default: it names no race.
inline const QString kDefaultTitle = QStringLiteral("Titul:");

// The race's name as file names, lists and questions give it: empty for none.
inline QString raceName(const QString& title) {
    return title == kDefaultTitle ? QString() : title;
}
