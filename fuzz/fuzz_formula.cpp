// Any bytes as a formula as a workbook keeps it, worked out over cells that
// hold every kind of value, some of them unknown.
#include "starters/FormulaEvaluator.h"

namespace {

class Cells : public FormulaCells {
public:
    FormulaValue value(const QString& sheet, int col, int row) override {
        switch ((col + row + int(sheet.size())) % 7) {
        case 0:
            return {};
        case 1:
            return FormulaValue::ofNumber(col * 1e6 - row);
        case 2:
            return FormulaValue::ofText(QStringLiteral(" Müller,  Anna 🚀 "));
        case 3:
            return FormulaValue::ofBoolean(row % 2 == 0);
        case 4:
            return FormulaValue::ofError(QStringLiteral("#N/A"));
        case 5:
            return FormulaValue::ofText(QStringLiteral("3,5"));
        default:
            throw FormulaUnknown{};
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384)
        return 0;
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Cells cells;
    evaluateFormula(formula, cells, false);
    evaluateFormula(formula, cells, true);
    return 0;
}
