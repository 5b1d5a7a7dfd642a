#pragma once

#include <QString>

class StringTable;

// The office exports: a new document or workbook of the protocol each time,
// opened in the program the desktop has for it.
void exportToWord(const QString& title, const StringTable& protocol);
void exportToExcel(const QString& title, const StringTable& protocol);
