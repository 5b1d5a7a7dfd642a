#pragma once

#include <QByteArray>

// The bytes in the gzip format a browser unpacks ("Content-Encoding: gzip").
QByteArray gzipped(const QByteArray& bytes);
// And back; an empty result for bytes that are no gzip stream.
QByteArray gunzipped(const QByteArray& bytes);
