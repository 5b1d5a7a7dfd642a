#pragma once

#include <QString>
#include <QStringList>

// What a file of fixed-width fields in Windows-1252 cannot keep of its texts:
// characters outside the code page (written as '?') and the end of a text
// longer than its field. The file itself is written as always; this only
// names, once per save, what it lost.
class TextLoss {
public:
    // `text` written into a field of `width` characters.
    void check(const QString& text, int width);
    // Nothing when every text was kept whole; else which texts lost
    // characters and which were cut, `file` naming the file in the sentence
    // ("die Protokolldatei").
    QString message(const QString& file) const;

private:
    QStringList m_unheld, m_cut;
};
