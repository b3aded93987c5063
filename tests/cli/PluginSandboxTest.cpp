// SPDX-License-Identifier: MIT
// zorvik-cli with a plug-in that crashes and one that never answers (tests/plugins'
// misbehaving.spi): in the sandboxed helper each fails its picture with the reason, the run goes
// on and writes its sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRun.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::RunCli;
using test::TempDir;

TEST(CliPluginSandbox, MisbehavingPluginsFailTheirPicturesAndTheRunGoesOn) {
    TempDir dir;
    const std::string plugins = dir.File("plugins");
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(std::string(ZORVIK_TEST_SPI_DIR) + "/misbehaving.spi",
                               plugins + "/misbehaving.spi");
    test::WriteFileText(dir.File("susieplg.cnf"), plugins + "\n");
    const auto picture = [&](const std::string& name, const std::string& text) {
        test::WriteFileText(dir.File(name), text);
        return dir.File(name);
    };
    const std::string good = picture("a.bad", "ZBAD ok\n@");
    const std::string crash = picture("b.bad", "ZBAD segfault\n");
    const std::string hang = picture("c.bad", "ZBAD loop\n");
    const std::string more = picture("d.bad", "ZBAD ok\nA");
    std::filesystem::create_directories(dir.File("out"));

    const test::CliResult r =
        RunCli({"make", "--home", dir.Path(), "--out", dir.File("out"), "--prefix", "S", "--grid",
                "2x2", "--plugin-timeout", "1", good, crash, hang, more});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "zorvik-cli: " + crash +
                         ": The Susie plug-in crashed (Segmentation fault)\n"
                         "zorvik-cli: " +
                         hang + ": The Susie plug-in did not answer within 1 s and was stopped\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("out/S-00000.jpg"))) << r.out;

    const test::CliResult decoded =
        RunCli({"decode", "--home", dir.Path(), "--plugin-timeout", "1", more, "-"});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
}

}  // namespace
}  // namespace zorvik
