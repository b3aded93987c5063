// SPDX-License-Identifier: MIT
#include "spihost/Sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "reading/SpiHelperProtocol.h"
#include "spihost/Landlock.h"

namespace zorvik::spihelper {

namespace {

// State the SIGSYS handler reads: set between steps, while no plug-in code of ours runs on
// another thread that could be in the middle of a trapped call.
char gServedName[kMaxNameBytes + 1];
volatile int gServedFd = -1;
char gRefused[kNoteBytes];
volatile bool gHaveRefusal = false;

// Appends text to the refusal note (signal-safe: no allocation, no locale).
void NoteText(size_t& at, const char* text) {
    while (*text != '\0' && at + 1 < sizeof(gRefused)) gRefused[at++] = *text++;
    gRefused[at] = '\0';
}

void NoteRefusal(const char* what, const char* detail = nullptr) {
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

bool IsServed(const char* path) {
    return path != nullptr && gServedName[0] != '\0' && std::strcmp(path, gServedName) == 0;
}

long OpenServed(const char* path, long flags) {
    if (!IsServed(path)) {
        NoteRefusal("opening ", path);
        return -EACCES;
    }
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0) {
        NoteRefusal("writing to ", path);
        return -EACCES;
    }
    if (gServedFd < 0) return -ENOENT;
    const long fd = syscall(SYS_fcntl, gServedFd, F_DUPFD_CLOEXEC, 0);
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
    if (!IsServed(path)) {
        NoteRefusal("looking at ", path);
        return -EACCES;
    }
    if (gServedFd < 0) return -ENOENT;
    return syscall(SYS_fstat, gServedFd, buffer) == 0 ? 0 : -errno;
}

long AccessPath(const char* path, long mode) {
    if (!IsServed(path)) {
        NoteRefusal("looking at ", path);
        return -EACCES;
    }
    if (gServedFd < 0) return -ENOENT;
    return (mode & (W_OK | X_OK)) != 0 ? -EACCES : 0;
}

// What a refused call tried, for the reason of the call.
void NoteRefusedCall(long number, const long a[6]) {
    switch (number) {
        case SYS_fcntl:
            switch (a[1]) {
                case F_SETOWN:
                    return NoteRefusal("fcntl F_SETOWN");
                case F_SETOWN_EX:
                    return NoteRefusal("fcntl F_SETOWN_EX");
                case F_SETSIG:
                    return NoteRefusal("fcntl F_SETSIG");
                case F_SETFL:
                    return NoteRefusal("fcntl F_SETFL O_ASYNC");
                case F_SETLK:
                case F_SETLKW:
                case F_OFD_SETLK:
                case F_OFD_SETLKW:
                    return NoteRefusal("locking a file");
                default:
                    return NoteRefusal("fcntl");
            }
        case SYS_prlimit64:
            return NoteRefusal(a[0] != 0 ? "prlimit64 of another process" : "changing its limits");
        case SYS_setrlimit:
            return NoteRefusal("changing its limits");
        case SYS_ftruncate:
            return NoteRefusal("ftruncate of an inherited descriptor");
        case SYS_lseek:
            return NoteRefusal("lseek of an inherited descriptor");
        case SYS_clone:
        case SYS_clone3:
#ifdef SYS_fork
        case SYS_fork:
        case SYS_vfork:
#endif
            return NoteRefusal("starting a process");
        case SYS_execve:
        case SYS_execveat:
            return NoteRefusal("running a program");
        case SYS_kill:
        case SYS_tkill:
        case SYS_tgkill:
        case SYS_rt_sigqueueinfo:
        case SYS_rt_tgsigqueueinfo:
        case SYS_pidfd_send_signal:
            return NoteRefusal("a signal to another process");
        case SYS_ptrace:
        case SYS_process_vm_readv:
        case SYS_process_vm_writev:
        case SYS_pidfd_open:
        case SYS_pidfd_getfd:
            return NoteRefusal("access to another process");
        case SYS_socket:
        case SYS_socketpair:
            return NoteRefusal("opening a network socket");
        case SYS_connect:
        case SYS_sendto:
        case SYS_bind:
        case SYS_listen:
        case SYS_accept:
        case SYS_accept4:
            return NoteRefusal("a network connection");
        case SYS_sendmsg:
        case SYS_recvmsg:
            return NoteRefusal("a message on another socket");
        case SYS_getdents64:
            return NoteRefusal("listing a folder");
        default:
            return NoteSyscall(number);
    }
}

// Every call the filter traps lands here: the served file's opens and stats are served, the
// rest fail with an error and are noted.
void OnTrappedCall(int, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    greg_t* r = uc->uc_mcontext.gregs;
    const long a[6] = {r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], r[REG_R9]};
#elif defined(__aarch64__)
    long a[6];
    for (int i = 0; i < 6; ++i) a[i] = static_cast<long>(uc->uc_mcontext.regs[i]);
#endif
    long result = -EPERM;
    const auto text = [](long v) { return reinterpret_cast<const char*>(v); };
    switch (info->si_syscall) {
#ifdef SYS_open
        case SYS_open:
            result = OpenServed(text(a[0]), a[1]);
            break;
#endif
        case SYS_openat:
            result = OpenServed(text(a[1]), a[2]);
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
#ifdef SYS_access
        case SYS_access:
            result = AccessPath(text(a[0]), a[1]);
            break;
#endif
        case SYS_faccessat:
        case SYS_faccessat2:
            result = AccessPath(text(a[1]), a[2]);
            break;
        default:
            NoteRefusedCall(info->si_syscall, a);
            result = info->si_syscall == SYS_socket || info->si_syscall == SYS_socketpair ||
                             info->si_syscall == SYS_connect
                         ? -EACCES
                         : -EPERM;
            break;
    }
#if defined(__x86_64__)
    r[REG_RAX] = result;
#elif defined(__aarch64__)
    uc->uc_mcontext.regs[0] = static_cast<unsigned long>(result);
#endif
    errno = savedErrno;
}

// A filter under construction; a rule for a call this architecture does not have is skipped.
class Filter {
public:
    explicit Filter(uint32_t defaultAction) : ctx_(seccomp_init(defaultAction)) {
        ok_ = ctx_ != nullptr;
        // Every thread of the process, those the loaded libraries started included.
        if (ok_) ok_ = seccomp_attr_set(ctx_, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    }
    ~Filter() {
        if (ctx_ != nullptr) seccomp_release(ctx_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    void Add(uint32_t action, const char* name, std::initializer_list<scmp_arg_cmp> args = {}) {
        if (!ok_) return;
        const int number = seccomp_syscall_resolve_name(name);
        if (number == __NR_SCMP_ERROR) return;  // not a call of this architecture
        ok_ = seccomp_rule_add_array(ctx_, action, number, static_cast<unsigned>(args.size()),
                                     args.begin()) == 0;
    }
    void Allow(std::initializer_list<const char*> names) {
        for (const char* name : names) Add(SCMP_ACT_ALLOW, name);
    }
    bool Load() { return ok_ && seccomp_load(ctx_) == 0; }

private:
    scmp_filter_ctx ctx_;
    bool ok_;
};

scmp_datum_t Datum(long v) { return static_cast<scmp_datum_t>(v); }

bool InstallWorkerFilter(int socket) {
#if !defined(__x86_64__) && !defined(__aarch64__)
    (void)socket;
    return false;  // the trapped calls are served from the registers of these two only
#else
    struct sigaction action {};
    action.sa_sigaction = OnTrappedCall;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, nullptr) != 0) return false;

    // First a filter of its own: no truncating of and no seeking in descriptors 0 to 2, which the
    // host handed over (/dev/null and the helper's own output pipe). Checked on the low 32 bits,
    // as the kernel reads a descriptor number. Filters stack, the stricter answer wins; this one
    // goes first, as the main filter does not allow loading another.
    Filter guard(SCMP_ACT_ALLOW);
    for (const char* name : {"ftruncate", "lseek"}) {
        for (int fd = 0; fd <= 2; ++fd) {
            guard.Add(SCMP_ACT_TRAP, name, {SCMP_A0(SCMP_CMP_MASKED_EQ, 0xffffffffu, Datum(fd))});
        }
    }
    if (!guard.Load()) return false;

    // Anything not allowed below traps into OnTrappedCall, which serves or refuses it.
    Filter filter(SCMP_ACT_TRAP);
    // Computing on memory; reading the served file, its own memory files and pipes.
    filter.Allow({"read",     "readv", "pread64", "preadv",       "write",     "writev",
                  "pwrite64", "close", "fstat",   "mmap",         "mprotect",  "munmap",
                  "mremap",   "brk",   "madvise", "memfd_create", "ftruncate", "lseek",
                  "dup",      "dup2",  "dup3"});
    // Threads and their synchronisation; a thread, never a process.
    filter.Allow({"futex", "set_robust_list", "rseq", "set_tid_address", "sched_yield",
                  "sched_getaffinity", "membarrier", "restart_syscall"});
    filter.Add(SCMP_ACT_ALLOW, "clone", {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
    filter.Add(SCMP_ACT_ERRNO(ENOSYS), "clone3");  // glibc then uses clone, which is checked
    // Signals of its own: handlers, masks, and signals to its own threads (abort, raise).
    filter.Allow({"rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack"});
    filter.Add(SCMP_ACT_ALLOW, "tgkill", {SCMP_A0(SCMP_CMP_EQ, Datum(getpid()))});
    // Time, who it is, randomness, the end.
    filter.Allow({"clock_gettime", "clock_getres", "clock_nanosleep", "nanosleep", "gettimeofday",
                  "time", "getpid", "gettid", "getuid", "geteuid", "getgid", "getegid", "uname",
                  "getrandom", "getrusage", "getrlimit", "exit", "exit_group"});
    // Its own limits only (pid 0): reading any, setting the CPU limit before each call.
    filter.Add(SCMP_ACT_ALLOW, "prlimit64", {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0)});
    filter.Add(SCMP_ACT_ALLOW, "prlimit64",
               {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU)});
    filter.Add(SCMP_ACT_ALLOW, "setrlimit", {SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU)});
    // Descriptor flags, but no signal-driven I/O (F_SETOWN, F_SETSIG, O_ASYNC: a signal of its
    // choice to any process of the user), no leases, no locks on the user's files.
    for (const int command :
         {F_DUPFD, F_DUPFD_CLOEXEC, F_GETFD, F_SETFD, F_GETFL, F_GET_SEALS, F_ADD_SEALS}) {
        filter.Add(SCMP_ACT_ALLOW, "fcntl", {SCMP_A1(SCMP_CMP_EQ, Datum(command))});
    }
    filter.Add(SCMP_ACT_ALLOW, "fcntl",
               {SCMP_A1(SCMP_CMP_EQ, F_SETFL), SCMP_A2(SCMP_CMP_MASKED_EQ, O_ASYNC, 0)});
    // isatty() asks this of a stream; nothing else of ioctl.
    filter.Add(SCMP_ACT_ALLOW, "ioctl", {SCMP_A1(SCMP_CMP_EQ, TCGETS)});
    // Anonymous pipes reach nothing outside; the sanitizers' runtime probes memory with one.
    filter.Allow({"pipe2", "pipe"});
    // The channel to the relay, and no other socket.
    for (const char* name : {"sendmsg", "recvmsg"}) {
        filter.Add(SCMP_ACT_ALLOW, name, {SCMP_A0(SCMP_CMP_EQ, Datum(socket))});
    }
    // glibc falls back to newfstatat, which is served.
    filter.Add(SCMP_ACT_ERRNO(ENOSYS), "statx");
    return filter.Load();
#endif
}

bool InstallRelayFilter(int hostSocket, int workerSocket) {
    // The relay runs only our code: a call outside this list is a fault, and ends it.
    Filter filter(SCMP_ACT_KILL_PROCESS);
    for (const int socket : {hostSocket, workerSocket}) {
        for (const char* name : {"sendmsg", "recvmsg"}) {
            filter.Add(SCMP_ACT_ALLOW, name, {SCMP_A0(SCMP_CMP_EQ, Datum(socket))});
        }
    }
    filter.Allow({"poll", "ppoll", "close", "fstat", "brk", "mmap", "munmap", "mremap", "madvise",
                  "futex", "rt_sigreturn", "rt_sigprocmask", "getpid", "gettid", "exit",
                  "exit_group", "restart_syscall", "clock_gettime"});
    // Its own signal stack, which a sanitizer's runtime looks at as the process ends.
    filter.Allow({"sigaltstack"});
    // The transfer area's checks: its seals and its size (fstat arrives as an empty path).
    filter.Add(SCMP_ACT_ALLOW, "fcntl", {SCMP_A1(SCMP_CMP_EQ, F_GET_SEALS)});
    filter.Add(SCMP_ACT_ALLOW, "newfstatat",
               {SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)});
    // Its error stream, for a sanitizer's report.
    filter.Add(SCMP_ACT_ALLOW, "write", {SCMP_A0(SCMP_CMP_EQ, STDERR_FILENO)});
    filter.Add(SCMP_ACT_ERRNO(ENOSYS), "statx");
    return filter.Load();
}

