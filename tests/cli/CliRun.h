// SPDX-License-Identifier: MIT
#pragma once
// Runs the built zorvik-cli with arguments and collects its exit status and output.
#include <string>
#include <vector>

namespace zorvik::test {

struct CliResult {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs ZORVIK_CLI_PATH with args (no shell), stdin from /dev/null (or the text input when
// given), in workFolder when given. env entries ("NAME=value") are added to the environment of
// the child (a later entry of the same name wins).
CliResult RunCli(const std::vector<std::string>& args, const std::string& workFolder = "",
                 const std::vector<std::string>& env = {}, const std::string* input = nullptr);

// The same for any program: program is argv[0].
CliResult RunProgram(const std::vector<std::string>& argv, const std::string& workFolder = "",
                     const std::vector<std::string>& env = {}, const std::string* input = nullptr);

}  // namespace zorvik::test
