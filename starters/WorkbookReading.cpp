#include "WorkbookReading.h"

#include "WorkbookReader.h"
#include "platform/AppError.h"
#include "platform/ThreadScheduling.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <new>
#include <utility>

// What the reading thread and the window share: the window only reads the
// outcome once `done` has come back through its event loop.
struct WorkbookReading::Job {
    std::atomic<bool> stop = false;
    std::optional<SheetText> sheet;
    QString error;
};

WorkbookReading::WorkbookReading(QWidget* parent)
    : QObject(parent)
    , m_parent(parent) {
    m_pool.setMaxThreadCount(1);
}

WorkbookReading::~WorkbookReading() {
    m_pool.waitForDone();
}

namespace {

// A bar that moves once the sheet's size is known; Escape and closing cancel.
void setUpProgress(QProgressDialog& progress, const QString& path) {
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(QStringLiteral("Import aus Excel"));
    progress.setLabelText(
        QStringLiteral("Die Arbeitsmappe „%1“ wird gelesen …").arg(QFileInfo(path).fileName()));
    progress.setCancelButtonText(QStringLiteral("Abbrechen"));
    auto* bar = new QProgressBar(&progress);
    bar->setFormat(QStringLiteral("%p %")); // German: a space before the sign
    progress.setBar(bar);
    progress.setMinimumWidth(360);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setRange(0, 0);
}

// Keeps the operator's clicks and keys from a window while it waits for its
// reading and before the progress shows (and so its modality): another
// import, "OK" or closing the window then would cross the one under way.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget* window)
        : m_window(window) {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || !m_window || widget->window() != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* m_window;
};

// The window's side of a reading, while it waits: what the thread's
// messages reach. Cleared when the window no longer waits.
struct Waiting {
    QEventLoop* loop = nullptr;
    QProgressDialog* progress = nullptr;
};

} // namespace

std::optional<SheetText> WorkbookReading::read(const QString& path, SheetWindow window) {
    auto job = std::make_shared<Job>();
    const InputHold hold(m_parent ? m_parent->window() : nullptr);
    QEventLoop loop;
    QProgressDialog progress(m_parent);
    setUpProgress(progress, path);
    // A small list is read before the dialog would show: it does not flicker.
    QTimer::singleShot(300, &progress, [&progress] { progress.show(); });
    bool cancelled = false;
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        job->stop = true;
        loop.quit();
    });
    // The thread's messages go to this object, which outlives it (the pool
    // is waited for first), and are handled in the window's thread.
    auto waiting = std::make_shared<Waiting>(Waiting{&loop, &progress});
    m_pool.start([this, job, waiting, path, window] {
        lowerThreadPriority();
        nameThisThread("talfix-import");
        auto shown = std::make_shared<int>(-1);
        const ReadWatch watch{[this, waiting, shown](qint64 done, qint64 total) {
                                  const int percent = total > 0 ? int(done * 100 / total) : 0;
                                  if (percent == std::exchange(*shown, percent))
                                      return; // one message per percent
                                  QMetaObject::invokeMethod(this, [waiting, percent] {
                                      if (waiting->progress) {
                                          waiting->progress->setRange(0, 100);
                                          waiting->progress->setValue(percent);
                                      }
                                  });
                              },
                              &job->stop};
        try {
            job->sheet = readActiveSheet(path, window, watch);
        } catch (const AppError& e) {
            job->error = e.message();
        } catch (const ReadingStopped&) {
        } catch (const std::bad_alloc&) {
            job->error =
                QStringLiteral("Für die Arbeitsmappe „%1“ reicht der Arbeitsspeicher nicht")
                    .arg(path);
        } catch (...) {
            job->error =
                QStringLiteral("Die Arbeitsmappe „%1“ kann nicht gelesen werden").arg(path);
        }
        QMetaObject::invokeMethod(this, [waiting] {
            if (waiting->loop)
                waiting->loop->quit();
        });
    });
    loop.exec();
    *waiting = Waiting();
    if (cancelled)
        return std::nullopt;
    if (!job->error.isEmpty())
        throw AppError(job->error);
    return std::move(job->sheet);
}
