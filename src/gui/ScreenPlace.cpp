// SPDX-License-Identifier: MIT
#include "gui/ScreenPlace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace zorvik {

namespace {

// Places windows by their outer frame, whose size is unknown until the window manager has added
// it. MoveFrame sets a position, and the polling functions hold back work that needs the real
// frame, checking from timers so that the event loop keeps running. KeepTitleBarOnScreens and
// MoveInside only calculate with rectangles and touch no window. Margins are the gaps between
// frame and client rectangle, and all four being zero is read as no frame known.
QMargins MarginsOf(const QWidget* w) {
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Squared distance from point p to rectangle r (0 inside).
qint64 DistanceSquared(QPoint p, const QRect& r) {
    // For a rectangle spanning 0 to 99 both ways, the point (-30, 10) gives dx 30 and dy 0, so
    // 900. The squares are taken in 64 bits to keep far-off points from overflowing.
    const qint64 dx = p.x() < r.left()    ? r.left() - p.x()
                      : p.x() > r.right() ? p.x() - r.right()
                                          : 0;
    const qint64 dy = p.y() < r.top()      ? r.top() - p.y()
                      : p.y() > r.bottom() ? p.y() - r.bottom()
                                           : 0;
    return dx * dx + dy * dy;
}

bool Framed(const QWidget* window) {
    // windowHandle() is null until the native window has been created.
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle && !handle->frameMargins().isNull();
}

void PollFramed(QWidget* window, std::function<void()> f, int triesLeft) {
    constexpr int kIntervalMs = 50;
    // An already framed window gets f at once, inside the caller's own call; otherwise f moves
    // from timer to timer and runs at most once.
    if (Framed(window)) {
        f();
    } else if (triesLeft > 0) {
        // The timer belongs to the window: nothing runs after the window is gone.
        QTimer::singleShot(kIntervalMs, window, [window, f = std::move(f), triesLeft]() mutable {
            PollFramed(window, std::move(f), triesLeft - 1);
        });
    }
}

// Runs f once window is framed with its frame's top-left at p; after the last try, f runs if the
// window is framed at all (the window manager may have chosen another place).
void PollFramedAt(QWidget* window, QPoint p, std::function<void()> f, int triesLeft) {
    constexpr int kIntervalMs = 50;
    if (Framed(window) && (window->frameGeometry().topLeft() == p || triesLeft == 0)) {
        f();
    } else if (triesLeft > 0) {
        QTimer::singleShot(kIntervalMs, window, [window, p, f = std::move(f), triesLeft]() mutable {
            PollFramedAt(window, p, std::move(f), triesLeft - 1);
        });
    }
}

}  // namespace

void MoveFrame(QWidget* window, QPoint p) {
    window->move(p);
    QWindow* handle = window->windowHandle();
    // Comes after move() so that the frame position is the last one requested. Without a native
    // window there is no handle, and move() alone applies.
    if (handle && handle->frameMargins().isNull()) handle->setFramePosition(p);
}

void WhenFramed(QWidget* window, std::function<void()> f) {
    // Qt learns a window's frame when it next asks the window system; no event says so.
    constexpr int kTries = 40;
    PollFramed(window, std::move(f), kTries);
}

void WhenFramedAt(QWidget* window, QPoint p, std::function<void()> f) {
    constexpr int kTries = 40;
    PollFramedAt(window, p, std::move(f), kTries);
}

QMargins FrameMargins(const QWidget* window) {
    if (window->isVisible()) {
        const QMargins own = MarginsOf(window);
        if (!own.isNull()) return own;
    }
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        // Dialogs, popups and tooltips are passed over, as their decoration can differ from a main
        // window's.
        if (w == window || !w->isVisible() || w->windowType() != Qt::Window) continue;
        const QMargins m = MarginsOf(w);
        if (!m.isNull()) return m;
    }
    return {};
}

QRect KeepTitleBarOnScreens(const QRect& frame, const QList<QRect>& screens, int titleHeight) {
    if (screens.isEmpty()) return frame;
    // At least one pixel high, because an empty rectangle would intersect no screen and every
    // frame would be moved.
    const QRect titleBar(frame.left(), frame.top(), frame.width(), std::max(1, titleHeight));
    for (const QRect& s : screens) {
        if (s.intersects(titleBar)) return frame;
    }
    const QRect* nearest = &screens.front();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& s : screens) {
        const qint64 d = DistanceSquared(titleBar.center(), s);
        // On equal distances the earlier screen in the list is kept.
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    return MoveInside(frame, *nearest);
}

QRect MoveInside(const QRect& frame, const QRect& screen) {
    QRect r = frame;
    // Right and bottom go first so that left and top win when the frame is too large. A frame 500
    // wide on a screen from 0 to 399 is first moved to left -100, then back to 0.
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    // The available area leaves out panels and docks where the window system reports them.
    for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
    return areas;
}

}  // namespace zorvik
