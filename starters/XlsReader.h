#pragma once

#include "SheetText.h"

#include <QByteArrayView>

// The active sheet of an Excel 97–2003 (or 5.0/95) workbook (.xls): the sheet
// its first window shows, else its first worksheet; the cells within
// `window`. Throws BadWorkbook.
SheetText readXls(QByteArrayView file, SheetWindow window = {});
// The same, taking the file's bytes: let go once the workbook stream is out of
// them, so that a large file is not held twice while its cells are read.
SheetText readXls(QByteArray file, SheetWindow window = {});
// The same from the workbook stream itself, as it lies in the compound file.
SheetText readXlsStream(QByteArrayView stream, SheetWindow window = {});

// Why a workbook of Excel 2.x to 4.0 (or an Excel 97 file claiming such an
// old version) is not read.
QString xlsTooOld();
