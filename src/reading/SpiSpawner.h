// SPDX-License-Identifier: MIT
#pragma once
// The one thread that starts the plug-in helpers of a host. A helper asks the kernel to end it
// when the thread that started it ends (PR_SET_PDEATHSIG follows the forking thread, not the
// process), so that no helper outlives the program, even one stuck in a plug-in call. Started
// from a reader thread, a helper would be killed as soon as that thread ends, while other threads
// still use it; so every helper is started from this thread, which lives as long as the host.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zorvik {

class TSpiSpawner {
public:
    TSpiSpawner() = default;
    // Ends the thread. The helpers it started are to be stopped first: they die with it.
    ~TSpiSpawner();
    TSpiSpawner(const TSpiSpawner&) = delete;
    TSpiSpawner& operator=(const TSpiSpawner&) = delete;

    // Runs start on the spawner thread (started on first use) and returns when it is done; one
    // start at a time. start must not throw.
    void Run(const std::function<void()>& start);

private:
    void Loop();

    std::mutex runLock_;  // one caller at a time
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace zorvik
