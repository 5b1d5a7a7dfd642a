#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// A workbook stream encrypted with RC4 (its FILEPASS record's method 1.1, or
// the CryptoAPI's 2.2 to 4.2) under the password spreadsheets use where the
// user set none, as a workbook protected only against changes to its
// structure is saved. The
// stream with every record from `from` on decrypted; nothing when it needs
// a password the user set, or another method. `filePass` is FILEPASS's data.
std::optional<QByteArray> decryptedWithoutPassword(QByteArrayView stream, qsizetype from,
                                                   QByteArrayView filePass);
