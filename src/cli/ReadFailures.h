// SPDX-License-Identifier: MIT
#pragma once
// The "cannot read" messages of a run. Pictures are read on worker threads, ahead of the
// drawing; the reasons are kept here and printed when the engine places each picture, so the
// messages come in list order, on the engine's thread, whatever the number of threads.
#include <map>
#include <mutex>
#include <string>

#include "cli/PictureArgs.h"
#include "cli/ProgressBar.h"

namespace zorvik::cli {

class TReadFailures {
public:
    // From the loader, on any thread.
    void Add(const std::string& name, const std::string& reason) {
        const std::lock_guard lock(mutex_);
        reasons_[name] = reason;
    }
    // From the placed callback: true (with the reason) when name failed to read.
    bool Take(const std::string& name, std::string& reason) {
        const std::lock_guard lock(mutex_);
        auto it = reasons_.find(name);
        if (it == reasons_.end()) return false;
        reason = std::move(it->second);
        reasons_.erase(it);
        return true;
    }

    // From the placed callback: prints name's read failure, unless it was reported before the
    // run, clearing the progress bar first.
    void ReportPlaced(const std::string& name, TUnreadLog& unread, TProgressBar& bar) {
        std::string reason;
        if (!Take(name, reason) || unread.Reported(name)) return;
        bar.Clear();
        unread.Report(name, reason.empty() ? "cannot read the picture" : reason);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> reasons_;
};

}  // namespace zorvik::cli
