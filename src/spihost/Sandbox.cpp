// SPDX-License-Identifier: MIT
#include "spihost/Sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "reading/SpiHelperProtocol.h"

namespace zorvik::spihelper {

namespace {

// State the SIGSYS handler reads: set between calls, while no plug-in code runs.
char gPictureName[kMaxNameBytes + 1];
volatile int gPictureFd = -1;
char gRefused[256];
volatile bool gHaveRefusal = false;

// Appends text to the refusal note (signal-safe: no allocation, no locale).
void NoteText(size_t& at, const char* text) {
    while (*text != '\0' && at + 1 < sizeof(gRefused)) gRefused[at++] = *text++;
    gRefused[at] = '\0';
}

void NoteRefusal(const char* what, const char* detail) {
    if (gHaveRefusal) return;  // the first refusal of a call is the telling one
    gHaveRefusal = true;
    size_t at = 0;
    NoteText(at, what);
    if (detail != nullptr) NoteText(at, detail);
}

void NoteSyscall(long number) {
    char digits[24];
    size_t n = 0;
    unsigned long v = number < 0 ? 0 : static_cast<unsigned long>(number);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < sizeof(digits) - 1);
    char text[24];
    for (size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    NoteRefusal("system call ", text);
}

bool IsPicture(const char* path) {
    return path != nullptr && gPictureName[0] != '\0' && std::strcmp(path, gPictureName) == 0;
}

long OpenPicture(const char* path, long flags) {
    if (!IsPicture(path)) {
        NoteRefusal("opening ", path);
        return -EACCES;
    }
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0) {
        NoteRefusal("writing to the picture", nullptr);
        return -EACCES;
    }
    if (gPictureFd < 0) return -ENOENT;
    const long fd = syscall(SYS_fcntl, gPictureFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -errno;
    // Copies of one descriptor share their position; each open starts at the beginning.
    syscall(SYS_lseek, fd, 0, SEEK_SET);
    return fd;
}

long StatPath(long dirfd, const char* path, void* buffer, long flags) {
    // fstat arrives as a stat of an empty path relative to the descriptor.
    if (path != nullptr && path[0] == '\0' && (flags & AT_EMPTY_PATH) != 0) {
        return syscall(SYS_fstat, dirfd, buffer) == 0 ? 0 : -errno;
    }
    if (!IsPicture(path)) {
        NoteRefusal("looking at ", path);
        return -EACCES;
    }
    if (gPictureFd < 0) return -ENOENT;
    return syscall(SYS_fstat, gPictureFd, buffer) == 0 ? 0 : -errno;
}

// Every call the filter traps lands here: the picture's opens and stats are served, the rest
// fail with an error and are noted.
void OnTrappedCall(int, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    greg_t* r = uc->uc_mcontext.gregs;
    const long a[4] = {r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10]};
#elif defined(__aarch64__)
    const long a[4] = {
        static_cast<long>(uc->uc_mcontext.regs[0]), static_cast<long>(uc->uc_mcontext.regs[1]),
        static_cast<long>(uc->uc_mcontext.regs[2]), static_cast<long>(uc->uc_mcontext.regs[3])};
#endif
    long result = -EPERM;
    const auto text = [](long v) { return reinterpret_cast<const char*>(v); };
    switch (info->si_syscall) {
#ifdef SYS_open
        case SYS_open:
            result = OpenPicture(text(a[0]), a[1]);
            break;
#endif
        case SYS_openat:
            result = OpenPicture(text(a[1]), a[2]);
            break;
#ifdef SYS_stat
        case SYS_stat:
        case SYS_lstat:
            result = StatPath(AT_FDCWD, text(a[0]), reinterpret_cast<void*>(a[1]), 0);
            break;
#endif
        case SYS_newfstatat:
            result = StatPath(a[0], text(a[1]), reinterpret_cast<void*>(a[2]), a[3]);
            break;
        case SYS_socket:
        case SYS_socketpair:
            NoteRefusal("opening a network socket", nullptr);
            result = -EACCES;
            break;
        case SYS_connect:
        case SYS_sendto:
        case SYS_bind:
            NoteRefusal("a network connection", nullptr);
            result = -EACCES;
            break;
        default:
            NoteSyscall(info->si_syscall);
            break;
    }
#if defined(__x86_64__)
    r[REG_RAX] = result;
#elif defined(__aarch64__)
    uc->uc_mcontext.regs[0] = static_cast<unsigned long>(result);
#endif
    errno = savedErrno;
}

bool AddRule(scmp_filter_ctx filter, uint32_t action, const char* name, unsigned count = 0,
             scmp_arg_cmp arg = {}) {
    const int number = seccomp_syscall_resolve_name(name);
    if (number == __NR_SCMP_ERROR) return true;  // not a call of this architecture
    return (count == 0 ? seccomp_rule_add(filter, action, number, 0)
                       : seccomp_rule_add(filter, action, number, 1, arg)) == 0;
}

bool InstallFilter(int socket) {
#if !defined(__x86_64__) && !defined(__aarch64__)
    (void)socket;
    return false;  // the trapped calls are served from the registers of these two only
#else
    struct sigaction action {};
    action.sa_sigaction = OnTrappedCall;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, nullptr) != 0) return false;

    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_TRAP);
    if (filter == nullptr) return false;
    bool ok = true;
    // Computing, memory, time, threads, signals to itself, and the descriptors it holds.
    for (const char* name : {"read",
                             "readv",
                             "pread64",
                             "preadv",
                             "pwrite64",
                             "write",
                             "writev",
                             "lseek",
                             "close",
                             "fstat",
                             "mmap",
                             "mprotect",
                             "munmap",
                             "mremap",
                             "brk",
                             "madvise",
                             "rt_sigaction",
                             "rt_sigprocmask",
                             "rt_sigreturn",
                             "sigaltstack",
                             "futex",
                             "sched_yield",
                             "getpid",
                             "gettid",
                             "getuid",
                             "geteuid",
                             "getgid",
                             "getegid",
                             "clock_gettime",
                             "clock_getres",
                             "clock_nanosleep",
                             "nanosleep",
                             "gettimeofday",
                             "time",
                             "exit",
                             "exit_group",
                             "getrandom",
                             "set_robust_list",
                             "rseq",
                             "set_tid_address",
                             "memfd_create",
                             "ftruncate",
                             "fcntl",
                             "dup",
                             "dup3",
                             "sched_getaffinity",
                             "uname",
                             "getrlimit",
                             "getrusage",
                             "restart_syscall",
                             "membarrier"}) {
        ok = ok && AddRule(filter, SCMP_ACT_ALLOW, name);
    }
    // Anonymous pipes reach nothing outside; the sanitizers' runtime probes memory with one.
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "pipe2");
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "pipe");
    // The socket to the host, and no other.
    for (const char* name : {"sendmsg", "recvmsg"}) {
        ok = ok && AddRule(filter, SCMP_ACT_ALLOW, name, 1,
                           SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(socket)));
    }
    // Threads, but no new processes.
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "clone", 1,
                       SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    ok = ok && AddRule(filter, SCMP_ACT_ERRNO(ENOSYS), "clone3");
    ok = ok && AddRule(filter, SCMP_ACT_ERRNO(ENOSYS), "statx");
    // Signals to itself only (abort raises SIGABRT so).
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "tgkill", 1,
                       SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid())));
    // Reading limits, and the CPU limit set before each call.
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "prlimit64", 1, SCMP_A2(SCMP_CMP_EQ, 0));
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "prlimit64", 1, SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU));
    ok = ok && AddRule(filter, SCMP_ACT_ALLOW, "setrlimit", 1, SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU));
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
#endif
}

