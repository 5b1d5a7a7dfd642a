#pragma once

#include <QString>

// A system error (errno) in German words: "Der Datenträger ist voll" for
// ENOSPC, and so on; one the program does not know by its number.
QString systemErrorText(int error);
