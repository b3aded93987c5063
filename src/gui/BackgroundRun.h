// SPDX-License-Identifier: MIT
#pragma once
// Sheet runs go off the GUI thread: the engine works on a worker thread while the GUI thread
// waits in a local event loop, so every window keeps painting. Input to all windows is
// swallowed until the run ends, since a run takes no input. The engine's callbacks reach the
// GUI thread through blocking queued calls (OnGuiThread): the worker waits for each, so the
// thumbnail window really shows every picture as it is placed.
#include <functional>

class QWidget;

namespace zorvik {

// Runs work on a worker thread and returns when it has finished; an exception thrown by work
// is rethrown here. Must be called on the GUI thread. The run's one input: stop (when given) is
// called on the GUI thread for Escape, for an attempt to close a window, and through clicks on
// stopButton, the one control that still takes the mouse.
// A close attempt calls stop; closeAsked too, when given (the caller may close once the work has
// ended).
void RunInBackground(const std::function<void()>& work, const std::function<void()>& stop = {},
                     const QWidget* stopButton = nullptr,
                     const std::function<void()>& closeAsked = {});

// Called from the worker: runs f on the GUI thread and waits for it. Called on the GUI thread:
// runs f at once.
void OnGuiThread(const std::function<void()>& f);

}  // namespace zorvik
