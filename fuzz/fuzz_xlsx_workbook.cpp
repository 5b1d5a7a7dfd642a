// Any bytes as each of the XML parts that say which sheet to read and how:
// the workbook, its relations and its styles, fed straight to their readers.
#include "starters/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray workbook =
        "<workbook><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
        "<sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"b\" sheetId=\"2\" "
        "r:id=\"rId2\"/></sheets></workbook>";
    static const QByteArray relations =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& [workbookXml, relationsXml] : {std::pair{xml, relations}, {workbook, xml}}) {
        try {
            xlsxSheetToRead(workbookXml, relationsXml);
        } catch (const BadWorkbook&) {
        }
    }
    xlsxUses1904Dates(xml);
    for (const NumberFormat& format : xlsxStyleFormats(xml))
        format.show(45413.5, false);
    return 0;
}
