#!/usr/bin/env python3
"""Makes protected workbooks with LibreOffice (python3-uno, libreoffice-calc-nogui):
geschuetzt-libreoffice.xls, its structure protected without a password to open
(saved encrypted with the password of files that have none), and
passwort-libreoffice.xls, with the password to open "Geheim1".
Run: /usr/bin/python3 make_protected.py"""
import os, subprocess, tempfile, time
import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as profile:
    office = subprocess.Popen(["soffice", "--headless", "--norestore",
                               "-env:UserInstallation=file://" + profile,
                               "--accept=socket,host=localhost,port=2004;urp;"])
    for _ in range(60):
        try:
            local = uno.getComponentContext()
            resolver = local.ServiceManager.createInstanceWithContext(
                "com.sun.star.bridge.UnoUrlResolver", local)
            ctx = resolver.resolve("uno:socket,host=localhost,port=2004;urp;StarOffice.ComponentContext")
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    rows = [("StNr.", "Name, Vorname", "Klasse", "Verein"), (1, "Berg, Anna", "A", "SC Talheim"),
            (2, "Kurz, Ben", "B", "RV Berg")] + [(n, "Läufer %d" % n, "C", "TSV") for n in range(3, 80)]
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            cell = sheet.getCellByPosition(c, r)
            if isinstance(v, str):
                cell.setString(v)
            else:
                cell.setValue(v)
    doc.protect("")
    doc.storeToURL(uno.systemPathToFileUrl(os.path.join(here, "geschuetzt-libreoffice.xls")),
                   (prop("FilterName", "MS Excel 97"),))
    doc.unprotect("")
    doc.storeToURL(uno.systemPathToFileUrl(os.path.join(here, "passwort-libreoffice.xls")),
                   (prop("FilterName", "MS Excel 97"), prop("Password", "Geheim1")))
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
    office.wait(timeout=30)
