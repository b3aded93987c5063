// SPDX-License-Identifier: MIT
// The bash completion, sourced in a bash process and called as bash calls it: names with blanks,
// quotes and glob characters come back whole, one entry each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

// COMPREPLY after _zorvik_cli for the words (the last is the one being completed), run in folder.
std::vector<std::string> Complete(const std::vector<std::string>& words,
                                  const std::string& folder) {
    std::string script =
        "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "_zorvik_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::vector<std::string> argv{
        "/bin/bash", "-c", script,
        std::string(ZORVIK_SOURCE_DIR) + "/src/cli/completion/zorvik-cli.bash"};
    argv.insert(argv.end(), words.begin(), words.end());
    const test::CliResult r = test::RunProgram(argv, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(BashCompletion, NamesWithBlanksQuotesAndGlobCharactersStayWhole) {
    test::TempDir dir;
    for (const char* name : {"my pic.png", "a*b.png", "x'y \"z\".png", "[1].png"})
        test::WriteFileText(dir.File(name), "");
    std::filesystem::create_directory(dir.File("sub dir"));
    using Names = std::vector<std::string>;
    struct Case {
        Names words;
        Names want;
    };
    const Case cases[] = {
        {{"zorvik-cli", "make", ""},
         {"[1].png", "a*b.png", "my pic.png", "sub dir", "x'y \"z\".png"}},
        {{"zorvik-cli", "make", "my"}, {"my pic.png"}},
        {{"zorvik-cli", "make", "--out", ""}, {"sub dir"}},
        {{"zorvik-cli", "view", "-o", "a"}, {"a*b.png"}},
        {{"zorvik-cli", "make", "--so"}, {"--sort"}},
        {{"zorvik-cli", "make", "--sort", "n"}, {"name", "natural"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Complete(c.words, dir.Path()), c.want) << c.words.back();
}

}  // namespace
}  // namespace zorvik
