#include "gui/BackgroundRun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <thread>

namespace zorvik {

namespace {

// Swallows user input while installed on the application object.
class TInputBlocker : public QObject {
public:
    TInputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~TInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            case QEvent::Close:
                // Closing a window mid-run would end the program under the worker.
                event->ignore();
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

}  // namespace

void RunInBackground(const std::function<void()>& work) {
    TInputBlocker blocker;
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: reaches the loop after every callback the worker posted before.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

void OnGuiThread(const std::function<void()>& f) {
    QObject* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread()) {
        f();
    } else {
        QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
    }
}

}  // namespace zorvik
