// SPDX-License-Identifier: MIT
// What the host checks before it trusts a helper's reply (tests/reading/FakeSpiHelper.cpp plays
// the helper): a transfer area larger than its blocks, of another size than announced, without
// seals, no memory file at all, sent with a reply that has none, or announced and not sent, and a
// reply numbered for another request, each fail the call with the reason and stop that helper
// without mapping the area; a helper that spoke out of turn is replaced and the call answered.
#include "reading/SpiHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace zorvik {
namespace {

using spihelper::TSpiOp;
using spihelper::TSpiReadStatus;
using spihelper::TSpiRequest;

TSpiHostOptions FakeHelper() {
    TSpiHostOptions options;
    options.helperProgram = ZORVIK_FAKE_SPI_HELPER;
    options.timeoutMs = 5000;
    return options;
}

TSpiRequest ReadRequest() {
    TSpiRequest request{};
    request.op = TSpiOp::Read;
    return request;
}

long ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    }
    return -1;
}

TEST(SpiHelperReplies, AnAreaOrReplyThatIsNotAsAnnouncedIsRefusedUnmapped) {
    const std::string refused = "The Susie plug-in's answer was refused: ";
    struct Case {
        const char* what;
        std::string reason;
    };
    const Case cases[] = {
        {"huge", refused + "a transfer area of 5120 MiB for 56 bytes of picture"},
        {"larger", refused + "a transfer area of 64 MiB for 56 bytes of picture"},
        {"mismatch", refused + "a transfer area of 2 MiB, not the 1 MiB announced"},
        {"unsealed", refused + "a transfer area not sealed against resizing"},
        {"pipe", refused + "a transfer area that is no sealed memory file"},
        {"turn", refused + "a transfer area out of turn"},
        {"unsent", refused + "a transfer area announced but not sent"},
        {"sequence", "The Susie plug-in helper answered out of turn"},
        {"relay-crash", "The Susie plug-in helper's relay ended (Killed)"},
    };
    const long before = ResidentMiB();
    TSpiSpawner spawner;  // outlives the helpers it starts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSpiHelper helper(FakeHelper(), {c.what}, spawner);
        TSpiRequest request = ReadRequest();
        try {
            helper.Call(request, -1);
            ADD_FAILURE() << "the reply was taken";
        } catch (const ESpiHelperFailure& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
        EXPECT_TRUE(helper.Area().empty());
    }
    EXPECT_LT(ResidentMiB() - before, 64);
}

TEST(SpiHelperReplies, AnAreaAsAnnouncedIsMappedAndKeptForTheNextCall) {
    TSpiSpawner spawner;
    TSpiHelper helper(FakeHelper(), {"good"}, spawner);
    for (int call = 0; call < 2; ++call) {
        TSpiRequest request = ReadRequest();
        const spihelper::TSpiReply reply = helper.Call(request, -1);
        EXPECT_EQ(reply.status, TSpiReadStatus::Ok);
        ASSERT_EQ(helper.Area().size(), size_t{1} << 20);
        EXPECT_EQ(helper.Area()[0], 40);
        EXPECT_EQ(helper.Area()[55], 0x40);
    }
}

// Waits until the log holds text (the fake helper writes it after it did something).
void AwaitLog(const std::string& log, const std::string& text) {
    for (int i = 0; i < 10000 && test::ReadFileText(log).find(text) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A message waiting before a call (the helper spoke between calls), and the relay's notice that
// the worker did: the call goes to a fresh helper and is answered.
TEST(SpiHelperReplies, AHelperThatSpokeOutOfTurnIsReplacedAndTheCallAnswered) {
    TSpiSpawner spawner;
    for (const char* what : {"extra", "notice"}) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        const std::string log = dir.File("log");
        setenv("ZORVIK_FAKE_HELPER_LOG", log.c_str(), 1);
        TSpiHelper helper(FakeHelper(), {what}, spawner);
        for (int call = 0; call < 2; ++call) {
            TSpiRequest request = ReadRequest();
            EXPECT_EQ(helper.Call(request, -1).status, TSpiReadStatus::Ok);
            EXPECT_EQ(helper.Area().size(), size_t{1} << 20);
            if (call == 0 && std::string(what) == "extra") AwaitLog(log, "extra\n");
        }
        unsetenv("ZORVIK_FAKE_HELPER_LOG");
        const std::string starts =
            std::string(what) == "extra" ? "start\nextra\nstart\n" : "start\nstart\n";
        EXPECT_EQ(test::ReadFileText(log).substr(0, starts.size()), starts);
    }
}

}  // namespace
}  // namespace zorvik
