#pragma once

#include <QRandomGenerator>
#include <QString>

// The name a file goes up under before it takes its place: hidden, and
// another for every upload, so that two programs never write into one.
inline QString temporaryName(const QString& name) {
    return QStringLiteral(".%1.%2.tmp").arg(name).arg(QRandomGenerator::global()->generate());
}
