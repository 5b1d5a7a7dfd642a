#pragma once

#include "journal/JournalReplay.h"

class QWidget;

// A journal's race brought back behind a progress bar once it takes longer
// than a moment: a long race day's journal takes seconds, and the window stays
// painted meanwhile. Throws what the replay throws.
std::optional<RestoredRace> restoreShowingProgress(QWidget* parent, const QByteArray& text,
                                                   const QString& path, const QString& bootId);
