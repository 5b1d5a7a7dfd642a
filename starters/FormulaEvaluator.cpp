/*
 * Works out a spreadsheet formula given as text, in the notation with English function names,
 * commas between arguments and a decimal point. Parser turns the text into a tree of Nodes by
 * recursive descent, and Evaluator walks that tree, fetching cell values through FormulaCells. Two
 * exceptions carry the ways of stopping: Failed is an error a spreadsheet would show, such as
 * #DIV/0!, and FormulaUnknown means that the formula is not worked out here at all.
 * evaluateFormula() catches both and turns the first into an error value, the second into no
 * result. Texts and TEXT formats inside a formula follow German habits, so conversions accept or
 * produce those.
 */
#include "FormulaEvaluator.h"

#include "CellNotation.h"
#include "NumberFormat.h"

#include <QDate>
#include <QList>
#include <QLocale>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Kind = FormulaValue::Kind;

// An error value that ends the formula's work, as in a spreadsheet.
struct Failed {
    // The code as shown in a cell, for instance "#VALUE!"; evaluateFormula() hands it on
    // unchanged.
    QString code;
};

// The sheet is empty when the formula names none.
struct Reference {
    QString sheet;
    // The column counts from 0 and the row from 1: "B2" is column 1, row 2. FormulaCells is asked
    // with the same numbers.
    int col = 0, row = 0;
};

// A parsed formula: an operator, a function call, a constant or a reference.
struct Node {
    // Missing is an argument left out between commas; it evaluates to an empty value.
    enum class Type { Constant, Cell, Range, Unary, Binary, Percent, Call, Missing } type;
    QString name; // an operator or a function's name
    FormulaValue constant;
    // A cell uses `from` alone. In a range, `from` is the upper left and `to` the lower right
    // corner, which reference() sees to.
    Reference from, to;
    // One child for a sign or a percent, two for a binary operator, any number for a call. The
    // parser guarantees the counts for the operators, so the evaluator indexes them without a
    // check.
    std::vector<std::unique_ptr<Node>> args;
};
using NodePtr = std::unique_ptr<Node>;

// Deeper nesting than any hand-made formula has is not worked out.
constexpr int kMaxNesting = 64;
// The nesting limit does not see a chain such as 1+1+1: the parser loops over it at one level, yet
// the tree gets one node deeper per operator, and value() as well as the tree's destruction
// recurse that far.
constexpr int kMaxOperators = 1000;
// A range of more cells than this is not summed up cell by cell.
constexpr qint64 kMaxRangeCells = 100'000;

// One method per level of precedence, the loosest first: comparison, "&", plus and minus, times
// and divide, "^", sign, percent. Each calls the next tighter one for its operands. An object is
// good for one parse, as the position and the counters are not reset.
class Parser {
public:
    explicit Parser(const QString& text)
        : m_s(text) {}

    // The text has to come without its leading "=", which primary() would refuse. Anything left
    // after a complete expression, as in "1 2", makes the whole formula unknown.
    NodePtr formula() {
        NodePtr node = comparison();
        skipBlanks();
        if (m_i != m_s.size())
            throw FormulaUnknown{};
        return node;
    }

private:
    // Gives a null character past the end, which matches none of the characters asked for, so
    // callers need no bounds check.
    QChar peek(qsizetype ahead = 0) const {
        return m_i + ahead < m_s.size() ? m_s[m_i + ahead] : QChar();
    }
    void skipBlanks() {
        while (m_i < m_s.size() && (m_s[m_i] == u' ' || m_s[m_i] == u'\n' || m_s[m_i] == u'\r'))
            ++m_i;
    }
    // Skips blanks before the operator even when it then does not match. Blanks matter only where
    // peek() is used directly, as between a function's name and its parenthesis.
    bool take(QStringView op) {
        skipBlanks();
        if (QStringView(m_s).mid(m_i).startsWith(op)) {
            m_i += op.size();
            return true;
        }
        return false;
    }
    // The count runs over the whole formula, not over one chain.
    NodePtr binary(const QString& op, NodePtr left, NodePtr right) {
        // A chain of operators is worked out one within the other: kept short.
        if (++m_operators > kMaxOperators)
            throw FormulaUnknown{};
        auto node = std::make_unique<Node>(Node{Node::Type::Binary, op, {}, {}, {}, {}});
        node->args.push_back(std::move(left));
        node->args.push_back(std::move(right));
        return node;
    }
    // Counts a level for as long as the guard lives. comparison() and unary() each take one, so a
    // pair of parentheses costs two: 31 nested pairs reach 64, and the next one throws. A throwing
    // constructor leaves the count raised, which does no harm because the parse ends there.
    struct Depth {
        explicit Depth(int& d)
            : depth(d) {
            if (++depth > kMaxNesting)
                throw FormulaUnknown{};
        }
        ~Depth() { --depth; }
        int& depth;
    };

