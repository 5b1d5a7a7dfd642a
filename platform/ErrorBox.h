#pragma once

#include "AppError.h"

#include <QString>
#include <exception>
#include <functional>

// The standard error box: the message with a full stop appended.
void showErrorBox(const QString& message);
QString errorBoxText(const QString& message);

// A message the operator did not ask for at that moment: work done in the
// background failed, a port was lost, a journal line was left out. It waits to
// be read without holding up the keys or the clock: shown by the presenter the
// program's window installs, else as the error box.
void showNotice(const QString& message);
using NoticePresenter = std::function<void(const QString& text)>;
void setNoticePresenter(NoticePresenter presenter);

// Runs `handler`, and says a failure by `tell`: the one place that catches.
template <class F> void guardedTelling(void (*tell)(const QString&), F&& handler) noexcept {
    try {
        handler();
    } catch (const AppError& e) {
        tell(e.message());
    } catch (const std::exception& e) {
        tell(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        tell(QStringLiteral("Unknown error"));
    }
}

// Every handler entry (button, key, timer tick, menu item) runs inside this
// guard, so no exception ever reaches Qt's event loop; nothing else catches.
template <class F> void guarded(F&& handler) noexcept {
    guardedTelling(showErrorBox, std::forward<F>(handler));
}

// The guard of a handler the operator did not start (a barrier's pulse, work
// finished in the background): its failure is a notice, not a modal box.
template <class F> void guardedBeside(F&& handler) noexcept {
    guardedTelling(showNotice, std::forward<F>(handler));
}
