// SPDX-License-Identifier: MIT
#include "sheets/PictureFeed.h"

#include <algorithm>

#include "platform/RowSampler.h"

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

TFedPicture TPictureFeed::Read(const PictureLoader& loader, const std::string& fileName,
                               const TFeedSettings& settings, TMemoryBudget* budget, int index) {
    TFedPicture fed;
    TSampling sampling;
    sampling.drawSize = settings.drawSize;
    sampling.smooth = settings.smooth;
    sampling.look = settings.look;
    if (budget != nullptr) {
        budget->Hold(index, kReadOverhead);
        sampling.hold = [budget, index](int64_t bytes) { budget->Hold(index, bytes); };
    }
    Bitmap target;
    target.Sampling = &sampling;
    try {
        loader(target, fileName);
        target.Sampling = nullptr;
        if (sampling.sampled) {
            fed.width = sampling.pictureWidth;
            fed.height = sampling.pictureHeight;
            fed.picture = std::move(target);
        } else if (!target.Empty()) {
            // A loader that gave the whole picture: keep what is drawn of it.
            fed.width = target.Width();
            fed.height = target.Height();
            const auto [drawWidth, drawHeight] = settings.drawSize(fed.width, fed.height);
            fed.picture = SamplePicture(target, drawWidth, drawHeight, settings.smooth);
        }
    } catch (...) {
        fed = TFedPicture{};
        fed.error = std::current_exception();
    }
    fed.picture.Sampling = nullptr;
    if (budget != nullptr)
        budget->ShrinkTo(index, static_cast<int64_t>(fed.picture.ByteSize()) + kReadOverhead);
    return fed;
}

void TPictureFeed::Work() {
    for (;;) {
        int index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || dispatched_ >= last_) return;
            index = dispatched_++;
        }
        TFedPicture fed =
            Read(loader_, pictures_[static_cast<size_t>(index)], settings_, &budget_, index);
        const std::lock_guard lock(mutex_);
        done_.emplace(index, std::move(fed));
        ready_.notify_all();
    }
}

TFedPicture TPictureFeed::Next() {
    const int index = next_++;
    if (workers_.empty()) {
        return Read(loader_, pictures_[static_cast<size_t>(index)], settings_, nullptr, index);
    }
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return done_.count(index) != 0; });
    TFedPicture fed = std::move(done_.at(index));
    done_.erase(index);
    return fed;
}

void TPictureFeed::Drawn() { budget_.Release(next_ - 1); }

}  // namespace zorvik
