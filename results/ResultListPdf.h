#pragma once

#include "platform/Progress.h"
#include "protocol/Standings.h"

#include <QDate>

// The result list as an A4 PDF: the race's title, "Ergebnisliste" and the date
// at the top of every page, "Seite p von P" at its foot. Throws AppError when
// the file cannot be written. `progress` counts the pages.
void writeResultListPdf(const QString& path, const QString& title,
                        const QList<ClassStandings>& classes, const QDate& date,
                        const Progress& progress = {});
