#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type of the program: a failing step throws it, and the
// handler's guard shows its message in the error box.
class AppError : public std::exception {
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
