// SPDX-License-Identifier: MIT
#pragma once
// The pictures of a run, read in list order for the drawing, each kept only as it will be drawn
// (see platform/RowSampler.h), each with its result: the picture or why it could not be read.
// With more than one job, worker threads read ahead while the drawing goes on, within a memory
// budget; what the drawing gets, and in which order, does not depend on the number of threads.
// The workers end when nothing is left to read, or with the feed.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Sampling.h"
#include "platform/StringList.h"
#include "reading/PictureRead.h"
#include "sheets/MemoryBudget.h"
#include "sheets/PictureLoader.h"

namespace zorvik {

struct TFeedSettings {
    // From the full picture's size, the size it is drawn at.
    std::function<std::pair<int, int>(int width, int height)> drawSize;
    bool smooth = false;
    TPictureLook look;
    int jobs = 1;                         // 1: read on the caller's thread when asked
    int64_t budget = int64_t{256} << 20;  // bytes
};

class TPictureFeed {
public:
    // Reads pictures[first] .. pictures[last - 1] with loader.
    TPictureFeed(const StringList& pictures, int first, int last, PictureLoader loader,
                 TFeedSettings settings);
    ~TPictureFeed();
    TPictureFeed(const TPictureFeed&) = delete;
    TPictureFeed& operator=(const TPictureFeed&) = delete;

    // The index of the picture Next() gives.
    int NextIndex() const { return next_; }
    int Last() const { return last_; }
    // The next picture in list order, as drawn (drawWidth x drawHeight; empty when not read or
    // not drawn), or why it could not be read; waits for its read.
    TPictureRead Next();
    // The picture Next() gave last is drawn: its memory goes back to the budget.
    void Drawn();

    // Reads one picture the way the feed does (also on the caller's thread).
    static TPictureRead Read(const PictureLoader& loader, const std::string& fileName,
                             const TFeedSettings& settings, TMemoryBudget* budget, int index);

private:
    void Work();

    const StringList& pictures_;
    const int last_;
    PictureLoader loader_;
    TFeedSettings settings_;
    TMemoryBudget budget_;
    int next_;  // the index Next() gives

    std::mutex mutex_;
    std::condition_variable ready_;
    int dispatched_;  // the next index a worker takes
    bool stopping_ = false;
    std::map<int, TPictureRead> done_;
    std::vector<std::thread> workers_;
};

// One thread per core (at least one) when jobs is 0 or less.
int DecodeJobs(int jobs);

}  // namespace zorvik
