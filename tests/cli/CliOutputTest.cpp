// SPDX-License-Identifier: MIT
// zorvik-cli decode and view -o: the output format follows the extension, "-" is stdout,
// devices and pipes are written to and never replaced; colours as users write them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <lcms2.h>

#include "CliRun.h"
#include "support/PictureBytes.h"
#include "support/PictureTagBytes.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::Bytes;
using test::ReadFileText;
using test::RunCli;
using test::TempDir;

// A 3 x 2 RGB picture with distinct pixels, and its PPM.
const Bytes kRgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
const std::string kPpm = "P6\n3 2\n255\n" + std::string(kRgb.begin(), kRgb.end());
const std::string kLine = "3x2 bpp=24 transparent=none\n";

struct Picture {
    TempDir dir;
    std::string png = dir.File("p.png");
    Picture() { test::WriteFileBytes(png, test::MakePng(3, 2, 2, kRgb)); }
    // The PPM of a written picture file, read back through decode.
    std::string ReadBack(const std::string& file) const {
        const test::CliResult r = RunCli({"decode", "--home", dir.Path(), file, "-"});
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        return r.out;
    }
};

TEST(CliOutput, DecodeWritesTheFormatOfTheExtension) {
    Picture p;
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        std::string magic;  // the first bytes of the file
    };
    const Case cases[] = {
        {"o.ppm", {}, "P6\n"},
        {"o.png", {}, "\x89PNG\r\n\x1a\n"},
        {"o.PNG", {"--format", "png"}, "\x89PNG\r\n\x1a\n"},
        {"o.jpg", {}, "\xff\xd8\xff"},
        {"o.JPEG", {}, "\xff\xd8\xff"},
    };
    for (const Case& c : cases) {
        const std::string out = p.dir.File(c.name);
        std::vector<std::string> args{"decode", "--home", p.dir.Path(), p.png, out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const test::CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, kLine) << c.name;
        const std::string bytes = ReadFileText(out);
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
        if (c.magic[0] == 'P') {
            EXPECT_EQ(bytes, kPpm) << c.name;
        } else if (c.magic[1] == 'P') {
            EXPECT_EQ(p.ReadBack(out), kPpm) << c.name << ": PNG gives the pixels back";
        } else {
            EXPECT_EQ(p.ReadBack(out).size(), kPpm.size()) << c.name;
        }
    }
}

TEST(CliOutput, StdoutDevicesAndPipesAreWrittenToAndNeverReplaced) {
    Picture p;
    // "-" and /dev/stdout: the picture on stdout, the description on stderr.
    for (const std::vector<std::string>& target :
         {std::vector<std::string>{"-"}, {"/dev/stdout"}, {"-", "--format", "ppm"}}) {
        std::vector<std::string> args{"decode", "--home", p.dir.Path(), p.png};
        args.insert(args.end(), target.begin(), target.end());
        const test::CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << target[0] << ": " << r.err;
        EXPECT_EQ(r.out, kPpm) << target[0];
        EXPECT_EQ(r.err, kLine) << target[0];
    }
    const test::CliResult png =
        RunCli({"decode", "--home", p.dir.Path(), p.png, "-", "--format", "png"});
    EXPECT_EQ(png.out.substr(0, 4), "\x89PNG");

    // /dev/null stays the device (the test runs as root in CI, where a rename would replace it).
    const test::CliResult null = RunCli({"decode", "--home", p.dir.Path(), p.png, "/dev/null"});
    EXPECT_EQ(null.status, 0) << null.err;
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A named pipe gets the bytes and stays a pipe.
    const std::string fifo = p.dir.File("pipe.ppm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string received;
    std::thread reader([&] { received = ReadFileText(fifo); });
    const test::CliResult piped = RunCli({"decode", "--home", p.dir.Path(), p.png, fifo});
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(received, kPpm);
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A device name that does not exist is an error, never a new file.
    const test::CliResult missing =
        RunCli({"decode", "--home", p.dir.Path(), p.png, "/dev/zorvik-no-such-device"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(std::filesystem::exists("/dev/zorvik-no-such-device"));
}

TEST(CliOutput, OtherExtensionsAndFormatsAreUsageErrors) {
    Picture p;
    const std::vector<std::vector<std::string>> bad{
        {p.dir.File("o.gif")},     {p.dir.File("o")},
        {p.dir.File("o.ppm.txt")}, {p.dir.File("o.jpg"), "--format", "png"},
        {"-", "--format", "bmp"},  {p.dir.Path()},
    };
    for (const auto& target : bad) {
        std::vector<std::string> args{"decode", "--home", p.dir.Path(), p.png};
        args.insert(args.end(), target.begin(), target.end());
        const test::CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << target[0];
        EXPECT_FALSE(r.err.empty()) << target[0];
        EXPECT_EQ(r.out, "") << target[0];
        if (target.size() == 1) {
            const test::CliResult view =
                RunCli({"view", "--home", p.dir.Path(), "-o", target[0], p.png});
            EXPECT_EQ(view.status, 2) << target[0];
        }
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(p.dir.Path())) {
        left.push_back(e.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"p.png"});
}

TEST(CliOutput, ViewWritesPngAndJpegSheets) {
    Picture p;
    for (const char* name : {"v.png", "v.jpg"}) {
        const std::string out = p.dir.File(name);
        const test::CliResult r =
            RunCli({"view", "--home", p.dir.Path(), "--size", "640x480", "-o", out, p.png});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out, out + "\n");
        const std::string back = p.ReadBack(out);
        EXPECT_EQ(back.substr(0, 15), "P6\n640 480\n255\n") << name;
    }
    const test::CliResult stdoutSheet =
        RunCli({"view", "--home", p.dir.Path(), "--size", "640x480", "-o", "-", p.png});
    EXPECT_EQ(stdoutSheet.status, 0);
    EXPECT_EQ(stdoutSheet.out.size(), 15u + 640u * 480u * 3u);
}

// The types of a PNG file's chunks, in order.
std::vector<std::string> PngChunkTypes(const std::string& png) {
    std::vector<std::string> types;
    for (size_t at = 8; at + 8 <= png.size();) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(png[at + i]); };
        const size_t length =
            size_t{byte(0)} << 24 | size_t{byte(1)} << 16 | size_t{byte(2)} << 8 | byte(3);
        types.push_back(png.substr(at + 4, 4));
        at += 12 + length;
    }
    return types;
}

