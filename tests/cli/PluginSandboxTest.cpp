// SPDX-License-Identifier: MIT
// zorvik-cli with plug-ins that misbehave (tests/plugins' misbehaving.spi): in the sandboxed
// helper each fails its picture with the reason, the run goes on and writes its sheet, and the
// program's own streams stay the program's.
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
                         hang +
                         ": The Susie plug-in used more than 1 s of CPU time and was stopped\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("out/S-00000.jpg"))) << r.out;

    const test::CliResult decoded =
        RunCli({"decode", "--home", dir.Path(), "--plugin-timeout", "1", more, "-"});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
}

// The program's error stream is a log file here: a plug-in can write lines into it through the
// helper, but it can neither truncate it nor seek in it, and what was written before stays.
TEST(CliPluginSandbox, APluginCannotTouchTheLogFileGivenAsErrorStream) {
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
    const std::string say = picture("a.bad", "ZBAD write-stderr\n");
    const std::string truncate = picture("b.bad", "ZBAD truncate-stderr\n");
    const std::string seek = picture("c.bad", "ZBAD seek-stderr\n");
    std::filesystem::create_directories(dir.File("out"));

    const test::CliResult r =
        RunCli({"make", "--home", dir.Path(), "--out", dir.File("out"), "--prefix", "S", "--grid",
                "2x2", "--jobs", "1", say, truncate, seek});
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string refused =
        ": The Susie plug-in failed to read this file; its sandbox refused ";
    EXPECT_EQ(r.err,
              "zorvik-spi-host: a message?[2J from the plug-in\n"
              "zorvik-cli: " +
                  truncate + refused +
                  "ftruncate of an inherited descriptor\n"
                  "zorvik-cli: " +
                  seek + refused + "lseek of an inherited descriptor\n");
}

// The listing loads the plug-ins in the same closed-in helper as a run: a constructor's attack
// fails there and the listing names what was refused.
TEST(CliPluginSandbox, TheListingLoadsThePluginsClosedIn) {
    TempDir dir;
    const std::string plugins = dir.File("plugins");
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(std::string(ZORVIK_TEST_SPI_DIR) + "/misbehaving_load.spi",
                               plugins + "/misbehaving_load.spi");
    test::WriteFileText(dir.File("susieplg.cnf"), plugins + "\n");
    const test::CliResult r =
        RunCli({"plugins", "--home", dir.Path()}, "", {"ZORVIK_TEST_ATTACK_DIR=" + dir.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Refused while loading: opening /etc/passwd\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Plug-ins kept: 1\n  misbehaving_load.spi\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("written-at-load")));
}

}  // namespace
}  // namespace zorvik
