// SPDX-License-Identifier: MIT
#include "sheets/PictureFeed.h"

#include <algorithm>
#include <new>

namespace zorvik {

namespace {
// What a read in flight costs besides its pixels (file buffers, decoder state): every read holds
// at least this much, so reads of tiny or failing pictures do not run ahead without end.
constexpr int64_t kReadOverhead = int64_t{256} << 10;
}  // namespace

int DecodeJobs(int jobs) {
    if (jobs > 0) return jobs;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

TPictureFeed::TPictureFeed(const StringList& pictures, int first, int last, PictureLoader loader,
                           TFeedSettings settings)
    : pictures_(pictures),
      last_(last),
      loader_(std::move(loader)),
      settings_(std::move(settings)),
      budget_(settings_.budget, first),
      next_(first),
      dispatched_(first) {
    const int threads = std::min(settings_.jobs, last - first);
    if (threads <= 1) return;
    workers_.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TPictureFeed::~TPictureFeed() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    budget_.Stop();
    for (std::thread& worker : workers_) worker.join();
}

TPictureRead TPictureFeed::Read(const PictureLoader& loader, const std::string& fileName,
                                const TFeedSettings& settings, TMemoryBudget* budget, int index) {
    TSampling request;
    request.drawSize = settings.drawSize;
    request.smooth = settings.smooth;
    request.look = settings.look;
    if (budget != nullptr) {
        budget->Hold(index, kReadOverhead);
        request.hold = [budget, index](int64_t bytes) { budget->Hold(index, bytes); };
    }
    TPictureRead read;
    try {
        read = loader(fileName, request);
    } catch (const std::bad_alloc&) {
        // A loader says why a picture failed in its result; running out of memory around it
        // fails the picture the same way, never the reading thread.
        read = FailedRead("Out of memory");
    }
    if (budget != nullptr)
        budget->ShrinkTo(index, static_cast<int64_t>(read.picture.ByteSize()) + kReadOverhead);
    return read;
}

void TPictureFeed::Work() {
    for (;;) {
        int index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || dispatched_ >= last_) return;
            index = dispatched_++;
        }
        TPictureRead read =
            Read(loader_, pictures_[static_cast<size_t>(index)], settings_, &budget_, index);
        const std::lock_guard lock(mutex_);
        done_.emplace(index, std::move(read));
        ready_.notify_all();
    }
}

TPictureRead TPictureFeed::Next() {
    const int index = next_++;
    if (workers_.empty()) {
        return Read(loader_, pictures_[static_cast<size_t>(index)], settings_, nullptr, index);
    }
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return done_.count(index) != 0; });
    TPictureRead read = std::move(done_.at(index));
    done_.erase(index);
    return read;
}

void TPictureFeed::Drawn() { budget_.Release(next_ - 1); }

}  // namespace zorvik
