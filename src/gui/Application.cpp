// SPDX-License-Identifier: MIT
#include "gui/Application.h"

#include <QMessageBox>
#include <exception>

namespace zorvik {

// Turns exceptions that escape event delivery into message boxes, so that they do not unwind into
// the event loop.
void ShowException(const char* message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          QString::fromUtf8(message));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unknown error");
    }
    // The exception lost the receiver's answer, so the event counts as not handled.
    return false;
}

}  // namespace zorvik
