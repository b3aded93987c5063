// SPDX-License-Identifier: MIT
#include "spihost/Landlock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace zorvik::spihelper {

namespace {

// The interface as the kernel defines it (the system's headers may know an older version).
struct RulesetAttr {
    uint64_t handledAccessFs;
    uint64_t handledAccessNet;  // version 4 on
    uint64_t scoped;            // version 6 on
};
constexpr unsigned kCreateRulesetVersion = 1U << 0;
constexpr uint64_t kNetBindTcp = 1ULL << 0;
constexpr uint64_t kNetConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnixSocket = 1ULL << 0;
constexpr uint64_t kScopeSignal = 1ULL << 1;

// Every file-system right the kernel of this version knows: 13 in version 1, "refer" from 2,
// "truncate" from 3, "ioctl on devices" from 5.
uint64_t FileSystemRights(int version) {
    int bits = 13;
    if (version >= 2) bits = 14;
    if (version >= 3) bits = 15;
    if (version >= 5) bits = 16;
    return (uint64_t{1} << bits) - 1;
}

}  // namespace

int LandlockVersion() {
#ifdef SYS_landlock_create_ruleset
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
    return version > 0 ? static_cast<int>(version) : 0;
#else
    return 0;
#endif
}

bool RestrictWithLandlock() {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
    const int version = LandlockVersion();
    if (version == 0) return false;
    RulesetAttr attr{FileSystemRights(version), 0, 0};
    size_t size = sizeof(attr.handledAccessFs);
    if (version >= 4) {
        attr.handledAccessNet = kNetBindTcp | kNetConnectTcp;
        size += sizeof(attr.handledAccessNet);
    }
    if (version >= 6) {
        attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size += sizeof(attr.scoped);
    }
    // A ruleset with no rule: every right it handles is refused everywhere.
    const long ruleset = syscall(SYS_landlock_create_ruleset, &attr, size, 0U);
    if (ruleset < 0) return false;
    const bool ok = syscall(SYS_landlock_restrict_self, ruleset, 0U) == 0;
    close(static_cast<int>(ruleset));
    return ok;
#else
    return false;
#endif
}

}  // namespace zorvik::spihelper