    NodePtr comparison() {
        Depth guard(m_depth);
        NodePtr left = concatenation();
        for (;;) {
            QString op;
            // The two-character operators come first; otherwise "<=" would be taken as "<" and the
            // "=" left over would end the parse.
            for (const char* candidate : {"<>", "<=", ">=", "=", "<", ">"})
                if (take(QString::fromLatin1(candidate))) {
                    op = QString::fromLatin1(candidate);
                    break;
                }
            if (op.isEmpty())
                return left;
            left = binary(op, std::move(left), concatenation());
        }
    }
    NodePtr concatenation() {
        NodePtr left = additive();
        while (take(u"&"))
            left = binary(QStringLiteral("&"), std::move(left), additive());
        return left;
    }
    // Looping instead of recursing groups from the left: 10-4-3 is (10-4)-3 = 3.
    NodePtr additive() {
        NodePtr left = multiplicative();
        for (;;) {
            if (take(u"+"))
                left = binary(QStringLiteral("+"), std::move(left), multiplicative());
            else if (take(u"-"))
                left = binary(QStringLiteral("-"), std::move(left), multiplicative());
            else
                return left;
        }
    }
    NodePtr multiplicative() {
        NodePtr left = power();
        for (;;) {
            if (take(u"*"))
                left = binary(QStringLiteral("*"), std::move(left), power());
            else if (take(u"/"))
                left = binary(QStringLiteral("/"), std::move(left), power());
            else
                return left;
        }
    }
    // Groups from the left too: 2^3^2 is (2^3)^2 = 64.
    NodePtr power() {
        NodePtr left = unary();
        while (take(u"^"))
            left = binary(QStringLiteral("^"), std::move(left), unary());
        return left;
    }
    // A sign binds closer than "^", as in spreadsheets: -2^2 is 4.
    NodePtr unary() {
        Depth guard(m_depth);
        if (take(u"-") || take(u"+")) {
            // take() has just stepped past the sign, so it is the character before the position.
            const QString op = m_s[m_i - 1];
            auto node = std::make_unique<Node>(Node{Node::Type::Unary, op, {}, {}, {}, {}});
            // Calls itself, so that "--2" works; the guard above bounds a long row of signs.
            node->args.push_back(unary());
            return node;
        }
        NodePtr node = primary();
        // Percent binds closer than a sign: -5% is the negative of 5/100. Several percent signs
        // each divide once more.
        while (take(u"%")) {
            auto percent = std::make_unique<Node>(Node{Node::Type::Percent, {}, {}, {}, {}, {}});
            percent->args.push_back(std::move(node));
            node = std::move(percent);
        }
        return node;
    }

    NodePtr constant(FormulaValue value) {
        return std::make_unique<Node>(Node{Node::Type::Constant, {}, value, {}, {}, {}});
    }