// Whether a JPEG file holds an APP2 segment with an ICC profile.
bool HasIccSegment(const std::string& jpeg) {
    const size_t at = jpeg.find(std::string("ICC_PROFILE") + '\0');
    return at != std::string::npos && at >= 4 && jpeg.compare(at - 4, 2, "\xff\xe2") == 0;
}

// PNG and JPEG outputs say their colours are sRGB, which they are once pictures are shown in
// sRGB; decode --no-color-manage of a picture with a profile of its own leaves them in that
// profile's space and says nothing.
TEST(CliOutput, PngAndJpegOutputsAreTaggedSrgb) {
    Picture p;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    Bytes profile(size);
    cmsSaveProfileToMem(srgb, profile.data(), &size);
    cmsCloseProfile(srgb);
    const std::string own = p.dir.File("own.png");
    test::WriteFileBytes(own, test::WithPngChunks(test::MakePng(3, 2, 2, kRgb),
                                                  {{"iCCP", test::IccpChunk(profile)}}));
    struct Case {
        std::vector<std::string> args;  // the output's name last but one
        bool tagged;
    };
    const Case cases[] = {
        {{"decode", p.png, "d.png"}, true},
        {{"decode", p.png, "d.jpg"}, true},
        {{"decode", "--no-color-manage", p.png, "n.png"}, true},
        {{"decode", own, "o.png"}, true},
        {{"decode", "--no-color-manage", own, "u.png"}, false},
        {{"decode", "--no-color-manage", own, "u.jpg"}, false},
        {{"view", "--size", "640x480", "-o", "v.png", p.png}, true},
        {{"view", "--size", "640x480", "-o", "v.jpg", p.png}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        const bool view = args[0] == "view";
        std::string& name = args[view ? 4 : args.size() - 1];
        name = p.dir.File(name);
        const std::string out = name;
        args.insert(args.begin() + 1, {"--home", p.dir.Path()});
        const test::CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << out << ": " << r.err;
        const std::string bytes = ReadFileText(out);
        if (out.substr(out.size() - 4) == ".jpg") {
            EXPECT_EQ(HasIccSegment(bytes), c.tagged) << out;
            continue;
        }
        const std::vector<std::string> types = PngChunkTypes(bytes);
        const std::vector<std::string> expected =
            c.tagged ? std::vector<std::string>{"IHDR", "cHRM", "gAMA", "sRGB", "IDAT", "IEND"}
                     : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
        EXPECT_EQ(types, expected) << out;
    }
}

// The background of an empty cell shows the colour: (600, 450) of an 800 x 600 sheet, 2 x 2.
TEST(CliColors, WrittenAsUsersWriteThem) {
    Picture p;
    struct Case {
        const char* text;
        const char* rgb;  // three bytes; nullptr: a usage error
    };
    const Case cases[] = {
        {"#fff", "\xff\xff\xff"},
        {"#Fa0", "\xff\xaa\x00"},
        {"#4682B4", "\x46\x82\xb4"},
        {"rgb(255, 0,0)", "\xff\x00\x00"},
        {"RGB( 1 ,2, 3 )", "\x01\x02\x03"},
        {"white", "\xff\xff\xff"},
        {"SteelBlue", "\x46\x82\xb4"},
        {"rebeccapurple", "\x66\x33\x99"},
        {"255", "\xff\x00\x00"},       // the decimal value is blue-green-red: red is low
        {"16711680", "\x00\x00\xff"},  // 0xFF0000 is blue
        {"#ffff", nullptr},
        {"#12345", nullptr},
        {"#ggg", nullptr},
        {"rgb(1,2)", nullptr},
        {"rgb(1,2,256)", nullptr},
        {"rgb(1,2,3", nullptr},
        {"reddish", nullptr},
    };
    for (const Case& c : cases) {
        const std::string out = p.dir.File("c.ppm");
        std::filesystem::remove(out);
        const test::CliResult r =
            RunCli({"view", "--home", p.dir.Path(), "--size", "800x600", "--grid", "2x2",
                    "--no-names", "--background", c.text, "-o", out, p.png});
        if (c.rgb == nullptr) {
            EXPECT_EQ(r.status, 2) << c.text;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.text;
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.text << ": " << r.err;
        const std::string bytes = ReadFileText(out);
        const size_t header = std::string("P6\n800 600\n255\n").size();
        EXPECT_EQ(bytes.substr(header + 3 * (450 * 800 + 600), 3), std::string(c.rgb, 3)) << c.text;
    }
}

}  // namespace
}  // namespace zorvik
