#!/usr/bin/env python3
"""An .xlsx read by openpyxl, a reader that is not the program's writer.

read_xlsx.py BOOK [RANGE COPY]

Prints every cell of the active sheet that holds something, a line each:
"cell", its reference, its kind (text, number, duration), its value (a
duration in hundredths of a second) and its number format; then "width",
each column's letter and width. With RANGE ("E5:E9") and COPY, writes the
book to COPY with =SUM(RANGE) under the range, in its first cell's format,
for an office program to compute.
"""
import datetime
import sys

import openpyxl

sys.stdout.reconfigure(encoding="utf-8")
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
for row in sheet.iter_rows():
    for cell in row:
        value = cell.value
        if value is None:
            continue
        if isinstance(value, datetime.timedelta):
            kind, text = "duration", str(round(value.total_seconds() * 100))
        elif isinstance(value, (int, float)) and not isinstance(value, bool):
            kind, text = "number", repr(value)
        elif isinstance(value, str):
            kind, text = "text", value
        else:
            kind, text = type(value).__name__, str(value)
        print("\t".join(["cell", cell.coordinate, kind, text, cell.number_format]))
for letter, column in sorted(sheet.column_dimensions.items()):
    print("\t".join(["width", letter, repr(column.width)]))

if len(sys.argv) > 3:
    first, last = sys.argv[2].split(":")
    below = sheet[last].offset(row=1)
    below.value = "=SUM(%s)" % sys.argv[2]
    below.number_format = sheet[first].number_format
    book.save(sys.argv[3])
