#pragma once

#include "AppError.h"

#include <QString>
#include <exception>

// The standard error box: the message with a full stop appended.
void showErrorBox(const QString& message);
QString errorBoxText(const QString& message);

// Every handler entry (button, key, timer tick, menu item) runs inside this
// guard, so no exception ever reaches Qt's event loop; nothing else catches.
template <class F> void guarded(F&& handler) noexcept {
    try {
        handler();
    } catch (const AppError& e) {
        showErrorBox(e.message());
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
}
