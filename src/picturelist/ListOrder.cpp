// SPDX-License-Identifier: MIT
#include "picturelist/ListOrder.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "platform/NaturalOrder.h"
#include "platform/PictureTags.h"

namespace zorvik {

namespace {

// A sort key of one entry: a time, or none for a name that is no file.
struct TimeKey {
    bool known = false;
    std::string dateTaken;  // DateTaken: "YYYY:MM:DD HH:MM:SS" in local time
    struct timespec mtime {};
};

// The file's time as the Exif date reads, in local time like a camera's clock.
std::string LocalDateTime(time_t seconds) {
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr) return "";
    char text[64];
    if (std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local) == 0) return "";
    return text;
}

TimeKey KeyOf(const std::string& name, TListOrder order) {
    TimeKey key;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return key;
    key.known = true;
    key.mtime = st.st_mtim;
    if (order == TListOrder::DateTaken) {
        key.dateTaken = ReadDateTakenFromFile(name);
        if (key.dateTaken.empty()) key.dateTaken = LocalDateTime(st.st_mtim.tv_sec);
    }
    return key;
}

// Below 0, 0 or above 0 as a's time comes before, with or after b's; unknown times last.
int CompareTimes(const TimeKey& a, const TimeKey& b, TListOrder order) {
    if (a.known != b.known) return a.known ? -1 : 1;
    if (!a.known) return 0;
    if (order == TListOrder::DateTaken) return a.dateTaken.compare(b.dateTaken);
    if (a.mtime.tv_sec != b.mtime.tv_sec) return a.mtime.tv_sec < b.mtime.tv_sec ? -1 : 1;
    if (a.mtime.tv_nsec != b.mtime.tv_nsec) return a.mtime.tv_nsec < b.mtime.tv_nsec ? -1 : 1;
    return 0;
}

}  // namespace

void SortPictureList(TPictureList& list, TListOrder order) {
    const std::vector<std::string>& names = list.Items();
    std::vector<int> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    const auto name = [&](int i) -> const std::string& { return names[static_cast<size_t>(i)]; };
    switch (order) {
        case TListOrder::Name:
            std::stable_sort(positions.begin(), positions.end(),
                             [&](int a, int b) { return name(a) < name(b); });
            break;
        case TListOrder::Natural:
            std::stable_sort(positions.begin(), positions.end(),
                             [&](int a, int b) { return NaturalLess(name(a), name(b)); });
            break;
        case TListOrder::DateTaken:
        case TListOrder::FileTime: {
            std::vector<TimeKey> keys;
            keys.reserve(names.size());
            for (const std::string& n : names) keys.push_back(KeyOf(n, order));
            std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
                const int c =
                    CompareTimes(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], order);
                return c != 0 ? c < 0 : name(a) < name(b);
            });
            break;
        }
    }
    list.Reorder(positions);
}

}  // namespace zorvik
