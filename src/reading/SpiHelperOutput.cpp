// SPDX-License-Identifier: MIT
#include "reading/SpiHelperOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zorvik {

namespace {

// Turns the bytes read from a pipe into prefixed, cleaned lines on another descriptor. Drain
// gathers bytes in line_ and hands each finished line to Pass, which spends the allowance in
// linesLeft_ that Attach and NewCall refill. An unfinished line stays in line_ between drains
// until its newline or the pipe's end arrives.
constexpr const char* kPrefix = "zorvik-spi-host: ";

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // our own error stream is gone: nothing to report it on
        done += static_cast<size_t>(n);
    }
}

}  // namespace

TSpiHelperOutput::~TSpiHelperOutput() { Close(); }

void TSpiHelperOutput::Attach(int readFd, int target) {
    Close();
    fd_ = readFd;
    target_ = target;
    line_.clear();
    lineCut_ = false;
    linesLeft_ = kLinesPerCall;
    // Drain reads until read fails, so on a blocking pipe it would hang once the pipe is empty but
    // still open.
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

void TSpiHelperOutput::NewCall() { linesLeft_ = kLinesPerCall; }

void TSpiHelperOutput::Pass(const std::string& line) {
    if (linesLeft_ <= 0) return;
    --linesLeft_;
    std::string text = kPrefix;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        // Unsigned comparison lets bytes from 0x80 up, such as UTF-8 text, through; as negative
        // chars they would count as control characters. Escape, 0x1b, becomes '?'.
        text += (u < 0x20 && c != '\t') || u == 0x7f ? '?' : c;
    }
    if (lineCut_) text += " [...]";
    // The 200th line is still shown, with this notice after it; later ones vanish silently until
    // NewCall.
    if (linesLeft_ == 0) text += "\n" + std::string(kPrefix) + "(further messages left out)";
    text += '\n';
    WriteAll(target_, text);
}

void TSpiHelperOutput::Drain() {
    if (fd_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // nothing more for now
        if (n == 0) {
            // The helper is gone: its last words, then the pipe is done.
            if (!line_.empty() || lineCut_) Pass(line_);
            line_.clear();
            lineCut_ = false;
            close(fd_);
            fd_ = -1;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                Pass(line_);
                line_.clear();
                lineCut_ = false;
            } else if (line_.size() < kMaxLineBytes) {
                line_ += buffer[i];
            } else {
                // A line of exactly 1000 bytes stays uncut; byte 1001 sets the flag.
                lineCut_ = true;
            }
        }
    }
}

void TSpiHelperOutput::Close() {
    if (fd_ < 0) return;
    Drain();
    // Drain closes the pipe itself at its end, so a second close here could hit a reused number.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace zorvik
