#pragma once

#include "RunState.h"

#include <QStringList>

// The order the participants start a run in: the starter list's, or for
// Lauf2 the reverse of Lauf1's (the fastest of Lauf1 last; those without a
// time in Lauf1 first, as the starter list has them).
enum class StartOrder { StarterList, Run2ReversedRun1 };
QStringList startOrder(const QStringList& startNumbers, const QList<ProtocolRow>& rows, Run run,
                       StartOrder order);

// The participant after `after` in `order` who has neither a time nor a mark
// in `run` and is not on the course, from the top again past the end; empty
// when nobody is left.
QString nextStarter(const QStringList& order, const QList<ProtocolRow>& rows,
                    const QList<CarOnCourse>& course, Run run, const QString& after);
