#include "LongWork.h"

#include "platform/AppError.h"
#include "platform/ErrorBox.h"
#include "platform/ThreadScheduling.h"

#include <QProgressBar>
#include <memory>

LongWork::LongWork(QProgressBar* bar, QObject* parent)
    : QObject(parent)
    , m_bar(bar) {
    // One at a time: two files asked for in the same second get different
    // names only when the first is there when the second is named.
    m_pool.setMaxThreadCount(1);
    m_bar->hide();
}

LongWork::~LongWork() {
    waitForDone();
}

void LongWork::waitForDone() {
    m_pool.waitForDone();
}

void LongWork::run(const QString& what, std::function<QString(const Progress&)> job,
                   std::function<void(const QString&)> done) {
    ++m_pending;
    if (m_pending == 1)
        show(what, -1);
    m_pool.start([this, what, job = std::move(job), done = std::move(done)] {
        // The barriers' thread and the window come first.
        lowerThreadPriority();
        nameThisThread("talfix-files");
        QMetaObject::invokeMethod(
            this, [this, what] { show(what, -1); }, Qt::QueuedConnection);
        // One message to the window per percent, not one per page.
        auto shown = std::make_shared<int>(-1);
        const Progress progress = [this, what, shown](qint64 step, qint64 steps) {
            const int percent = steps > 0 ? int(step * 100 / steps) : 0;
            if (percent == *shown)
                return;
            *shown = percent;
            QMetaObject::invokeMethod(
                this, [this, what, percent] { show(what, percent); }, Qt::QueuedConnection);
        };
        QString made, error;
        try {
            made = job(progress);
        } catch (const AppError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("Unbekannter Fehler beim Erstellen: %1").arg(what);
        }
        QMetaObject::invokeMethod(
            this, [this, made, error, done] { finished(made, error, done); }, Qt::QueuedConnection);
    });
}

// A bar that moves where the pages are counted, a busy one before.
void LongWork::show(const QString& what, int percent) {
    m_bar->setRange(0, percent < 0 ? 0 : 100);
    m_bar->setValue(std::max(percent, 0));
    m_bar->setFormat(QStringLiteral("%1: %p %").arg(what));
    m_bar->setToolTip(QStringLiteral("%1 wird erstellt").arg(what));
    m_bar->show();
}

void LongWork::finished(const QString& made, const QString& error,
                        const std::function<void(const QString&)>& done) {
    if (--m_pending == 0)
        m_bar->hide();
    if (!error.isEmpty())
        showNotice(error); // the file was asked for earlier: the table goes on meanwhile
    else if (done)
        guardedBeside([&] { done(made); });
}