    // Tells by the first character what follows and leaves the position on it for quoted(),
    // errorLiteral() and numberLiteral(), which expect to start there.
    NodePtr primary() {
        skipBlanks();
        const QChar c = peek();
        if (c == u'(') {
            ++m_i;
            NodePtr inner = comparison();
            if (!take(u")"))
                throw FormulaUnknown{};
            return inner;
        }
        if (c == u'"')
            return constant(FormulaValue::ofText(quoted(u'"')));
        if (c == u'#')
            return constant(FormulaValue::ofError(errorLiteral()));
        if (c.isDigit() || (c == u'.' && peek(1).isDigit()))
            return constant(FormulaValue::ofNumber(numberLiteral()));
        // A sheet name in quotes, as in 'Lauf 1'!B2; it must be followed by "!".
        if (c == u'\'') {
            const QString sheet = quoted(u'\'');
            if (!take(u"!"))
                throw FormulaUnknown{};
            return reference(sheet);
        }
        if (c.isLetter() || c == u'_' || c == u'$') {
            const qsizetype start = m_i;
            // Reads as far as a name could go, since only the character after it tells a sheet, a
            // function and a cell apart.
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' ||
                                        m_s[m_i] == u'.' || m_s[m_i] == u'$'))
                ++m_i;
            const QString name = m_s.mid(start, m_i - start);
            if (peek() == u'!') {
                ++m_i;
                return reference(name);
            }
            if (peek() == u'(') {
                ++m_i;
                return call(name);
            }
            const QString upper = name.toUpper();
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
                return constant(FormulaValue::ofBoolean(upper == QLatin1String("TRUE")));
            // Neither sheet nor function nor truth value: go back and read the same characters
            // again as a cell address.
            m_i = start;
            return reference(QString());
        }
        throw FormulaUnknown{};
    }

    NodePtr call(QString name) {
        // Workbooks store newer functions with such a prefix: "_xlfn.CONCAT" is looked up as
        // "CONCAT".
        for (const char* prefix : {"_xlfn._xlws.", "_xlfn.", "_xlws."})
            if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                name = name.mid(qsizetype(qstrlen(prefix)));
        auto node = std::make_unique<Node>(Node{Node::Type::Call, name.toUpper(), {}, {}, {}, {}});
        if (take(u")"))
            return node;
        for (;;) {
            skipBlanks();
            // Nothing between two separators still takes a place: IF(A1,,1) gets three arguments
            // with a Missing one in the middle, so the later ones keep their positions.
            if (peek() == u',' || peek() == u')')
                node->args.push_back(
                    std::make_unique<Node>(Node{Node::Type::Missing, {}, {}, {}, {}, {}}));
            else
                node->args.push_back(comparison());
            if (take(u")"))
                return node;
            if (!take(u","))
                throw FormulaUnknown{};
        }
    }

    // A cell ("B2", "$B$2") or a range of cells ("A2:D9") on `sheet`.
    NodePtr reference(const QString& sheet) {
        Reference from{sheet, 0, 0};
        if (!cellAddress(&from.col, &from.row))
            throw FormulaUnknown{}; // a defined name, a whole column, another workbook
        if (!take(u":"))
            return std::make_unique<Node>(Node{Node::Type::Cell, {}, {}, from, {}, {}});
        skipBlanks();
        Reference to{sheet, 0, 0};
        if (!cellAddress(&to.col, &to.row))
            throw FormulaUnknown{};
        // Columns and rows are put in order separately, so "B2:A9" becomes A2 to B9. eachValue()
        // needs this for its count and its loops.
        if (to.col < from.col)
            std::swap(to.col, from.col);
        if (to.row < from.row)
            std::swap(to.row, from.row);
        return std::make_unique<Node>(Node{Node::Type::Range, {}, {}, from, to, {}});
    }

    // Reads an address at the position. On failure it returns false and leaves the position and
    // both results untouched.
    bool cellAddress(int* col, int* row) {
        constexpr int kLastColumn = 16384, kLastRow = 1'048'576;
        qsizetype i = m_i;
        if (i < m_s.size() && m_s[i] == u'$')
            ++i;
        // Letters are digits of base 26 that run from 1 to 26: "AB" is 1*26+2 = 28, thus column 27
        // counted from 0. The limits on letters and digits keep the numbers small; four letters
        // already lie beyond the last column and are refused below.
        int c = 0, letters = 0;
        for (;
             i < m_s.size() && letters < 4 && m_s[i].toUpper() >= u'A' && m_s[i].toUpper() <= u'Z';
             ++i, ++letters)
            c = c * 26 + (m_s[i].toUpper().unicode() - u'A' + 1);
        if (i < m_s.size() && m_s[i] == u'$')
            ++i;
        qint64 r = 0;
        int digits = 0;
        for (; i < m_s.size() && m_s[i].isDigit() && digits < 8; ++i, ++digits)
            r = r * 10 + m_s[i].digitValue();
        if (letters == 0 || digits == 0 || c > kLastColumn || r < 1 || r > kLastRow)
            return false;
        // The address must end here: "A1B" or "A1_x" is a name and not cell A1 with something
        // after it.
        if (i < m_s.size() && (m_s[i].isLetterOrNumber() || m_s[i] == u'_' || m_s[i] == u'('))
            return false;
        m_i = i;
        *col = c - 1;
        *row = int(r);
        return true;
    }

    // Starts on the opening mark and ends behind the closing one. A doubled mark inside stands for
    // one: "a""b" gives a"b. Text that never closes makes the formula unknown.
    QString quoted(QChar mark) {
        QString text;
        for (++m_i; m_i < m_s.size(); ++m_i) {
            if (m_s[m_i] != mark) {
                text += m_s[m_i];
            } else if (peek(1) == mark) {
                text += mark;
                ++m_i;
            } else {
                ++m_i;
                return text;
            }
        }
        throw FormulaUnknown{};
    }

    QString errorLiteral() {
        for (const char* code :
             {"#DIV/0!", "#N/A", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!"}) {
            const QLatin1String literal(code);
            if (QStringView(m_s).mid(m_i).startsWith(literal, Qt::CaseInsensitive)) {
                m_i += literal.size();
                // Returns the spelling of the list, so "#n/a" becomes "#N/A".
                return literal;
            }
        }
        throw FormulaUnknown{};
    }

    double numberLiteral() {
        const qsizetype start = m_i;
        while (peek().isDigit() || peek() == u'.')
            ++m_i;
        // An "E" belongs to the number only if digits follow, directly or after a sign. The step
        // of 2 passes the "E" and the character after it, be that a sign or the first digit.
        if ((peek() == u'E' || peek() == u'e') &&
            (peek(1).isDigit() || ((peek(1) == u'+' || peek(1) == u'-') && peek(2).isDigit()))) {
            m_i += 2;
            while (peek().isDigit())
                ++m_i;
        }
        bool ok = false;
        const double value = QLocale::c().toDouble(QStringView(m_s).mid(start, m_i - start), &ok);
        // Catches what the loop above lets through, such as "1.2.3".
        if (!ok)
            throw FormulaUnknown{};
        return value;
    }

    // A reference, so the text must outlive the parser.
    const QString& m_s;
    qsizetype m_i = 0;
    int m_depth = 0;
    int m_operators = 0;
};

