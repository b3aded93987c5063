// SPDX-License-Identifier: MIT
// zorvik-spi-host: runs the Susie plug-ins of the program in a process of their own, the worker.
// It opens the plug-in files named on its command line, hands the host's socket to its relay
// (Relay.h), loads the trusted libraries the plug-ins need, closes itself in (Sandbox.h), and only
// then loads the plug-ins; then it answers the host's requests (reading/SpiHelperProtocol.h)
// through the relay, one at a time, until the relay goes. Whatever a plug-in does wrong ends at
// most this process; the host then fails that one read.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reading/SpiHelperProtocol.h"
#include "reading/SpiSocket.h"
#include "reading/SpiTransferArea.h"
#include "reading/Spiload.h"
#include "spihost/Relay.h"
#include "spihost/Sandbox.h"
#include "spihost/TrustedLibraries.h"

namespace zorvik::spihelper {
namespace {

using Plugins = std::vector<std::unique_ptr<TSpi_plugin>>;

const TSpi_plugin* PluginAt(const Plugins& plugins, int index) {
    if (index < 0 || static_cast<size_t>(index) >= plugins.size()) return nullptr;
    return plugins[static_cast<size_t>(index)].get();
}

void AnswerPluginInfo(const Plugins& plugins, TSpiRequest& request, TSpiReply& reply) {
    std::memcpy(reply.infoBuffer, request.infoBuffer, kInfoBufferSize);
    const TSpi_plugin* plugin = PluginAt(plugins, request.plugin);
    if (plugin == nullptr || plugin->GetPluginInfo == nullptr) return;
    reply.result = plugin->GetPluginInfo(request.number, reply.infoBuffer, kInfoBufferSize);
}

void AnswerFindReader(const Plugins& plugins, TSpiRequest& request, TSpiReply& reply) {
    reply.result = -1;
    for (size_t i = 0; i < plugins.size(); ++i) {
        if (plugins[i] == nullptr) continue;
        if (plugins[i]->IsSupported(request.name, request.header) != 0) {
            reply.result = static_cast<int32_t>(i);
            return;
        }
    }
}

// The transfer area: a memfd mapped here and in the host, reused while the blocks fit.
struct TransferArea {
    int fd = -1;
    uint8_t* map = nullptr;
    uint64_t size = 0;
};

// Makes an area for blocks of this many bytes (TransferAreaSize), sealed so that neither side can
// change its size under the other's mapping; false when there is no memory for it.
bool NewArea(TransferArea& area, uint64_t blocks) {
    TransferArea fresh;
    fresh.size = TransferAreaSize(blocks);
    fresh.fd = memfd_create("zorvik-transfer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fresh.fd < 0) return false;
    void* map = MAP_FAILED;
    if (ftruncate(fresh.fd, static_cast<off_t>(fresh.size)) == 0 &&
        fcntl(fresh.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0) {
        map = mmap(nullptr, fresh.size, PROT_READ | PROT_WRITE, MAP_SHARED, fresh.fd, 0);
    }
    if (map == MAP_FAILED) {
        close(fresh.fd);
        return false;
    }
    fresh.map = static_cast<uint8_t*>(map);
    if (area.map != nullptr) munmap(area.map, area.size);
    if (area.fd >= 0) close(area.fd);
    area = fresh;
    return true;
}

// Copies the two blocks, at their usable sizes (what the host would have read of them in
// process), into the area; the descriptor of a new area to send along (its size announced in
// the reply), -1 when the old one served, -2 when there is no memory for it or the blocks are
// larger than any picture's.
int BlocksToArea(TransferArea& area, void* info, void* bits, TSpiReply& reply) {
    reply.infoBytes = malloc_usable_size(info);
    reply.bitsBytes = malloc_usable_size(bits);
    const uint64_t total = reply.infoBytes + reply.bitsBytes;
    if (reply.infoBytes > kMaxTransferBlocks || total > kMaxTransferBlocks) return -2;
    int sent = -1;
    if (total > area.size) {
        if (!NewArea(area, total)) return -2;
        sent = area.fd;
        reply.areaBytes = area.size;
    }
    std::memcpy(area.map, info, reply.infoBytes);
    std::memcpy(area.map + reply.infoBytes, bits, reply.bitsBytes);
    return sent;
}

int AnswerRead(const Plugins& plugins, TransferArea& area, TSpiRequest& request, TSpiReply& reply) {
    const TSpi_plugin* plugin = PluginAt(plugins, request.plugin);
    if (plugin == nullptr) {
        reply.status = TSpiReadStatus::PictureFailed;
        return -1;
    }
    TSpiPluginAnswer answer;
    if (request.number == kPictureOnly) {
        // The host asked for the size first and checked it: GetPictureInfo is not called again.
        answer.haveInfo = true;
        answer.infoWidth = request.infoWidth;
        answer.infoHeight = request.infoHeight;
        CallPluginPicture(*plugin, request.name, answer);
    } else {
        answer = CallPluginRead(*plugin, request.name);
    }
    reply.haveInfo = answer.haveInfo ? 1 : 0;
    reply.infoWidth = answer.infoWidth;
    reply.infoHeight = answer.infoHeight;
    switch (answer.result) {
        case TSpiPluginAnswer::Ok:
            break;
        case TSpiPluginAnswer::PictureInfoFailed:
            reply.status = TSpiReadStatus::PictureInfoFailed;
            return -1;
        case TSpiPluginAnswer::SizeRefused:
            reply.status = TSpiReadStatus::SizeRefused;
            return -1;
        case TSpiPluginAnswer::PictureFailed:
            reply.status = TSpiReadStatus::PictureFailed;
            return -1;
        case TSpiPluginAnswer::NoBlocks:
            reply.status = TSpiReadStatus::NoBlocks;
            return -1;
    }
    const int fd = BlocksToArea(area, answer.info.get(), answer.bits.get(), reply);
    reply.status = fd >= -1 ? TSpiReadStatus::Ok : TSpiReadStatus::HelperError;
    return fd >= 0 ? fd : -1;
}

// GetPictureInfo alone: the size the host checks before it asks for the picture.
void AnswerPictureInfo(const Plugins& plugins, TSpiRequest& request, TSpiReply& reply) {
    const TSpi_plugin* plugin = PluginAt(plugins, request.plugin);
    if (plugin == nullptr) {
        reply.status = TSpiReadStatus::PictureFailed;
        return;
    }
    TSpiPluginAnswer answer;
    CallPluginInfo(*plugin, request.name, answer);
    reply.haveInfo = answer.haveInfo ? 1 : 0;
    reply.infoWidth = answer.infoWidth;
    reply.infoHeight = answer.infoHeight;
    if (answer.result == TSpiPluginAnswer::PictureInfoFailed)
        reply.status = TSpiReadStatus::PictureInfoFailed;
    if (answer.result == TSpiPluginAnswer::SizeRefused) reply.status = TSpiReadStatus::SizeRefused;
}

// Opens a plug-in file for the loader to be served later; -1 when it is no readable regular file.
int OpenPluginFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Room for every plug-in file open at once and the descriptors of the calls; the number of
// descriptors the helper may hold once closed in.
int AllowFiles(int pluginFiles) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t wanted = static_cast<rlim_t>(pluginFiles) + 64;
    const rlim_t allowed =
        files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    if (files.rlim_cur < allowed) {
        files.rlim_cur = allowed;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    return static_cast<int>(allowed);
}

void Serve(int socket, int cpuSeconds, const Plugins& plugins) {
    auto request = std::make_unique<TSpiRequest>();
    TransferArea area;
    for (;;) {
        int pictureFd = -1;
        const ssize_t got = ReceiveSpiMessage(socket, request.get(), sizeof(*request), &pictureFd);
        // The relay is gone: leave at once (no exit handlers; a leak check could not run under
        // the filter anyway).
        if (got != static_cast<ssize_t>(sizeof(*request))) _exit(got == 0 ? 0 : 3);
        request->name[std::min<uint32_t>(request->nameLength, kMaxNameBytes)] = '\0';

        TSpiReply reply{};
        int answerFd = -1;
        SetServedFile(request->name, pictureFd);
        LimitCallCpu(cpuSeconds);
        try {
            switch (request->op) {
                case TSpiOp::PluginInfo:
                    AnswerPluginInfo(plugins, *request, reply);
                    break;
                case TSpiOp::FindReader:
                    AnswerFindReader(plugins, *request, reply);
                    break;
                case TSpiOp::Read:
                    answerFd = AnswerRead(plugins, area, *request, reply);
                    break;
                case TSpiOp::PictureInfo:
                    AnswerPictureInfo(plugins, *request, reply);
                    break;
            }
        } catch (...) {
            // Nothing may be thrown across the interface; one that does fails the call.
            reply.result = -1;
            reply.status = TSpiReadStatus::Threw;
        }
        ClearServedFile();
        TakeRefused(reply.refused, sizeof(reply.refused));
        if (pictureFd >= 0) close(pictureFd);
        // The area's descriptor stays open here: it is the area's.
        if (!SendSpiMessage(socket, &reply, sizeof(reply), answerFd)) _exit(1);
    }
}

int RunWorker(int argc, char** argv) {
    if (argc < kFirstPluginArgument) return 2;
    // The helper lives no longer than the host that started it: the signal follows the thread
    // that forked this process, the host's spawner thread, which lives as long as the host.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The plug-ins allocate a picture's blocks anew for every picture: keeping freed memory up
    // to a bound saves the page faults of mapping it again each time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    const int socket = std::atoi(argv[1]);
    const uint64_t addressSpace = std::strtoull(argv[2], nullptr, 10);
    const int cpuSeconds = std::atoi(argv[3]);
    const int count = std::min(argc - kFirstPluginArgument, kMaxPlugins);
    char** paths = argv + kFirstPluginArgument;

    // The plug-in files are opened now: closed in, the helper opens no file by its name.
    const int maxFiles = AllowFiles(count);
    std::vector<int> files(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) files[static_cast<size_t>(i)] = OpenPluginFile(paths[i]);
    // Closed in before any plug-in code runs: namespaces while this is the only thread (the
    // relay shares them), then the system's libraries the plug-ins need (their constructors may
    // start threads), then limits, landlock and the filter on every thread. The libraries are
    // found first: in its own user namespace root's files no longer show root as their owner.
    const std::vector<std::string> libraries = TrustedLibrariesNeeded(files);
    uint32_t isolation = EnterNamespaces();
    // From here on this process speaks to the relay only, never to the host.
    if (!StartRelay(socket)) return 1;
    LoadLibraries(libraries);

    auto hello = std::make_unique<TSpiHelloReply>();
    hello->magic = kHelloMagic;
    hello->count = static_cast<uint32_t>(count);
    isolation |= CloseInWorker(socket, addressSpace, maxFiles);
    DefaultFatalSignals();
    hello->isolation = isolation;

    Plugins plugins(static_cast<size_t>(count));
    if ((isolation & kIsolatedSeccomp) == 0) {
        std::strcpy(hello->failure, "its system-call filter could not be installed");
    } else {
        for (int i = 0; i < count; ++i) {
            const int fd = files[static_cast<size_t>(i)];
            if (fd < 0) continue;  // dlopen could not open it either
            // The loader opens the file by its name: it gets the descriptor opened before.
            auto plugin = std::make_unique<TSpi_plugin>();
            SetServedFile(paths[i], fd);
            const bool kept = plugin->Load(paths[i]);
            ClearServedFile();
            if (!kept) continue;  // unloaded again, as the host does in process
            hello->flags[i] = static_cast<uint8_t>(
                kKept | (plugin->GetPictureInfo != nullptr ? kHasPictureInfo : 0) |
                (plugin->GetPluginInfo != nullptr ? kHasPluginInfo : 0));
            plugins[static_cast<size_t>(i)] = std::move(plugin);
        }
    }
    for (const int fd : files) {
        if (fd >= 0) close(fd);
    }
    TakeRefused(hello->refused, sizeof(hello->refused));
    if (!SendSpiMessage(socket, hello.get(), sizeof(*hello), -1)) return 1;
    Serve(socket, cpuSeconds, plugins);
    return 0;
}

}  // namespace
}  // namespace zorvik::spihelper

int main(int argc, char** argv) { return zorvik::spihelper::RunWorker(argc, argv); }
