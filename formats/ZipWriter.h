#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a zip archive (the container of .docx) of these members, in order.
// Throws AppError.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members);