// --- values as operators and functions take them ---

void failOnError(const FormulaValue& v) {
    // Cell errors travel as values until an operation needs their content; the throw here is what
    // makes them the result of the formula.
    if (v.kind == Kind::Error)
        throw Failed{v.text};
}

// Reads a text as a number, first with a decimal point, then, if it has no point, with a comma:
// "2,5" gives 2.5. No value means that it is not a number.
std::optional<double> numberIn(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok && !t.contains(u'.'))
        value = QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
    return ok && t.size() > 0 ? std::optional<double>(value) : std::nullopt;
}

// An empty value counts as 0 and a text as the number it reads as, or #VALUE!. Truth values take
// the last branch with the number they hold.
double toNumber(const FormulaValue& v) {
    failOnError(v);
    switch (v.kind) {
    case Kind::Empty:
        return 0.0;
    case Kind::Text:
        if (const auto n = numberIn(v.text))
            return *n;
        throw Failed{QStringLiteral("#VALUE!")};
    default:
        return v.number;
    }
}

QString toText(const FormulaValue& v) {
    failOnError(v);
    switch (v.kind) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return v.text;
    case Kind::Boolean:
        return booleanText(v.number != 0.0);
    // Numbers join texts in German notation, with a decimal comma.
    default:
        return germanNumber(v.number);
    }
}

// Values other than text are true unless their number is 0. Of texts only the English and German
// words count, in any case; even "1" is #VALUE!.
bool toBoolean(const FormulaValue& v) {
    failOnError(v);
    if (v.kind != Kind::Text)
        return v.number != 0.0;
    const QString upper = v.text.toUpper();
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("WAHR"))
        return true;
    if (upper == QLatin1String("FALSE") || upper == QLatin1String("FALSCH"))
        return false;
    throw Failed{QStringLiteral("#VALUE!")};
}

