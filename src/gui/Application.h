// SPDX-License-Identifier: MIT
#pragma once
// The application object: an exception that leaves an event handler is shown in a message box
// with its message, and the program carries on.
#include <QApplication>

namespace zorvik {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception's message in a message box.
void ShowException(const char* message);

}  // namespace zorvik
