#!/usr/bin/env python3
"""Makes workbooks as office programs write them:
formats-gnumeric.xls/.xlsx and starters-000-gnumeric.xls by Gnumeric (ssconvert),
formats-libreoffice.xls/.xlsx by LibreOffice from Gnumeric's .xlsx;
numbered-gnumeric.xls/.xlsx and numbered-libreoffice.xls/.xlsx: a starter list
numbered by formulas (=A2+1), with dates, error values and a formula's text result;
formats.gnumeric holds each format's code (column A), a number in it (B) and
the text the sheet shows for it under German settings (C).
dual-gnumeric.xls: one file "Excel 97 & 5.0/95", its Excel 95 copy first.
Run: python3 make_workbooks.py (needs gnumeric and libreoffice-calc-nogui)."""
import os, shutil, subprocess, tempfile
from xml.sax.saxutils import escape, quoteattr

here = os.path.dirname(os.path.abspath(__file__))

FORMATS = [
    ("000", 7, "007"),
    ("000", 1234, "1234"),
    ("0.00", 12.5, "12,50"),
    ("0.0", 3, "3,0"),
    ("#,##0", 1234567.891, "1.234.568"),
    ("#,##0.00", -1234.5, "-1.234,50"),
    ("0%", 0.5, "50%"),
    ("0.00%", 0.125, "12,50%"),
    ('#,##0.00 "€"', 12.5, "12,50 €"),
    ('#,##0.00 "€";[Red]-#,##0.00 "€"', -3, "-3,00 €"),
    ('0;(0);"null"', 0, "null"),
    ('[>=100]"viel";[<0]"neg";0', 150, "viel"),
    ("0.00E+00", 12345, "1,23E+04"),
    ("dd.mm.yyyy", 45413, "01.05.2024"),
    ("dd.mm.yyyy hh:mm:ss", 45413.75, "01.05.2024 18:00:00"),
    ("dddd, d. mmmm yyyy", 45413, "Mittwoch, 1. Mai 2024"),
    ("hh:mm:ss", 0.520833333333333, "12:30:00"),
    ("[h]:mm:ss", 1 + 1 / 24, "25:00:00"),
    ("mm:ss.0", 70.25 / 86400, "01:10,3"),
    ("General", 3.5, "3,5"),
    ("dd/mm/yyyy", 10432, "23.07.1928"),
    ("[$-F800]dddd\\, mmmm dd\\, yyyy", 45413, "Mittwoch, 1. Mai 2024"),
    ("# ?/?", 1.5, "1 1/2"),
    ("# ??/??", 3.14159265358979, "3 14/99"),
    ("?/8", 0.375, "3/8"),
]

DUAL = [("StNr.", "Name, Vorname", "Klasse", "Verein"),
        (1, "Nowak, Łukasz", "A", "KS Łódź"),
        ("=A2+1", "Dvořák, Jiří", "B", "SK Brno")]

NUMBERED = [("StNr.", "Name, Vorname", "Geboren", "Prüfung"),
            (1, "Müller, Anna", 10432, "=1/0"),
            ("=A2+1", "Schmidt, Bernd", 36526, "=NA()"),
            ("=A3+1", "Öz, Ümit", 40000, '="x"+1'),
            ("=A4+1", "Nowak, Łukasz", 45413, '=UPPER("tsv")')]

STARTERS = [("StNr.", "Name, Vorname", "Klasse", "Verein"),
            (1, "Müller, Anna", "A", "SC Talheim"),
            (2, "Schmidt, Bernd", "B", "RV Berg"),
            (3, "Öz, Ümit", "A", "Verein & Co")]


def workbook(rows, formats):
    """A Gnumeric workbook of one sheet: rows of cells, formats[(row, col)] a cell's code."""
    cells, styles = [], []
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            text = repr(value) if isinstance(value, float) else str(value)
            if isinstance(value, str) and value.startswith("="):  # a formula
                cells.append(f'<gnm:Cell Row="{r}" Col="{c}">{escape(text)}</gnm:Cell>')
                continue
            kind = "40" if isinstance(value, (int, float)) else "60"
            cells.append(f'<gnm:Cell Row="{r}" Col="{c}" ValueType="{kind}">{escape(text)}</gnm:Cell>')
    for (r, c), code in formats.items():
        styles.append(f'<gnm:StyleRegion startCol="{c}" startRow="{r}" endCol="{c}" endRow="{r}">'
                      f'<gnm:Style Format={quoteattr(code)}/></gnm:StyleRegion>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>Blatt1</gnm:SheetName></gnm:SheetNameIndex>'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>Blatt1</gnm:Name>'
            f'<gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>{len(rows) - 1}</gnm:MaxRow>'
            '<gnm:Styles>' + "".join(styles) + '</gnm:Styles>'
            '<gnm:Cells>' + "".join(cells) + '</gnm:Cells>'
            '</gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')


def ssconvert(source, target, export):
    subprocess.run(["ssconvert", "--export-type=" + export, source, target], check=True,
                   env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))


formats = os.path.join(here, "formats.gnumeric")
with open(formats, "w", encoding="utf-8") as f:
    f.write(workbook([("Format", "Zahl", "Anzeige")] + FORMATS,
                     {(r + 1, 1): code for r, (code, _, _) in enumerate(FORMATS)}))
ssconvert(formats, os.path.join(here, "formats-gnumeric.xls"), "Gnumeric_Excel:excel_biff8")
ssconvert(formats, os.path.join(here, "formats-gnumeric.xlsx"), "Gnumeric_Excel:xlsx2")

with tempfile.TemporaryDirectory() as tmp:
    starters = os.path.join(tmp, "starters-000.gnumeric")
    with open(starters, "w", encoding="utf-8") as f:
        f.write(workbook(STARTERS, {(r, 0): "000" for r in range(1, len(STARTERS))}))
    ssconvert(starters, os.path.join(here, "starters-000-gnumeric.xls"), "Gnumeric_Excel:excel_biff8")
    dual = os.path.join(tmp, "dual.gnumeric")
    with open(dual, "w", encoding="utf-8") as f:
        f.write(workbook(DUAL, {}))
    ssconvert(dual, os.path.join(here, "dual-gnumeric.xls"), "Gnumeric_Excel:excel_dsf")

    numbered = os.path.join(tmp, "numbered.gnumeric")
    with open(numbered, "w", encoding="utf-8") as f:
        f.write(workbook(NUMBERED, {(r, 2): "dd/mm/yyyy" for r in range(1, len(NUMBERED))}))
    ssconvert(numbered, os.path.join(here, "numbered-gnumeric.xls"), "Gnumeric_Excel:excel_biff8")
    ssconvert(numbered, os.path.join(here, "numbered-gnumeric.xlsx"), "Gnumeric_Excel:xlsx2")

    for name in ("formats", "numbered"):
        for ext, flt in (("xls", "xls:MS Excel 97"), ("xlsx", "xlsx:Calc MS Excel 2007 XML")):
            subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + tmp + "/profile",
                            "--convert-to", flt, "--outdir", tmp, os.path.join(here, name + "-gnumeric.xlsx")],
                           check=True)
            shutil.move(os.path.join(tmp, name + "-gnumeric." + ext), os.path.join(here, name + "-libreoffice." + ext))
