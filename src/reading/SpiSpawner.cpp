// SPDX-License-Identifier: MIT
#include "reading/SpiSpawner.h"

namespace zorvik {

// Hands one job at a time to a single long-lived thread. Run posts a pointer in job_ and waits
// until Loop sets it back to null, both using mutex_ and changed_.
TSpiSpawner::~TSpiSpawner() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TSpiSpawner::Run(const std::function<void()>& start) {
    const std::lock_guard one(runLock_);
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    job_ = &start;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
}

void TSpiSpawner::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return job_ != nullptr || ending_; });
        // Testing job_ rather than ending_ means a job already posted still runs.
        if (job_ == nullptr) return;
        (*job_)();
        job_ = nullptr;
        changed_.notify_all();
    }
}

}  // namespace zorvik
