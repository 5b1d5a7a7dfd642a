#pragma once

#include "platform/Progress.h"
#include "protocol/Standings.h"

#include <QDate>

// The participants who get a certificate: those placed 1 to `places` in their
// class, class by class, best first.
QList<Standing> certificateEntries(const QList<ClassStandings>& classes, int places);

// One A4 page per entry: the race's title, the name, club, class, place and
// total time large and centred, the date and a line to sign on. Throws
// AppError when the file cannot be written or there is no one to certify.
// `progress` counts the pages.
void writeCertificatesPdf(const QString& path, const QString& title, const QList<Standing>& entries,
                          const QDate& date, const Progress& progress = {});
