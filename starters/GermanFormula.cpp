/*
 * Translates a formula from its file form into German notation in one pass from left to right.
 * Each turn of the loop looks at one character, takes the whole run that starts there (quoted
 * text, error value, number, name) or just that character, and moves `i` past it, so nothing is
 * translated twice. Names and error values go through two lookup tables, each built on first use.
 * The only state carried between runs is the brace depth, which decides what a comma turns into.
 */
#include "GermanFormula.h"

#include <QHash>

namespace {

// The keys are in capitals, so a caller has to look up the upper-case form of a name.
const QHash<QString, QString>& germanFunctions() {
    static const QHash<QString, QString> names{
        {"ABS", "ABS"},
        {"ADDRESS", "ADRESSE"},
        {"AND", "UND"},
        {"AVERAGE", "MITTELWERT"},
        {"AVERAGEA", "MITTELWERTA"},
        {"AVERAGEIF", "MITTELWERTWENN"},
        {"AVERAGEIFS", "MITTELWERTWENNS"},
        {"CEILING", "OBERGRENZE"},
        {"CHAR", "ZEICHEN"},
        {"CHOOSE", "WAHL"},
        {"CLEAN", "SÄUBERN"},
        {"CODE", "CODE"},
        {"COLUMN", "SPALTE"},
        {"COLUMNS", "SPALTEN"},
        {"CONCAT", "TEXTKETTE"},
        {"CONCATENATE", "VERKETTEN"},
        {"COUNT", "ANZAHL"},
        {"COUNTA", "ANZAHL2"},
        {"COUNTBLANK", "ANZAHLLEEREZELLEN"},
        {"COUNTIF", "ZÄHLENWENN"},
        {"COUNTIFS", "ZÄHLENWENNS"},
        {"DATE", "DATUM"},
        {"DATEDIF", "DATEDIF"},
        {"DATEVALUE", "DATWERT"},
        {"DAY", "TAG"},
        {"DAYS", "TAGE"},
        {"EDATE", "EDATUM"},
        {"EOMONTH", "MONATSENDE"},
        {"EXACT", "IDENTISCH"},
        {"FALSE", "FALSCH"},
        {"FILTER", "FILTER"},
        {"FIND", "FINDEN"},
        {"FIXED", "FEST"},
        {"FLOOR", "UNTERGRENZE"},
        {"HLOOKUP", "WVERWEIS"},
        {"HOUR", "STUNDE"},
        {"HYPERLINK", "HYPERLINK"},
        {"IF", "WENN"},
        {"IFERROR", "WENNFEHLER"},
        {"IFNA", "WENNNV"},
        {"IFS", "WENNS"},
        {"INDEX", "INDEX"},
        {"INDIRECT", "INDIREKT"},
        {"INT", "GANZZAHL"},
        {"ISBLANK", "ISTLEER"},
        {"ISERR", "ISTFEHL"},
        {"ISERROR", "ISTFEHLER"},
        {"ISEVEN", "ISTGERADE"},
        {"ISNA", "ISTNV"},
        {"ISNUMBER", "ISTZAHL"},
        {"ISODD", "ISTUNGERADE"},
        {"ISOWEEKNUM", "ISOKALENDERWOCHE"},
        {"ISTEXT", "ISTTEXT"},
        {"LARGE", "KGRÖSSTE"},
        {"LEFT", "LINKS"},
        {"LEN", "LÄNGE"},
        {"LOOKUP", "VERWEIS"},
        {"LOWER", "KLEIN"},
        {"MATCH", "VERGLEICH"},
        {"MAX", "MAX"},
        {"MAXA", "MAXA"},
        {"MAXIFS", "MAXWENNS"},
        {"MEDIAN", "MEDIAN"},
        {"MID", "TEIL"},
        {"MIN", "MIN"},
        {"MINA", "MINA"},
        {"MINIFS", "MINWENNS"},
        {"MINUTE", "MINUTE"},
        {"MOD", "REST"},
        {"MONTH", "MONAT"},
        {"MROUND", "VRUNDEN"},
        {"NA", "NV"},
        {"NETWORKDAYS", "NETTOARBEITSTAGE"},
        {"NOT", "NICHT"},
        {"NOW", "JETZT"},
        {"OFFSET", "BEREICH.VERSCHIEBEN"},
        {"OR", "ODER"},
        {"PI", "PI"},
        {"POWER", "POTENZ"},
        {"PRODUCT", "PRODUKT"},
        {"PROPER", "GROSS2"},
        {"RAND", "ZUFALLSZAHL"},
        {"RANDBETWEEN", "ZUFALLSBEREICH"},
        {"RANK", "RANG"},
        {"RANK.AVG", "RANG.MITTELW"},
        {"RANK.EQ", "RANG.GLEICH"},
        {"REPLACE", "ERSETZEN"},
        {"REPT", "WIEDERHOLEN"},
        {"RIGHT", "RECHTS"},
        {"ROUND", "RUNDEN"},
        {"ROUNDDOWN", "ABRUNDEN"},
        {"ROUNDUP", "AUFRUNDEN"},
        {"ROW", "ZEILE"},
        {"ROWS", "ZEILEN"},
        {"SEARCH", "SUCHEN"},
        {"SECOND", "SEKUNDE"},
        {"SEQUENCE", "SEQUENZ"},
        {"SIGN", "VORZEICHEN"},
        {"SMALL", "KKLEINSTE"},
        {"SORT", "SORTIEREN"},
        {"SQRT", "WURZEL"},
        {"STDEV", "STABW"},
        {"SUBSTITUTE", "WECHSELN"},
        {"SUBTOTAL", "TEILERGEBNIS"},
        {"SUM", "SUMME"},
        {"SUMIF", "SUMMEWENN"},
        {"SUMIFS", "SUMMEWENNS"},
        {"SUMPRODUCT", "SUMMENPRODUKT"},
        {"SWITCH", "ERSTERWERT"},
        {"TEXT", "TEXT"},
        {"TEXTJOIN", "TEXTVERKETTEN"},
        {"TIME", "ZEIT"},
        {"TIMEVALUE", "ZEITWERT"},
        {"TODAY", "HEUTE"},
        {"TRIM", "GLÄTTEN"},
        {"TRUE", "WAHR"},
        {"TRUNC", "KÜRZEN"},
        {"UNIQUE", "EINDEUTIG"},
        {"UPPER", "GROSS"},
        {"VALUE", "WERT"},
        {"VLOOKUP", "SVERWEIS"},
        {"WEEKDAY", "WOCHENTAG"},
        {"WEEKNUM", "KALENDERWOCHE"},
        {"WORKDAY", "ARBEITSTAG"},
        {"XLOOKUP", "XVERWEIS"},
        {"YEAR", "JAHR"},
        {"YEARFRAC", "BRTEILJAHRE"},
    };
    return names;
}

// The "." keeps names such as RANK.EQ whole, and "$" keeps a reference such as $A$1 in one run.
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$';
}

} // namespace

