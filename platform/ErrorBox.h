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

// The guard of a handler the operator did not start (a barrier's pulse, work
// finished in the background): its failure is a notice, not a modal box.
template <class F> void guardedBeside(F&& handler) noexcept {
    try {
        handler();
    } catch (const AppError& e) {
        showNotice(e.message());
    } catch (const std::exception& e) {
        showNotice(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showNotice(QStringLiteral("Unknown error"));
    }
}
