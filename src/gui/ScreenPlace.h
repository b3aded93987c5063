// SPDX-License-Identifier: MIT
#pragma once
// Where top-level windows go on the screens. Window places are those of the outer frame (title
// bar and borders included), as the settings file stores them; the client area lies inside it.
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace zorvik {

// The frame's top-left at p. Before the window manager has framed a window, Qt cannot turn a
// frame position into a client position, so the position is handed to the window system as a
// frame position (it would otherwise become the client's and the window would open a title bar
// lower, and creep up on every start and exit).
void MoveFrame(QWidget* window, QPoint p);

// Runs f once the window manager has framed window (polled for up to two seconds; not at all
// when that does not happen, or the window goes first).
void WhenFramed(QWidget* window, std::function<void()> f);

// Runs f once window is framed and its frame has reached p, where the program placed it: the
// window manager tells the frame's size before it moves the client area into the frame, so
// until then the client's screen position is the unframed one. After two seconds f runs anyway
// if the window is framed (it was placed elsewhere).
void WhenFramedAt(QWidget* window, QPoint p, std::function<void()> f);

// The frame around window's client area: its own when known, else that of another framed
// top-level window of the program (all ours get the same decoration), else none.
QMargins FrameMargins(const QWidget* window);

// A saved frame that leaves no part of its title bar (the top titleHeight pixels) on any of the
// screens is moved onto the nearest screen, as far as it fits; any other frame stays as it is.
QRect KeepTitleBarOnScreens(const QRect& frame, const QList<QRect>& screens, int titleHeight);

// frame moved to lie inside screen where it fits (top-left corner first where it does not).
QRect MoveInside(const QRect& frame, const QRect& screen);

// The available areas of all screens.
QList<QRect> AvailableScreenAreas();

}  // namespace zorvik
