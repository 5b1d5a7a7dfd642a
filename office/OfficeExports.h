#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The office exports: a new document or workbook of the protocol each time,
// opened in the program the desktop has for it.
// `now` names the file and dates the document.
void exportToWord(const QString& title, const QList<QStringList>& protocol, const QDateTime& now);
void exportToExcel(const QString& title, const QList<QStringList>& protocol, const QDateTime& now);
