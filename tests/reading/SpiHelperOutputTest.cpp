// SPDX-License-Identifier: MIT
// A helper's output passed on line by line: each line marked as the helper's, control characters
// shown as '?', a long line cut, a bounded number of lines per call, and the last line of a
// helper that ended without a line break.
#include "reading/SpiHelperOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace zorvik {
namespace {

// The test plays the helper by holding a pipe's write end; output_ reads the other end and writes
// to a log file.
class SpiHelperOutputTest : public testing::Test {
protected:
    void SetUp() override {
        int p[2];
        ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
        writer_ = p[1];
        target_ = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(target_, 0);
        // TearDown leaves the read end to output_.Close() but closes target_ itself.
        output_.Attach(p[0], target_);
    }
    void TearDown() override {
        if (writer_ >= 0) close(writer_);
        output_.Close();
        close(target_);
    }
    // Nothing reads the pipe until Drain, so text must fit the pipe's buffer or the write would
    // block.
    void Say(const std::string& text) {
        ASSERT_EQ(write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::string Passed() { return test::ReadFileText(log_); }

    test::TempDir dir_;
    // Must stay declared after dir_, whose path its initializer uses.
    std::string log_ = dir_.File("log");
    int writer_ = -1;
    int target_ = -1;
    TSpiHelperOutput output_;
};

TEST_F(SpiHelperOutputTest, WholeLinesArePassedOnMarkedAndCleaned) {
    // Escape and bell each become '?', while the tab stays. "half" has no line break yet, so it is
    // held back until " done\n" completes it.
    Say("first\nsecond \x1b[31mred\x07\tend\nhalf");
    output_.Drain();
    EXPECT_EQ(Passed(), "zorvik-spi-host: first\nzorvik-spi-host: second ?[31mred?\tend\n");
    Say(" done\n" + std::string(5000, 'x') + "\n");
    output_.Drain();
    EXPECT_EQ(Passed(),
              "zorvik-spi-host: first\nzorvik-spi-host: second ?[31mred?\tend\n"
              "zorvik-spi-host: half done\nzorvik-spi-host: " +
                  std::string(TSpiHelperOutput::kMaxLineBytes, 'x') + " [...]\n");
}

TEST_F(SpiHelperOutputTest, EachCallPassesOnABoundedNumberOfLines) {
    std::string many;
    // The 50 lines over the limit yield one notice, and they do not reappear after NewCall.
    for (int i = 0; i < TSpiHelperOutput::kLinesPerCall + 50; ++i) many += "line\n";
    Say(many);
    output_.Drain();
    std::string expected;
    for (int i = 0; i < TSpiHelperOutput::kLinesPerCall; ++i) expected += "zorvik-spi-host: line\n";
    expected += "zorvik-spi-host: (further messages left out)\n";
    EXPECT_EQ(Passed(), expected);
    output_.NewCall();
    Say("next call\n");
    output_.Drain();
    EXPECT_EQ(Passed(), expected + "zorvik-spi-host: next call\n");
}

TEST_F(SpiHelperOutputTest, TheLastWordsOfAnEndedHelperArePassedOn) {
    Say("no line break");
    close(writer_);
    // Keeps TearDown from closing the descriptor a second time.
    writer_ = -1;
    // With the only write end closed, Drain meets end of file and passes on the unfinished line.
    output_.Drain();
    EXPECT_EQ(Passed(), "zorvik-spi-host: no line break\n");
    EXPECT_EQ(output_.Descriptor(), -1);
}

}  // namespace
}  // namespace zorvik
