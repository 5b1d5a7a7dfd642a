#pragma once

#include <QString>
#include <optional>

// Why a run has no time. In order of weight: where a row has several, the
// first of these stands for the row.
enum class RunMark { Disqualified, NotFinished, NotStarted };

// The mark a run cell's text names: "NaS", "NiZ", "Disq." or the English
// "DNS", "DNF", "DSQ", in any case ("Disq" also without its dot).
std::optional<RunMark> runMarkOf(const QString& text);
// The German form the protocol shows: "NaS", "NiZ", "Disq.".
QString runMarkText(RunMark mark);
