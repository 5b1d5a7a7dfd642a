#include "TextLoss.h"

#include "platform/CodePage.h"

namespace {

// At most this many named; the rest counted, so that a status bar can show it.
constexpr int kNamed = 3;

// Quoted, as the names themselves hold commas ("Müller, Anna").
QString listed(const QStringList& texts) {
    QStringList quoted;
    for (qsizetype i = 0; i < std::min<qsizetype>(texts.size(), kNamed); ++i)
        quoted << QStringLiteral("„%1“").arg(texts[i]);
    QString list = quoted.join(QStringLiteral(", "));
    if (texts.size() > kNamed)
        list += QStringLiteral(" und %1 weitere").arg(texts.size() - kNamed);
    return list;
}

} // namespace

void TextLoss::check(const QString& text, int width) {
    if (!holdsWindows1252(text) && !m_unheld.contains(text))
        m_unheld << text;
    // A field holds characters, one byte each, not UTF-16 units.
    if (text.toUcs4().size() > width && !m_cut.contains(text))
        m_cut << text;
}

QString TextLoss::message(const QString& file) const {
    QStringList sentences;
    if (m_unheld.size() == 1)
        sentences << QStringLiteral("1 Name enthält Zeichen, die %1 nicht fassen kann: %2")
                         .arg(file, listed(m_unheld));
    else if (!m_unheld.isEmpty())
        sentences << QStringLiteral("%1 Namen enthalten Zeichen, die %2 nicht fassen kann: %3")
                         .arg(QString::number(m_unheld.size()), file, listed(m_unheld));
    if (m_cut.size() == 1)
        sentences << QStringLiteral("1 Name ist für %1 zu lang und wurde gekürzt: %2")
                         .arg(file, listed(m_cut));
    else if (!m_cut.isEmpty())
        sentences << QStringLiteral("%1 Namen sind für %2 zu lang und wurden gekürzt: %3")
                         .arg(QString::number(m_cut.size()), file, listed(m_cut));
    return sentences.join(QStringLiteral(". "));
}
