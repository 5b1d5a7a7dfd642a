#pragma once

#include <QString>

// A formula as a file keeps it (English names, "," between arguments, a
// decimal point: "=ROUND(A2*0.5,0)") as German Excel shows it typed
// ("=RUNDEN(A2*0,5;0)"); names it does not know stay as they are.
QString germanFormula(const QString& formula);

// An error value ("#VALUE!", "#N/A") as German Excel shows it ("#WERT!", "#NV").
QString germanError(const QString& error);
