#pragma once

#include <QObject>
#include <QTimer>

class QLineEdit;

// The title as the operator types it: one change when typing pauses or the
// field is left, not one per key (each change is journalled and stored).
class TitleEdits : public QObject {
    Q_OBJECT
public:
    explicit TitleEdits(QLineEdit* field, QObject* parent = nullptr);

    // A command about to run sees the title as typed so far.
    void settle();

signals:
    void edited(const QString& title);

private:
    void commit();

    QLineEdit* m_field;
    QTimer m_pause;
};
