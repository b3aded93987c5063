// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "support/TempDir.h"

namespace zorvik {

namespace fuzz {
// The target's name, also in the test's name: the same on every build.
void PrintTo(const FuzzTarget& target, std::ostream* os) { *os << target.name; }
}  // namespace fuzz

namespace {

using fuzz::FuzzTarget;
using fuzz::kFuzzTargets;

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && !name.starts_with(".")) files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegression : public testing::TestWithParam<FuzzTarget> {};

// Each input must come back from its parser: a crash, a sanitizer report or an abort() of the
// target's own checks ends this test program.
TEST_P(FuzzRegression, KeptInputsGoThroughTheirParser) {
    const FuzzTarget& target = GetParam();
    const std::filesystem::path root = ZORVIK_FUZZ_DIR;
    const std::vector<std::string> seeds = FilesIn(root / "corpus" / target.name);
    EXPECT_FALSE(seeds.empty()) << "every target has a seed corpus";
    std::vector<std::string> inputs = FilesIn(root / "crashers" / target.name);
    inputs.insert(inputs.end(), seeds.begin(), seeds.end());
    for (const std::string& file : inputs) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(file);
        EXPECT_EQ(target.function(bytes.data(), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, testing::ValuesIn(kFuzzTargets),
                         [](const testing::TestParamInfo<FuzzTarget>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zorvik
