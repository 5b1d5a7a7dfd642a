/*
 * Builds the protocol's web page as text lines and encodes them. htmlPageLines joins the fixed
 * head, the escaped title, one preformatted line per grid row and the coloured footer link;
 * htmlPageBytes takes these lines, replaces what Windows-1252 cannot hold by numeric references
 * and converts the rest. The order matters: markup characters are escaped before references are
 * made, so the & of a reference is not escaped again.
 */
#include "HtmlPage.h"

#include "ProtocolFile.h"
#include "platform/BuildInfo.h"
#include "platform/CodePage.h"
#include "platform/TextRows.h"

#include <algorithm>
#include <string>

namespace {

// Read as Latin-1, so entries must stay within it. The DIV opened by the last entry is closed in
// the heading line of htmlPageLines; change the two together.
const char* const kHead[] = {
    "<html>",
    "<head>",
    // The bytes are Windows-1252; declaring anything else garbles every umlaut.
    "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\">",
    "<meta name=Generator content=\"Microsoft Word 11 (filtered)\">",
    "<title>Titel</title>",
    "<style>",
    "<!--",
    " /* Style Definitions */",
    " p.MsoNormal, li.MsoNormal, div.MsoNormal",
    "\t{margin:0cm;",
    "\tmargin-bottom:.0001pt;",
    "\tfont-size:12.0pt;",
    "\tfont-family:\"Times New Roman\";}",
    "h1",
    "\t{margin-right:0cm;",
    "\tmargin-left:0cm;",
    "\tfont-size:24.0pt;",
    "\tfont-family:\"Times New Roman\";",
    "\tfont-weight:bold;}",
    "a:link, span.MsoHyperlink",
    "\t{color:blue;",
    "\ttext-decoration:underline;}",
    "a:visited, span.MsoHyperlinkFollowed",
    "\t{color:purple;",
    "\ttext-decoration:underline;}",
    "p",
    "\t{margin-right:0cm;",
    "\tmargin-left:0cm;",
    "\tfont-size:12.0pt;",
    " font-family:\"Times New Roman\";}",
    "pre",
    "\t{margin:0cm;",
    "\tmargin-bottom:.0001pt;",
    "\tfont-size:10.0pt;",
    "\tfont-family:\"Courier New\";}",
    "@page Section1",
    "\t{size:841.9pt 595.3pt;",
    "\tmargin:42.55pt 2.0cm 3.0cm 2.0cm;}",
    "div.Section1",
    "\t{page:Section1;}",
    "-->",
    "  </STYLE>",
    "</HEAD>",
    "<BODY>",
    "<DIV style=\"FILTER: Blur(direction=225, strength=6); WIDTH:100%\">",
};

// The brand in the footer link, in its four coloured parts.
const char* const kBrand[] = {"Tal", "fix", "de", "Zeitmessung"};

// Whether Windows-1252 holds the character: Latin-1 but for 0x80-0x9F, where
// it has these instead.
bool inWindows1252(char32_t c) {
    // A control character such as U+0081 is in neither set and becomes a reference.
    static const std::u32string upper = U"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || upper.find(c) != std::u32string::npos;
}

// A character the page's code page cannot hold is written as a numeric
// character reference, so that "Dvořák" stays "Dvořák" in the browser.
QString withReferences(const QString& line) {
    // UCS-4 joins surrogate pairs, so a character beyond U+FFFF gives one reference, not two
    // halves: U+1F600 becomes &#128512;.
    const QList<uint> chars = line.toUcs4();
    if (std::all_of(chars.cbegin(), chars.cend(), [](uint c) { return inWindows1252(c); }))
        return line;
    // In "Dvořák" the á (U+00E1) is kept, while ř (U+0159, decimal 345) becomes &#345;.
    QString out;
    for (uint c : chars)
        out += inWindows1252(c) ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)
                                : QStringLiteral("&#%1;").arg(c);
    return out;
}

QString escaped(QString text) {
    // The & must go first: replaced last, it would also hit the & of the new references, and "<"
    // would end as "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

} // namespace

QStringList htmlPageLines(const QString& title, const QList<QStringList>& grid) {
    QStringList lines;
    for (const char* line : kHead)
        lines << QString::fromLatin1(line);
    lines << QStringLiteral("<H1>") + escaped(title) + QStringLiteral("</H1></div>");
    lines << QStringLiteral("<PRE>");
    for (int r = 0; r < int(grid.size()); ++r)
        lines << escaped(protocolLine(grid[r]));
    lines << QStringLiteral("</pre>");
    // The footer's tags run on across line ends: the break after the href, and after each
    // unfinished span, is the white space HTML needs before the next attribute. Joining these
    // lines without a space would break the tags.
    lines << QStringLiteral("<p align=right style='text-align:right'><b><a href=\"%1\"")
                 .arg(QString::fromLatin1(kMakerWebAddress));
    lines << QStringLiteral("target=\"_blank\" title=Talfix><span style='color:red'>%1</span><span")
                 .arg(QString::fromLatin1(kBrand[0]));
    lines << QStringLiteral("style='color:lime'>%1</span>.<span style='color:#999999'>%2"
                            "</span>&nbsp;<span")
                 .arg(QString::fromLatin1(kBrand[1]), QString::fromLatin1(kBrand[2]));
    lines << QStringLiteral("style='color:olive'>%1</span></a></b></p>")
                 .arg(QString::fromLatin1(kBrand[3]));
    lines << QStringLiteral("<p class=MsoNormal>&nbsp;</p>") << QStringLiteral("</div>")
          << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

QByteArray htmlPageBytes(const QString& title, const QList<QStringList>& grid) {
    QByteArray bytes;
    // withReferences comes first, so toWindows1252 is given only characters the code page holds;
    // the references themselves are plain ASCII.
    for (const QString& line : htmlPageLines(title, grid))
        bytes += toWindows1252(withReferences(line)) + "\r\n";
    return bytes;
}
