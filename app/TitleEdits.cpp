#include "TitleEdits.h"

#include <QLineEdit>

namespace {

constexpr int kPauseMs = 1500;

} // namespace

TitleEdits::TitleEdits(QLineEdit* field, QObject* parent)
    : QObject(parent)
    , m_field(field) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    // What the race shows there is set with the field's signals blocked: only typing counts.
    connect(field, &QLineEdit::textChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(&m_pause, &QTimer::timeout, this, &TitleEdits::commit);
    connect(field, &QLineEdit::editingFinished, this, &TitleEdits::commit);
}

void TitleEdits::settle() {
    if (m_pause.isActive())
        commit();
}

void TitleEdits::commit() {
    m_pause.stop();
    emit edited(m_field->text());
}
