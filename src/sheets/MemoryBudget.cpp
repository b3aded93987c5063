// SPDX-License-Identifier: MIT
#include "sheets/MemoryBudget.h"

#include <algorithm>

namespace zorvik {

// Blocks reads in Hold until their bytes fit the limit, and wakes them when ShrinkTo or Release
// gives bytes back or Stop ends the waiting. Under the one mutex, held_ stays the sum of the
// shares in byIndex_.
void TMemoryBudget::Hold(int index, int64_t bytes) {
    if (bytes <= 0) return;
    std::unique_lock lock(mutex_);
    // With a limit of 100 and 80 held, 30 more must wait, unless index is at or below head_.
    changed_.wait(lock, [&] { return stopped_ || index <= head_ || held_ + bytes <= limit_; });
    held_ += bytes;
    byIndex_[index] += bytes;
    peak_ = std::max(peak_, held_);
}

void TMemoryBudget::ShrinkTo(int index, int64_t bytes) {
    const std::lock_guard lock(mutex_);
    auto it = byIndex_.find(index);
    if (it == byIndex_.end() || it->second <= bytes) return;
    held_ -= it->second - bytes;
    it->second = bytes;
    changed_.notify_all();
}

void TMemoryBudget::Release(int index) {
    const std::lock_guard lock(mutex_);
    auto it = byIndex_.find(index);
    if (it != byIndex_.end()) {
        held_ -= it->second;
        byIndex_.erase(it);
    }
    // The maximum keeps the head from moving back when indexes are released out of order.
    head_ = std::max(head_, index + 1);
    changed_.notify_all();
}

void TMemoryBudget::Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

int64_t TMemoryBudget::Held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

int64_t TMemoryBudget::PeakHeld() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

}  // namespace zorvik
