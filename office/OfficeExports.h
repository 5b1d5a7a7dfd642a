#pragma once

#include <QString>
#include <QStringList>

// The office exports: a new document or workbook of the protocol each time,
// opened in the program the desktop has for it.
void exportToWord(const QString& title, const QList<QStringList>& protocol);
void exportToExcel(const QString& title, const QList<QStringList>& protocol);
