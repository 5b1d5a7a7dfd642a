#pragma once

#include "SheetText.h"
#include "formats/ReadWatch.h"

#include <QByteArray>
#include <QString>

// The workbook's active sheet, .xls or .xlsx told apart by their content;
// the cells within `window`. Throws AppError naming the file when it cannot
// be read, ReadingStopped when `watch` stopped it.
SheetText readActiveSheet(const QString& path, SheetWindow window = {},
                          const ReadWatch& watch = {});

// The same for a workbook read into memory; `name` names it in messages.
// The file's bytes are taken: a large .xls is let go of once its workbook is out of it.
SheetText readWorkbook(QByteArray file, const QString& name, SheetWindow window = {},
                       const ReadWatch& watch = {});
