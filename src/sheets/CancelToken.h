// SPDX-License-Identifier: MIT
#pragma once
// Asks a running sheet run to stop. Set from any thread or from a signal handler (the flag is a
// lock-free atomic); the engine looks at it after each picture.
#include <atomic>

namespace zorvik {

class TCancelToken {
public:
    void Cancel() noexcept { cancelled_.store(true); }
    void Reset() noexcept { cancelled_.store(false); }
    bool Cancelled() const noexcept { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace zorvik
