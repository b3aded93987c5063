// SPDX-License-Identifier: MIT
// The relay between the host and the worker, run in a thread of the test, which plays both: a
// request goes through and its reply comes back numbered as the request; a reply the relay must
// not pass on is refused with why, and anything the worker says between calls ends the helper
// with a notice. After either the relay ends.
#include "spihost/Relay.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "reading/SpiHelperProtocol.h"
#include "reading/SpiSocket.h"

namespace zorvik::spihelper {
namespace {

// A relay in a thread; this side plays the host and the worker.
class RelayRun {
public:
    RelayRun() {
        int host[2];
        int worker[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, host) != 0 ||
            socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, worker) != 0) {
            ADD_FAILURE() << "no socket pair";
            return;
        }
        host_ = host[0];
        worker_ = worker[0];
        relay_ = std::thread([h = host[1], w = worker[1]] {
            RunRelay(h, w);
            close(h);
            close(w);
        });
        TSpiRelayHello relayHello{};
        EXPECT_EQ(Receive(host_, &relayHello, sizeof(relayHello)), sizeof(relayHello));
        EXPECT_EQ(relayHello.magic, kRelayMagic);
        auto hello = std::make_unique<TSpiHelloReply>();
        hello->magic = kHelloMagic;
        EXPECT_TRUE(SendSpiMessage(worker_, hello.get(), sizeof(*hello), -1));
        EXPECT_EQ(Receive(host_, hello.get(), sizeof(*hello)), sizeof(*hello));
        EXPECT_EQ(hello->magic, kHelloMagic);
    }
    ~RelayRun() {
        close(host_);
        close(worker_);
        if (relay_.joinable()) relay_.join();
    }
    RelayRun(const RelayRun&) = delete;
    RelayRun& operator=(const RelayRun&) = delete;

    int Host() const { return host_; }
    int Worker() const { return worker_; }

    // One message; its size, the descriptor that came with it to fd (closed when not wanted).
    static ssize_t Receive(int socket, void* data, size_t size, int* fd = nullptr) {
        int received = -1;
        const ssize_t got = ReceiveSpiMessage(socket, data, size, &received);
        if (fd != nullptr) {
            *fd = received;
        } else if (received >= 0) {
            close(received);
        }
        return got;
    }

    // Sends a request of this kind and number as the host, and receives it as the worker.
    void Ask(TSpiOp op, uint64_t sequence) {
        auto request = std::make_unique<TSpiRequest>();
        request->op = op;
        request->sequence = sequence;
        ASSERT_TRUE(SendSpiMessage(host_, request.get(), sizeof(*request), -1));
        ASSERT_EQ(Receive(worker_, request.get(), sizeof(*request)), sizeof(*request));
        EXPECT_EQ(request->sequence, sequence);
    }

    // The relay has ended, its end of the host's socket closed.
    bool Ended() {
        relay_.join();
        char c;
        return recv(host_, &c, 1, 0) == 0;
    }

private:
    int host_ = -1;
    int worker_ = -1;
    std::thread relay_;
};

int SealedArea(uint64_t size) {
    const int fd = memfd_create("area", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return -1;
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    return fd;
}

TSpiReply PictureReply(uint64_t areaBytes) {
    TSpiReply reply{};
    reply.sequence = 12345;  // whatever the worker claims
    reply.status = TSpiReadStatus::Ok;
    reply.infoBytes = 40;
    reply.bitsBytes = 16;
    reply.areaBytes = areaBytes;
    return reply;
}

TEST(Relay, RepliesGoBackNumberedAsTheirRequests) {
    RelayRun run;
    for (const uint64_t sequence : {7, 8}) {
        run.Ask(TSpiOp::Read, sequence);
        // A new area with the first picture, the same area again for the second.
        const uint64_t areaBytes = sequence == 7 ? uint64_t{1} << 20 : 0;
        TSpiReply reply = PictureReply(areaBytes);
        const int area = areaBytes != 0 ? SealedArea(areaBytes) : -1;
        ASSERT_TRUE(SendSpiMessage(run.Worker(), &reply, sizeof(reply), area));
        if (area >= 0) close(area);
        int received = -1;
        ASSERT_EQ(RelayRun::Receive(run.Host(), &reply, sizeof(reply), &received),
                  static_cast<ssize_t>(sizeof(reply)));
        EXPECT_EQ(reply.sequence, sequence);
        EXPECT_EQ(reply.status, TSpiReadStatus::Ok);
        EXPECT_EQ(received >= 0, areaBytes != 0);
        if (received >= 0) close(received);
    }
}

TEST(Relay, AReplyItMustNotPassOnIsRefusedAndEndsTheHelper) {
    struct Case {
        const char* label;
        TSpiOp op;
        uint64_t areaBytes;  // announced
        bool sendArea;
        size_t size;  // of the message
        std::string why;
    };
    const uint64_t mib = uint64_t{1} << 20;
    const Case cases[] = {
        {"an area with a probe", TSpiOp::FindReader, mib, true, sizeof(TSpiReply),
         "a transfer area out of turn"},
        {"an area too large", TSpiOp::Read, 8 * mib, true, sizeof(TSpiReply),
         "a transfer area of 8 MiB for 56 bytes of picture"},
        {"an area announced, none sent", TSpiOp::Read, mib, false, sizeof(TSpiReply),
         "a transfer area announced but not sent"},
        {"a message of another size", TSpiOp::Read, 0, false, 10, "an answer out of turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RelayRun run;
        run.Ask(c.op, 3);
        const TSpiReply forged = PictureReply(c.areaBytes);
        const int area = c.sendArea ? SealedArea(c.areaBytes) : -1;
        ASSERT_TRUE(SendSpiMessage(run.Worker(), &forged, c.size, area));
        if (area >= 0) close(area);
        TSpiReply reply{};
        int received = -1;
        ASSERT_EQ(RelayRun::Receive(run.Host(), &reply, sizeof(reply), &received),
                  static_cast<ssize_t>(sizeof(reply)));
        EXPECT_EQ(received, -1);
        EXPECT_EQ(reply.sequence, 3u);
        EXPECT_EQ(reply.status, TSpiReadStatus::Refused);
        EXPECT_EQ(std::string(reply.refused), c.why);
        EXPECT_TRUE(run.Ended());
    }
}

TEST(Relay, TheWorkerSpeakingBetweenCallsEndsTheHelperWithANotice) {
    RelayRun run;
    const TSpiReply forged = PictureReply(0);
    ASSERT_TRUE(SendSpiMessage(run.Worker(), &forged, sizeof(forged), -1));
    TSpiReply notice{};
    ASSERT_EQ(RelayRun::Receive(run.Host(), &notice, sizeof(notice)),
              static_cast<ssize_t>(sizeof(notice)));
    EXPECT_EQ(notice.sequence, 0u);
    EXPECT_EQ(notice.status, TSpiReadStatus::OutOfTurn);
    EXPECT_TRUE(run.Ended());
}

}  // namespace
}  // namespace zorvik::spihelper
