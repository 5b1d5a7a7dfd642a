#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a JPEG with libjpeg's decompression interface; throws AppError for
// data that is no readable JPEG.
QImage decodeJpeg(const QByteArray& data);
