// SPDX-License-Identifier: MIT
// Sheet runs on the worker thread: callbacks reach the GUI thread, input is swallowed meanwhile,
// failures come back to the caller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <stdexcept>
#include <thread>

#include "gui/BackgroundRun.h"

namespace zorvik {
namespace {

// The locals are captured by reference and read straight after the call, so RunInBackground may
// return only when the work and its callbacks have finished.
TEST(BackgroundRunTest, CallbacksRunOnTheGuiThreadInOrder) {
    std::vector<int> order;
    bool onGuiThread = true;
    std::thread::id workerId;
    RunInBackground([&] {
        workerId = std::this_thread::get_id();
        for (int i = 0; i < 5; ++i) {
            // Takes i by copy, so the number recorded does not depend on how far the worker's loop
            // has got when the callback runs.
            OnGuiThread([&, i] {
                onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
                order.push_back(i);
            });
        }
    });
    EXPECT_NE(workerId, std::this_thread::get_id());
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// The same click is sent during a run and after it; the second one shows that the button works and
// that the first was really held off. Its point, 10,10, lies inside the 40 by 20 button.
TEST(BackgroundRunTest, InputIsSwallowedDuringARunAndTakenAfterIt) {
    QPushButton button("x");
    button.resize(40, 20);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    auto click = [&] {
        const QPointF at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &press);
        QApplication::sendEvent(&button, &release);
    };
    // Sent from the GUI thread while the run is still going on, since the work ends only after
    // posting it.
    RunInBackground([&] { OnGuiThread(click); });
    EXPECT_EQ(clicks, 0);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST(BackgroundRunTest, AFailureOfTheWorkReachesTheCaller) {
    // An exception leaving a thread's own function would end the program, so it has to be caught
    // on the worker and thrown again in the caller.
    EXPECT_THROW(RunInBackground([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // The next run works as before.
    int value = 0;
    RunInBackground([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace zorvik
