#!/usr/bin/env python3
"""Makes mixed.xls and mixed.xlsx from mixed.fods with LibreOffice (python3-uno,
libreoffice-calc-nogui), then puts the second sheet in front: a converter
without a window keeps the first one active, whatever the source says.
Run: PYTHONPATH=/usr/lib/libreoffice/program python3 make_mixed.py"""
import os, shutil, subprocess, time, zipfile
import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


here = os.path.dirname(os.path.abspath(__file__))
office = subprocess.Popen(["soffice", "--headless", "--norestore",
                           "--accept=socket,host=localhost,port=2002;urp;"])
for _ in range(60):
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        ctx = resolver.resolve("uno:socket,host=localhost,port=2002;urp;StarOffice.ComponentContext")
        break
    except Exception:
        time.sleep(0.5)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
url = uno.systemPathToFileUrl(os.path.join(here, "mixed.fods"))
doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
for name, flt in (("mixed.xls", "MS Excel 97"), ("mixed.xlsx", "Calc MS Excel 2007 XML")):
    doc.storeToURL(uno.systemPathToFileUrl(os.path.join(here, name)),
                   (prop("FilterName", flt),))
doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
office.wait(timeout=30)

# .xls: the first WINDOW1 record's sheet in front (itabCur, at byte 10 of its data)
for name in ("mixed.xls",):
    xls = bytearray(open(os.path.join(here, name), "rb").read())
    at = xls.find(b"\x3d\x00\x12\x00")
    xls[at + 14:at + 16] = b"\x01\x00"
    open(os.path.join(here, name), "wb").write(xls)

# .xlsx: activeTab and the sheets' tabSelected
src = os.path.join(here, "mixed.xlsx")
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(src + ".new", "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/workbook.xml":
            data = data.replace(b'activeTab="0"', b'activeTab="1"')
        elif item.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b'tabSelected="true"', b'tabSelected="false"')
        elif item.filename == "xl/worksheets/sheet2.xml":
            data = data.replace(b'tabSelected="false"', b'tabSelected="true"')
        zout.writestr(item, data)
shutil.move(src + ".new", src)
