#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Reads one stream out of a Compound File (the container of .xls and .doc
// files). Every sector number and size in the file is checked against the
// file's own length, so a damaged file can neither read outside it nor make
// it allocate more than it holds.
struct CompoundFileError {
    QString why; // German, says what is wrong
};

// The first stream whose name is one of `names` (compared without case).
// Throws CompoundFileError.
QByteArray compoundFileStream(QByteArrayView file, const QStringList& names);