QString germanError(const QString& error) {
    static const QHash<QString, QString> names{
        {"#VALUE!", "#WERT!"},
        {"#REF!", "#BEZUG!"},
        {"#N/A", "#NV"},
        {"#NUM!", "#ZAHL!"},
        {"#NAME?", "#NAME?"},
        {"#DIV/0!", "#DIV/0!"},
        {"#NULL!", "#NULL!"},
        {"#SPILL!", "#ÜBERLAUF!"},
        {"#CALC!", "#KALK!"},
        {"#FIELD!", "#FELD!"},
        {"#BLOCKED!", "#BLOCKIERT!"},
        {"#UNKNOWN!", "#UNBEKANNT!"},
        {"#CONNECT!", "#VERBINDEN!"},
        {"#GETTING_DATA", "#DATEN_ABRUFEN"},
    };
    // An unknown error value comes back in the spelling it had, not in capitals.
    return names.value(error.toUpper(), error);
}

QString germanFormula(const QString& formula) {
    QString out;
    out.reserve(formula.size() + 8);
    int braces = 0; // inside an array constant: "," between columns is "."
    for (qsizetype i = 0; i < formula.size();) {
        const QChar c = formula[i];
        // Sheet names need this as much as texts do: a comma, a point or the word TRUE inside the
        // quotes must not be translated.
        if (c == u'"' || c == u'\'') { // a text, or a quoted sheet's name: as it stands
            qsizetype end = i + 1;
            for (; end < formula.size(); ++end) {
                if (formula[end] != c)
                    continue;
                // Two quotes in a row stand for one inside the text, so "a""b" is a single run and
                // does not end at its middle.
                if (end + 1 < formula.size() && formula[end + 1] == c) { // a doubled quote
                    ++end;
                    continue;
                }
                break;
            }
            out += formula.mid(i, end + 1 - i);
            // If the closing quote is missing, `end` is the formula's size; mid() then takes what
            // is left, and `i` lands past the end, which stops the loop.
            i = end + 1;
        } else if (c == u'#') { // an error value
            qsizetype end = i + 1;
            // The slash belongs to the run because of "#N/A" and "#DIV/0!". The closing "!" or "?"
            // is taken separately, as "#N/A" has none.
            while (end < formula.size() && (isNamePart(formula[end]) || formula[end] == u'/'))
                ++end;
            if (end < formula.size() && (formula[end] == u'!' || formula[end] == u'?'))
                ++end;
            out += germanError(formula.mid(i, end - i));
            i = end;
        } else if (c.isDigit() ||
                   (c == u'.' && i + 1 < formula.size() && formula[i + 1].isDigit())) {
            // A number (a cell's row never starts here: its letters came first).
            qsizetype end = i;
            // A sign belongs to the number only right after its E: "1.5E-3" is one run, while
            // "2-3" ends before the minus. Looking at `end - 1` stays within the run, because its
            // first character is a digit or a point.
            while (end < formula.size() &&
                   (formula[end].isDigit() || formula[end] == u'.' ||
                    ((formula[end] == u'E' || formula[end] == u'e') && end + 1 < formula.size() &&
                     (formula[end + 1].isDigit() || formula[end + 1] == u'+' ||
                      formula[end + 1] == u'-')) ||
                    ((formula[end] == u'+' || formula[end] == u'-') &&
                     (formula[end - 1] == u'E' || formula[end - 1] == u'e'))))
                ++end;
            out += formula.mid(i, end - i).replace(u'.', u',');
            i = end;
        } else if (c.isLetter() || c == u'_' || c == u'$') {
            qsizetype end = i;
            while (end < formula.size() && isNamePart(formula[end]))
                ++end;
            QString name = formula.mid(i, end - i);
            // Only a name directly before "(" counts as a function, so a cell or a defined name
            // that is spelled like one keeps its name. "_xlfn.XLOOKUP(" loses its prefix below and
            // becomes XVERWEIS.
            const bool call = end < formula.size() && formula[end] == u'(';
            // Functions newer than the file format carry a prefix that Excel does not show.
            for (const char* prefix : {"_xlfn._xlws.", "_xlfn.", "_xlws."})
                if (call && name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                    name = name.mid(qsizetype(qstrlen(prefix)));
            const QString upper = name.toUpper();
            const bool constant = upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE");
            // TRUE and FALSE also stand without parentheses. A name missing from the table falls
            // back to `name`, which keeps the case it was written in.
            if (call || constant)
                name = germanFunctions().value(upper, name);
            out += name;
            i = end;
        } else {
            // An unmatched "}" leaves the depth at 0, so later commas still count as argument
            // separators.
            if (c == u'{')
                ++braces;
            else if (c == u'}')
                braces = qMax(0, braces - 1);
            // "=SUM({1,2;3,4},A1)" becomes "=SUMME({1.2;3.4};A1)": the semicolon between rows is
            // the same in both notations.
            out += c == u',' ? (braces > 0 ? u'.' : u';') : c;
            ++i;
        }
    }
    return out;
}
