// SPDX-License-Identifier: MIT
#pragma once
// The memory that reads running ahead of the drawing may hold at once. Each read holds bytes
// under its list index; a read that would pass the limit waits, except the read of the picture
// the drawing needs next (the head), which always goes on: a picture larger than the whole budget
// still goes through, and the drawing never waits for reads that wait for it.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace zorvik {

class TMemoryBudget {
public:
    // head: the index of the first picture the drawing will need.
    TMemoryBudget(int64_t limit, int head) : limit_(limit), head_(head) {}

    // Adds bytes to what read index holds; waits while that would pass the limit, unless index
    // is the head or the budget is stopped.
    void Hold(int index, int64_t bytes);
    // Sets what read index holds to bytes when that is less (what a finished read keeps).
    void ShrinkTo(int index, int64_t bytes);
    // The picture index is drawn: its memory is free and the next index is the head.
    void Release(int index);
    // Wakes every waiting read for good (the run is ending).
    void Stop();

    int64_t Held() const;
    int64_t PeakHeld() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const int64_t limit_;
    int64_t held_ = 0;
    int64_t peak_ = 0;
    int head_;
    bool stopped_ = false;
    std::map<int, int64_t> byIndex_;
};

}  // namespace zorvik
