#pragma once

#include <QString>
#include <functional>

class QPainter;
class QPdfWriter;

// Writes an A4 PDF to `path` by `paint`, which draws every page (the writer
// makes the next with newPage()). The file appears whole or not at all;
// throws AppError naming it when it cannot be written.
void writePdf(const QString& path, const QString& title,
              const std::function<void(QPdfWriter&, QPainter&)>& paint);

// Device units of the writer's resolution for millimetres on paper.
int mmToDevice(const QPdfWriter& writer, double mm);