bool SetLimits(uint64_t addressSpaceBytes) {
    const rlimit none{0, 0};
    const rlimit files{256, 256};
    bool ok = setrlimit(RLIMIT_CORE, &none) == 0;
#ifdef ZORVIK_SANITIZED_BUILD
    // The sanitizer's shadow memory is reserved already and far larger than any sane limit.
    (void)addressSpaceBytes;
#else
    const rlimit space{addressSpaceBytes, addressSpaceBytes};
    ok = setrlimit(RLIMIT_AS, &space) == 0 && ok;
#endif
    ok = setrlimit(RLIMIT_NOFILE, &files) == 0 && ok;
    return ok;
}

}  // namespace

void DefaultFatalSignals() {
#ifdef ZORVIK_SANITIZED_BUILD
    // Straight to the kernel: the sanitizer intercepts sigaction.
    struct KernelSigaction {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        uint64_t mask;
    } action{SIG_DFL, 0, nullptr, 0};
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        syscall(SYS_rt_sigaction, signal, &action, nullptr, sizeof(action.mask));
    }
#endif
}

uint32_t EnterSandbox(int socket, uint64_t addressSpaceBytes) {
    uint32_t isolation = 0;
    // Own user, network and IPC namespaces: no network interface, no shared memory of others.
    // Not every system allows them to unprivileged users; the filter below holds without them.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWIPC) == 0 ||
        unshare(CLONE_NEWNET | CLONE_NEWIPC) == 0) {
        isolation |= kIsolatedNamespaces;
    }
    if (SetLimits(addressSpaceBytes)) isolation |= kIsolatedLimits;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && InstallFilter(socket)) {
        isolation |= kIsolatedSeccomp;
    }
    return isolation;
}

void SetCurrentPicture(const char* name, int fd) {
    std::strncpy(gPictureName, name, kMaxNameBytes);
    gPictureName[kMaxNameBytes] = '\0';
    gPictureFd = fd;
}

void ClearCurrentPicture() {
    gPictureName[0] = '\0';
    gPictureFd = -1;
}

void LimitCallCpu(int cpuSeconds) {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    rlimit cpu{};
    getrlimit(RLIMIT_CPU, &cpu);
    cpu.rlim_cur = static_cast<rlim_t>(used.tv_sec + 1 + cpuSeconds);
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max) cpu.rlim_cur = cpu.rlim_max;
    setrlimit(RLIMIT_CPU, &cpu);
}

void TakeRefused(char* out, size_t size) {
    if (size == 0) return;
    if (!gHaveRefusal) {
        out[0] = '\0';
        return;
    }
    std::strncpy(out, gRefused, size - 1);
    out[size - 1] = '\0';
    gHaveRefusal = false;
    gRefused[0] = '\0';
}

}  // namespace zorvik::spihelper
