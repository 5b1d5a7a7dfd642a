#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// Reads one stream out of a Compound File (the container of .xls and .doc
// files). Every sector number and size in the file is checked against the
// file's own length, so a damaged file can neither read outside it nor make
// it allocate more than it holds.
struct CompoundFileError {
    QString why; // German, says what is wrong
};

struct CompoundStream {
    QString name; // as `names` spells it
    QByteArray bytes;
};

// The stream named by the first of `names` that the file holds (compared
// without case), wherever it stands in the file; nothing when it holds none
// of them. Throws CompoundFileError for a damaged file.
std::optional<CompoundStream> compoundFileStream(QByteArrayView file, const QStringList& names);
