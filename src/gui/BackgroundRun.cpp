// SPDX-License-Identifier: MIT
#include "gui/BackgroundRun.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <exception>
#include <thread>

namespace zorvik {

namespace {

// Swallows user input while installed on the application object, but for the stop.
class TInputBlocker : public QObject {
public:
    TInputBlocker(const std::function<void()>& stop, const QWidget* stopButton,
                  const std::function<void()>& closeAsked)
        : stop_(stop), stopButton_(stopButton), closeAsked_(closeAsked) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // A window hands its mouse events on to the widget under the mouse, where
                // they are filtered again: only the stop button takes them.
                if (stop_ && stopButton_ &&
                    (watched == stopButton_ || qobject_cast<QWindow*>(watched)))
                    return false;
                return true;
            case QEvent::KeyPress:
                if (stop_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop_();
                return true;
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
                // Closing a window mid-run would end the program under the worker: it asks
                // for the stop instead.
                event->ignore();
                if (stop_) stop_();
                if (closeAsked_) closeAsked_();
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    const std::function<void()>& stop_;
    const QWidget* stopButton_;
    const std::function<void()>& closeAsked_;
};

}  // namespace

void RunInBackground(const std::function<void()>& work, const std::function<void()>& stop,
                     const QWidget* stopButton, const std::function<void()>& closeAsked) {
    TInputBlocker blocker(stop, stopButton, closeAsked);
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
