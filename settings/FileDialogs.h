#pragma once

#include <QString>

class QDate;
class QFileDialog;
class SettingsStore;

// The file the user picks in `dialog`, empty when cancelled. The dialog starts
// in the folder last used (kept in the settings), the first time in "Talfix"
// in the user's documents folder, made when missing; a save dialog offers
// `proposedName`.
QString chooseFile(QFileDialog* dialog, SettingsStore& settings,
                   const QString& proposedName = QString());

// A new file's name: "<what> <race title> <yyyy-MM-dd>.<suffix>", the title
// left out while it is the default, and without the characters a file name cannot hold.
QString proposedFileName(const QString& what, const QString& suffix, QString title,
                         const QDate& date);
