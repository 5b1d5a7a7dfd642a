#pragma once

#include "SheetText.h"

#include <QByteArray>

// The active sheet of an Office Open XML workbook (.xlsx): the sheet it was
// saved with in front. Throws BadWorkbook, or AppError naming `name` when the
// archive itself is damaged or would unpack too large.
SheetText readXlsx(const QByteArray& file, const QString& name);
