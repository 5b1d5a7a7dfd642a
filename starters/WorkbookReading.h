#pragma once

#include "SheetText.h"

#include <QObject>
#include <QThreadPool>
#include <memory>
#include <optional>

class QWidget;

// A workbook read for the import in a thread of its own, so that the window
// stays live (the clock, the barriers' bookings) however long the file takes.
// Its progress shows in a dialog over `parent` whose "Abbrechen" ends it.
class WorkbookReading : public QObject {
    Q_OBJECT
public:
    explicit WorkbookReading(QWidget* parent);
    // Waits for a reading that was cancelled: it ends within a piece.
    ~WorkbookReading() override;

    // The active sheet's cells within `window`, once read; nothing when the
    // operator cancelled. Throws AppError when the file cannot be read.
    std::optional<SheetText> read(const QString& path, SheetWindow window);

private:
    struct Job;
    QWidget* m_parent;
    QThreadPool m_pool;
};
