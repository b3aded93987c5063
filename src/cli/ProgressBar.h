// SPDX-License-Identifier: MIT
#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#include <string>

namespace zorvik::cli {

class TProgressBar {
public:
    TProgressBar();
    // Redraws the bar: label, then position of maximum.
    void Show(const std::string& label, int position, int maximum);
    // Removes the bar so that a normal line can be printed.
    void Clear();
    bool Active() const { return active_; }

private:
    bool active_;
    bool shown_ = false;
};

}  // namespace zorvik::cli