bool SetLimits(uint64_t addressSpaceBytes, int maxFiles) {
    const rlimit none{0, 0};
    const rlimit files{static_cast<rlim_t>(maxFiles), static_cast<rlim_t>(maxFiles)};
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

uint32_t CloseIn(uint64_t addressSpaceBytes, int maxFiles, bool (*installFilter)(int, int),
                 int socketA, int socketB) {
    uint32_t isolation = 0;
    if (SetLimits(addressSpaceBytes, maxFiles)) isolation |= kIsolatedLimits;
    // Landlock and an unprivileged filter both need this; nothing run from here may gain
    // privileges (set-user-ID programs) either.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return isolation;
    if (RestrictWithLandlock()) isolation |= kIsolatedLandlock;
    if (installFilter(socketA, socketB)) isolation |= kIsolatedSeccomp;
    return isolation;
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

uint32_t EnterNamespaces() {
    // Not every system allows them to unprivileged users; the filter holds without them.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWIPC) == 0 ||
        unshare(CLONE_NEWNET | CLONE_NEWIPC) == 0) {
        return kIsolatedNamespaces;
    }
    return 0;
}

uint32_t CloseInWorker(int socket, uint64_t addressSpaceBytes, int maxFiles) {
    return CloseIn(
        addressSpaceBytes, maxFiles, [](int s, int) { return InstallWorkerFilter(s); }, socket, -1);
}

uint32_t CloseInRelay(int hostSocket, int workerSocket) {
    // The relay holds a few messages and descriptors at a time.
    constexpr uint64_t kRelaySpace = uint64_t{256} << 20;
    constexpr int kRelayFiles = 16;
    return CloseIn(kRelaySpace, kRelayFiles, InstallRelayFilter, hostSocket, workerSocket);
}

void SetServedFile(const char* name, int fd) {
    std::strncpy(gServedName, name, kMaxNameBytes);
    gServedName[kMaxNameBytes] = '\0';
    gServedFd = fd;
}

void ClearServedFile() {
    gServedName[0] = '\0';
    gServedFd = -1;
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
