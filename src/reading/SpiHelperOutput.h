// SPDX-License-Identifier: MIT
#pragma once
// What a helper process writes on its stdout and stderr. The helper gets a pipe of its own for
// both, which the host reads and passes on to its own error stream line by line: the plug-ins'
// messages still reach the user, but no plug-in ever holds the program's error stream (a log file
// it could truncate, seek in or overwrite). Lines are cut to a length, control characters (a
// terminal's escape sequences) shown as '?', and each call passes on a bounded number of lines.
#include <string>

namespace zorvik {

class TSpiHelperOutput {
public:
    TSpiHelperOutput() = default;
    ~TSpiHelperOutput();
    TSpiHelperOutput(const TSpiHelperOutput&) = delete;
    TSpiHelperOutput& operator=(const TSpiHelperOutput&) = delete;

    // Takes the read end of the helper's pipe (made non-blocking here) and passes its lines on
    // to target. Any pipe taken before is closed.
    void Attach(int readFd, int target);
    // The pipe's read end, -1 when none or when it has ended.
    int Descriptor() const { return fd_; }
    // Reads what the pipe holds without waiting and passes on every whole line. When the helper
    // has closed its end, also the last line without an end, and the pipe is closed.
    void Drain();
    // A new call: a new allowance of lines.
    void NewCall();
    // Drains what is left and closes the pipe.
    void Close();

    static constexpr int kLinesPerCall = 200;
    static constexpr size_t kMaxLineBytes = 1000;

private:
    void Pass(const std::string& line);

    int fd_ = -1;
    int target_ = -1;
    std::string line_;      // the line being read, cut at kMaxLineBytes
    bool lineCut_ = false;  // the line being read is longer than kept
    int linesLeft_ = kLinesPerCall;
};

}  // namespace zorvik