// Overflow and undefined results, such as the root of a negative number through "^", become #NUM!
// instead of passing on as infinity or NaN.
FormulaValue checked(double n) {
    if (!std::isfinite(n))
        throw Failed{QStringLiteral("#NUM!")};
    return FormulaValue::ofNumber(n);
}

// Numbers before texts before truth values; texts without regard to case.
int compared(FormulaValue a, FormulaValue b) {
    failOnError(a);
    failOnError(b);
    // An empty value takes the other side's kind with its lowest content: the empty text, false or
    // 0. An empty cell thus equals both "" and 0.
    const auto emptyLike = [](FormulaValue& empty, const FormulaValue& other) {
        if (empty.kind == Kind::Empty)
            empty = other.kind == Kind::Text      ? FormulaValue::ofText(QString())
                    : other.kind == Kind::Boolean ? FormulaValue::ofBoolean(false)
                                                  : FormulaValue::ofNumber(0.0);
    };
    // The order is harmless: if both are empty, the first call makes `a` the number 0 and the
    // second makes `b` follow it.
    emptyLike(a, b);
    emptyLike(b, a);
    const auto rank = [](Kind k) { return k == Kind::Text ? 1 : k == Kind::Boolean ? 2 : 0; };
    // Different kinds are ordered by kind alone, without conversion: 5 is less than "1".
    if (rank(a.kind) != rank(b.kind))
        return rank(a.kind) < rank(b.kind) ? -1 : 1;
    // Only the sign of the result means something; it need not be -1 or 1.
    if (a.kind == Kind::Text)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

// Half away from zero at `digits` places, on the number as it shows with
// 15 digits, so that 2.675 rounds to 2.68 as in a spreadsheet.
double rounded(double value, double digits) {
    // A fraction in the count of places is dropped: 1.9 rounds to one place.
    const double places = std::trunc(digits);
    if (places > 15) // beyond what a number holds: nothing to round
        return value;
    if (places < -308)
        return 0.0;
    // A negative count rounds before the decimal point: 1234 at -2 gives 12.34, then 12, then
    // 1200.
    const double scale = std::pow(10.0, places);
    // Going through 15 digits removes the error of binary fractions: 1.005*100 comes out as
    // 100.49999999999999, shows as 100.5 and rounds to 101, thus 1.01.
    const double shown = QString::number(value * scale, 'g', 15).toDouble();
    return checked(std::round(shown) / scale).number;
}

// A TEXT format as typed under German settings ("0,00", "TT.MM.JJJJ") in the
// notation workbooks keep their cell formats in.
QString formatCode(const QString& german) {
    // Decided before translating, because point and comma change places in a number format but
    // stay in a date format: "#.##0,00" becomes "#,##0.00", "TT.MM.JJJJ" becomes "dd.MM.yyyy".
    bool date = false;
    for (QChar c : german)
        if (QStringLiteral("TtJjMmhs").contains(c))
            date = true;
    QString code;
    bool quoted = false;
    for (QChar c : german) {
        // The marks themselves are copied too: the opening one as quoted text, the closing one by
        // the last branch.
        if (c == u'"')
            quoted = !quoted;
        if (quoted) {
            code += c;
        } else if (date && (c == u'T' || c == u't')) {
            code += u'd';
        } else if (date && (c == u'J' || c == u'j')) {
            code += u'y';
        } else if (!date && c == u',') {
            code += u'.';
        } else if (!date && c == u'.') {
            code += u',';
        } else {
            code += c;
        }
    }
    return code;
}

// Turns a day number into a date, dropping the time of day. In the 1900 system day 1 is 1 January
// 1900, and from day 60 on one day is taken off, because that system counts a 29 February 1900
// which the calendar lacks: 59 is 28 February, 61 is 1 March. In the 1904 system day 0 is 1
// January 1904.
QDate dateOf(double serial, bool from1904) {
    const qint64 days = qint64(std::floor(serial));
    if (from1904)
        return QDate(1904, 1, 1).addDays(days);
    return QDate(1899, 12, 31).addDays(days < 60 ? days : days - 1);
}

// Computes a tree by recursion. Operators and functions convert their operands with the helpers
// above, which throw Failed for error values.
class Evaluator {
public:
    Evaluator(FormulaCells& cells, bool from1904)
        : m_cells(cells)
        , m_1904(from1904) {}

    FormulaValue value(const Node& n) {
        switch (n.type) {
        case Node::Type::Constant:
            return n.constant;
        case Node::Type::Missing:
            return {};
        case Node::Type::Cell:
            // An error in the cell is returned as a value here, so functions like COUNT can pass
            // over it.
            return m_cells.value(n.from.sheet, n.from.col, n.from.row);
        case Node::Type::Range:
            throw FormulaUnknown{}; // a range where one value is wanted
        case Node::Type::Unary: {
            const double v = toNumber(value(*n.args[0]));
            return FormulaValue::ofNumber(n.name == u'-' ? -v : v);
        }
        case Node::Type::Percent:
            return FormulaValue::ofNumber(toNumber(value(*n.args[0])) / 100.0);
        case Node::Type::Binary:
            return binary(n.name, value(*n.args[0]), value(*n.args[1]));
        case Node::Type::Call:
            return call(n);
        }
        throw FormulaUnknown{};
    }

private:
    FormulaValue binary(const QString& op, const FormulaValue& a, const FormulaValue& b) {
        if (op == u'&') {
            // Converted in a statement of its own so that the left side's error wins; within one
            // expression C++ leaves the order open.
            const QString left = toText(a);
            return FormulaValue::ofText(left + toText(b));
        }
        if (op == u'+' || op == u'-' || op == u'*' || op == u'/' || op == u'^') {
            const double x = toNumber(a), y = toNumber(b);
            if (op == u'+')
                return checked(x + y);
            if (op == u'-')
                return checked(x - y);
            if (op == u'*')
                return checked(x * y);
            if (op == u'/') {
                // Tested before dividing, since checked() would report the infinite result as
                // #NUM!.
                if (y == 0.0)
                    throw Failed{QStringLiteral("#DIV/0!")};
                return checked(x / y);
            }
            // 0^0 is #NUM!, and 0 to a negative power is a division by zero.
            if (x == 0.0 && y <= 0.0)
                throw Failed{y == 0.0 ? QStringLiteral("#NUM!") : QStringLiteral("#DIV/0!")};
            return checked(std::pow(x, y));
        }
        // What is left are the comparisons; the last branch stands for ">=".
        const int c = compared(a, b);
        const bool result = op == QLatin1String("=")    ? c == 0
                            : op == QLatin1String("<>") ? c != 0
                            : op == QLatin1String("<")  ? c < 0
                            : op == QLatin1String(">")  ? c > 0
                            : op == QLatin1String("<=") ? c <= 0
                                                        : c >= 0;
        return FormulaValue::ofBoolean(result);
    }

    // Each value an argument gives: a range every cell, else its one value;
    // `inRange` tells which.
    template <typename Take> void eachValue(const Node& arg, Take take) {
        if (arg.type != Node::Type::Range) {
            take(value(arg), false);
            return;
        }
        // Counted in 64 bits: a whole sheet has 16384*1048576, about 17 thousand million cells,
        // more than an int holds.
        const qint64 cells =
            qint64(arg.to.col - arg.from.col + 1) * qint64(arg.to.row - arg.from.row + 1);
        if (cells > kMaxRangeCells)
            throw FormulaUnknown{};
        // Row by row, which CONCAT relies on for the order of its texts.
        for (int row = arg.from.row; row <= arg.to.row; ++row)
            for (int col = arg.from.col; col <= arg.to.col; ++col)
                take(m_cells.value(arg.from.sheet, col, row), true);
    }

    // The numbers of the arguments: in a range only its numbers count, an
    // argument of its own counts when it reads as one.
    QList<double> numbers(const Node& n) {
        QList<double> out;
        for (const auto& arg : n.args)
            eachValue(*arg, [&](const FormulaValue& v, bool inRange) {
                // An error in any cell of a range makes the whole function fail, though other
                // cells that are not numbers are skipped.
                failOnError(v);
                if (!inRange)
                    out << toNumber(v);
                else if (v.kind == Kind::Number)
                    out << v.number;
            });
        return out;
    }

    // A wrong number of arguments makes the formula unknown, not an error value. arg() does not
    // check its index, so this test or one of the size has to come before it.
    void arity(const Node& n, qsizetype least, qsizetype most) {
        if (qsizetype(n.args.size()) < least || qsizetype(n.args.size()) > most)
            throw FormulaUnknown{};
    }
    FormulaValue arg(const Node& n, qsizetype i) { return value(*n.args[size_t(i)]); }
    QString textArg(const Node& n, qsizetype i) { return toText(arg(n, i)); }
    // A count of characters: whole, not negative.
    qsizetype countArg(const Node& n, qsizetype i, double orElse) {
        // `orElse` holds only when the argument is absent. One left empty after a comma evaluates
        // to 0: LEFT("abc") gives "a", LEFT("abc",) gives "".
        const double count =
            i < qsizetype(n.args.size()) ? std::trunc(toNumber(arg(n, i))) : orElse;
        if (count < 0)
            throw Failed{QStringLiteral("#VALUE!")};
        // Capped while still a double, as converting one too large for qsizetype is undefined.
        return qsizetype(qMin(count, 1e9));
    }

    FormulaValue call(const Node& n) {
        const QString& f = n.name;
        // Only the chosen branch is evaluated, so IF(A1=0,0,1/A1) does not fail on a zero.
        if (f == QLatin1String("IF")) {
            arity(n, 1, 3);
            if (toBoolean(arg(n, 0)))
                return n.args.size() > 1 ? orZero(arg(n, 1)) : FormulaValue::ofBoolean(true);
            return n.args.size() > 2 ? orZero(arg(n, 2)) : FormulaValue::ofBoolean(false);
        }
        if (f == QLatin1String("SUM")) {
            double sum = 0.0;
            for (double v : numbers(n))
                sum += v;
            return checked(sum);
        }
        if (f == QLatin1String("MIN") || f == QLatin1String("MAX")) {
            const QList<double> all = numbers(n);
            // A range without numbers gives 0; there would be no element to point at below.
            if (all.isEmpty())
                return FormulaValue::ofNumber(0.0);
            return FormulaValue::ofNumber(f == QLatin1String("MIN")
                                              ? *std::min_element(all.begin(), all.end())
                                              : *std::max_element(all.begin(), all.end()));
        }
        if (f == QLatin1String("COUNT")) {
            int count = 0;
            for (const auto& a : n.args)
                eachValue(*a, [&](const FormulaValue& v, bool inRange) {
                    // No failOnError() here: error values in cells are left uncounted instead of
                    // ending the count. Text that reads as a number counts only outside a range.
                    if (v.kind == Kind::Number ||
                        (!inRange &&
                         (v.kind == Kind::Boolean || (v.kind == Kind::Text && numberIn(v.text)))))
                        ++count;
                });
            return FormulaValue::ofNumber(count);
        }
        if (f == QLatin1String("ROUND")) {
            arity(n, 2, 2);
            return FormulaValue::ofNumber(rounded(toNumber(arg(n, 0)), toNumber(arg(n, 1))));
        }
        if (f == QLatin1String("CONCATENATE") || f == QLatin1String("CONCAT")) {
            QString text;
            for (const auto& a : n.args) {
                // CONCATENATE takes single values only; CONCAT also joins the cells of ranges.
                if (a->type == Node::Type::Range && f == QLatin1String("CONCATENATE"))
                    throw FormulaUnknown{};
                eachValue(*a, [&](const FormulaValue& v, bool) { text += toText(v); });
            }
            return FormulaValue::ofText(text);
        }
        if (f == QLatin1String("LEFT") || f == QLatin1String("RIGHT")) {
            arity(n, 1, 2);
            const QString text = textArg(n, 0);
            const qsizetype count = countArg(n, 1, 1);
            return FormulaValue::ofText(f == QLatin1String("LEFT") ? text.left(count)
                                                                   : text.right(count));
        }
        if (f == QLatin1String("MID")) {
            arity(n, 3, 3);
            const QString text = textArg(n, 0);
            const double start = std::trunc(toNumber(arg(n, 1)));
            const qsizetype count = countArg(n, 2, 0);
            if (start < 1)
                throw Failed{QStringLiteral("#VALUE!")};
            // Compared as doubles before the conversion below, so a huge start cannot overflow.
            if (start > double(text.size()))
                return FormulaValue::ofText(QString());
            // The start counts from 1: MID("Rennen",2,3) reads from index 1 and gives "enn".
            return FormulaValue::ofText(text.mid(qsizetype(start) - 1, count));
        }
        if (f == QLatin1String("UPPER") || f == QLatin1String("LOWER") ||
            f == QLatin1String("TRIM") || f == QLatin1String("LEN")) {
            arity(n, 1, 1);
            const QString text = textArg(n, 0);
            if (f == QLatin1String("LEN"))
                return FormulaValue::ofNumber(double(text.size()));
            if (f == QLatin1String("TRIM"))
                return FormulaValue::ofText(trimmedSpaces(text));
            return FormulaValue::ofText(f == QLatin1String("UPPER") ? text.toUpper()
                                                                    : text.toLower());
        }
        if (f == QLatin1String("TEXT")) {
            arity(n, 2, 2);
            const FormulaValue v = arg(n, 0);
            const NumberFormat format(formatCode(textArg(n, 1)));
            failOnError(v);
            // Only text that does not read as a number is shown as text; "3" is formatted like the
            // number 3.
            if (v.kind == Kind::Text && !numberIn(v.text))
                return FormulaValue::ofText(format.showText(v.text));
            return FormulaValue::ofText(format.show(toNumber(v), m_1904));
        }
        if (f == QLatin1String("YEAR") || f == QLatin1String("MONTH") ||
            f == QLatin1String("DAY")) {
            arity(n, 1, 1);
            // The upper limits below are one past the last day, so that a time on that day still
            // passes. The test also keeps the number within what dateOf() can convert.
            const double serial = toNumber(arg(n, 0));
            // Day numbers end with 31.12.9999.
            if (!(serial >= 0 && serial < (m_1904 ? 2957004.0 : 2958466.0)))
                throw Failed{QStringLiteral("#NUM!")};
            const QDate date = dateOf(serial, m_1904);
            if (!m_1904 && serial < 1) // day 0 shows as 0 January 1900
                return FormulaValue::ofNumber(f == QLatin1String("YEAR")    ? 1900
                                              : f == QLatin1String("MONTH") ? 1
                                                                            : 0);
            return FormulaValue::ofNumber(f == QLatin1String("YEAR")    ? date.year()
                                          : f == QLatin1String("MONTH") ? date.month()
                                                                        : date.day());
        }
        if (f == QLatin1String("ABS") || f == QLatin1String("INT")) {
            arity(n, 1, 1);
            const double v = toNumber(arg(n, 0));
            // INT rounds down, not towards zero: -2.5 gives -3.
            return FormulaValue::ofNumber(f == QLatin1String("ABS") ? std::abs(v) : std::floor(v));
        }
        // A function not handled above leaves the formula without a result instead of giving
        // #NAME?.
        throw FormulaUnknown{};
    }

    // An argument left out (WENN(A1;;1)) gives 0.
    static FormulaValue orZero(const FormulaValue& v) {
        return v.kind == Kind::Empty ? FormulaValue::ofNumber(0.0) : v;
    }

    // Blanks at either end gone, runs of them within made one.
    static QString trimmedSpaces(const QString& text) {
        // A blank is added only after a character that is not one, so at most a single blank can
        // be left at the end for chop(): "  a  b " gives "a b".
        QString out;
        for (QChar c : text)
            if (c != u' ' || (!out.isEmpty() && !out.endsWith(u' ')))
                out += c;
        if (out.endsWith(u' '))
            out.chop(1);
        return out;
    }

    FormulaCells& m_cells;
    bool m_1904;
};

} // namespace

// Gives a value, an error value, or nothing if the formula is beyond this code, which lets the
// caller tell the last two apart. `from1904` selects the day numbering for date functions and
// TEXT.
std::optional<FormulaValue> evaluateFormula(const QString& formula, FormulaCells& cells,
                                            bool from1904) {
    try {
        const NodePtr tree = Parser(formula).formula();
        // The tree owns its nodes and copies what it needs from the text, so the parser may be
        // gone by now.
        const FormulaValue result = Evaluator(cells, from1904).value(*tree);
        // A reference to an empty cell shows 0.
        return result.kind == Kind::Empty ? FormulaValue::ofNumber(0.0) : result;
    } catch (const Failed& error) {
        return FormulaValue::ofError(error.code);
    } catch (const FormulaUnknown&) {
        return std::nullopt;
    }
}
