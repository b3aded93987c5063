// SPDX-License-Identifier: MIT
#include "cli/ProgressBar.h"

#include <unistd.h>

#include <cstdio>

namespace zorvik::cli {

TProgressBar::TProgressBar() : active_(isatty(STDERR_FILENO) != 0) {}

void TProgressBar::Show(const std::string& label, int position, int maximum) {
    if (!active_) return;
    constexpr int kWidth = 30;
    // Whole cells, rounded down: 5 of 20 gives 5 * 30 / 20 = 7. A maximum of 0 draws an empty bar
    // instead of dividing by zero.
    const int filled = maximum > 0 ? position * kWidth / maximum : 0;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    // The carriage return draws over the old bar, and the escape code erases what is left of a
    // longer one.
    std::fprintf(stderr, "\r%s [%s] %d/%d\033[K", label.c_str(), bar.c_str(), position, maximum);
    std::fflush(stderr);
    shown_ = true;
}

void TProgressBar::Clear() {
    // A second call in a row writes nothing.
    if (!active_ || !shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace zorvik::cli
