// SPDX-License-Identifier: MIT
// The Susie plug-in host against the test plug-ins of tests/plugins (copies of one PPM reader
// built with different switches).
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SpiTestMode.h"
#include "app/SusieStartup.h"
#include "platform/Bitmap.h"
#include "reading/LoadPicture.h"
#include "reading/Spiload.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

using test::TempDir;
using test::WriteFileBytes;
using test::WriteFileText;

// A plug-in file to place in the plug-in folder: the name it gets there, the test build it is.
struct PluginCopy {
    std::string name;
    std::string variant;  // ppm_plain, ppm_invert, ...
};

std::string VariantPath(const std::string& variant) {
    return std::string(ZORVIK_TEST_SPI_DIR) + "/" + variant + ".spi";
}

// Makes folder/plugins with the given copies; returns the folder with a trailing '/'.
std::string MakePluginFolder(const TempDir& dir, const std::vector<PluginCopy>& copies) {
    const std::string folder = dir.File("plugins");
    std::filesystem::create_directories(folder);
    for (const auto& copy : copies) {
        std::filesystem::copy_file(VariantPath(copy.variant), folder + "/" + copy.name);
    }
    return folder + "/";
}

// The colour of pixel (x, y) in the generated pictures.
RGBQuad TestPixel(int x, int y) {
    return RGBQuad{static_cast<uint8_t>(x * 40 + 5), static_cast<uint8_t>(y * 60 + 9),
                   static_cast<uint8_t>(200 - x * 13 - y * 7), 0};
}

// A binary PPM of width x height with TestPixel colours; fault, when given, goes into a comment.
std::vector<uint8_t> MakePpm(int width, int height, const std::string& fault = "") {
    std::string head = "P6\n";
    if (!fault.empty()) head += "#fault:" + fault + "\n";
    head += std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBQuad c = TestPixel(x, y);
            bytes.insert(bytes.end(), {c.red, c.green, c.blue});
        }
    }
    return bytes;
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A 24-bit bottom-up BMP file with TestPixel colours.
std::vector<uint8_t> MakeBmp(int width, int height) {
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
    const uint32_t bitsSize = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> b = {'B', 'M'};
    Put32(b, 54 + bitsSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const RGBQuad c = TestPixel(x, y);
            b.insert(b.end(), {c.blue, c.green, c.red});
        }
        b.resize(b.size() + (stride - static_cast<uint32_t>(width) * 3));
    }
    return b;
}

// A valid 24-bit PNG file of one grey pixel.
std::vector<uint8_t> MakeGreyPixelPng() {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const auto put = [&](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(v >> s));
        };
        put(static_cast<uint32_t>(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put(static_cast<uint32_t>(
            crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
    };
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    const std::vector<uint8_t> raw = {0, 128, 128, 128};
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// Expects bitmap to show TestPixel colours, inverted when asked.
void ExpectTestPicture(const Bitmap& bitmap, int width, int height, bool inverted = false) {
    ASSERT_EQ(bitmap.Width(), width);
    ASSERT_EQ(bitmap.Height(), height);
    const uint8_t flip = inverted ? 0xFF : 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBQuad c = TestPixel(x, y);
            const TColor expected = RGBColor(c.red ^ flip, c.green ^ flip, c.blue ^ flip);
            ASSERT_EQ(bitmap.PixelColor(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

// The plug-in record the host keeps for path; null when it did not keep it.
const TSpi_plugin* KeptPlugin(const TSpiload& spi, const std::string& path) {
    for (const auto& plugin : spi.Plugins()) {
        if (plugin->path == path) return plugin.get();
    }
    return nullptr;
}

// The call log of a test plug-in that the host has loaded from path (read through
// GetPluginInfo, wherever the plug-in runs).
std::string PluginLog(TSpiload& spi, const std::string& path) {
    const TSpi_plugin* plugin = KeptPlugin(spi, path);
    return plugin == nullptr ? "<not loaded>" : spi.PluginInfoText(*plugin, 1000);
}

void ClearPluginLog(TSpiload& spi, const std::string& path) {
    if (const TSpi_plugin* plugin = KeptPlugin(spi, path)) spi.PluginInfoText(*plugin, 1001);
}

// The 2048 bytes IsSupported of the test plug-in at path saw last.
std::vector<uint8_t> LastHeader(TSpiload& spi, const std::string& path) {
    std::vector<uint8_t> bytes;
    const TSpi_plugin* plugin = KeptPlugin(spi, path);
    if (plugin == nullptr) return bytes;
    for (int k = 0; k * 63 < 2048; ++k) {
        const std::string hex = spi.PluginInfoText(*plugin, 2000 + k);
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
    }
    return bytes;
}

std::vector<std::string> KeptNames(const TSpiload& spi) {
    std::vector<std::string> names;
    for (const auto& plugin : spi.Plugins()) {
        names.push_back(std::filesystem::path(plugin->path).filename().string());
    }
    return names;
}

// ---- start-up ----

struct StartupCase {
    const char* label;
    std::optional<std::string> settings;  // susieplg.cnf text, "{dir}" = plug-in folder without
                                          // its trailing '/'; nullopt: no file
    std::vector<PluginCopy> plugins;
    bool ready;
    std::string masks;
    std::string description;
    std::optional<std::string> status;  // nullopt: the status line is left alone
    bool warning;
    std::vector<std::string> kept;
};

const std::string kNative = "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png";

// The case's label, also in the test's name: the same on every build.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.label; }

class SpiloadStartup : public testing::TestWithParam<StartupCase> {};

TEST_P(SpiloadStartup, DecidesWorldMasksAndMessages) {
    const StartupCase& c = GetParam();
    TempDir dir;
    const std::string folder = MakePluginFolder(dir, c.plugins);
    if (c.settings) {
        std::string text = *c.settings;
        const std::string bare = folder.substr(0, folder.size() - 1);
        for (size_t at; (at = text.find("{dir}")) != std::string::npos;) {
            text.replace(at, 5, bare);
        }
        WriteFileText(dir.File("susieplg.cnf"), text);
    }

    TSpiload spi(test::TestHostOptions());
    StringList masks;
    std::string pluginFolder;
    const std::string untouched = "<untouched>";
    std::string status = untouched;
    std::vector<std::string> warnings;
    TSusieFrontEnd frontEnd;
    frontEnd.SetStatus = [&](const std::string& text) { status = text; };
    frontEnd.Warning = [&](const std::string& text, const std::string& caption) {
        warnings.push_back(text + "|" + caption);
    };

    const bool ready = InitSusie(spi, dir.Path() + "/", masks, pluginFolder, frontEnd);

    EXPECT_EQ(ready, c.ready);
    EXPECT_EQ(masks, (StringList{c.masks, c.description}));
    EXPECT_EQ(status, c.status.value_or(untouched));
    EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{"No valid Susie plugin|Bad Folder"}
                                  : std::vector<std::string>{});
    EXPECT_EQ(KeptNames(spi), c.kept);
}

const PluginCopy kA{"a_ppm.spi", "ppm_plain"};
const PluginCopy kB{"b_pnm.spi", "ppm_invert"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SpiloadStartup,
    testing::Values(
        StartupCase{"NoSettingsFile",
                    std::nullopt,
                    {kA},
                    false,
                    kNative,
                    "BMP & JPEG graphics",
                    "Zorvik Native Graphics Initialized. JPEG & BMP & PNG can be read. ",
                    false,
                    {}},
        StartupCase{"EmptySettingsFile",
                    "",
                    {kA},
                    false,
                    kNative,
                    "BMP & JPEG graphics",
                    std::nullopt,
                    false,
                    {}},
        StartupCase{"TwoPluginsOneMaskEach",
                    "{dir}/\n",
                    {kB, kA},
                    true,
                    "*.ppm;*.pnm;*.bmp",
                    "Susie graphics",
                    "Loaded Susie plugin:.PPM A PNM B ",
                    false,
                    {"a_ppm.spi", "b_pnm.spi"}},
        StartupCase{"FolderWithoutSlashCrLfAndMoreLines",
                    "{dir}\r\nignored\r\n",
                    {kA, kB},
                    true,
                    "*.ppm;*.pnm;*.bmp",
                    "Susie graphics",
                    "Loaded Susie plugin:.PPM A PNM B ",
                    false,
                    {"a_ppm.spi", "b_pnm.spi"}},
        StartupCase{"ByteOrderOfNamesAnyCaseOfExtension",
                    "{dir}",
                    {{"b.spi", "ppm_plain"}, {"B.SPI", "ppm_invert"}, {"c.Spi.txt", "ppm_plain"}},
                    true,
                    "*.pnm;*.ppm;*.bmp",
                    "Susie graphics",
                    "Loaded Susie plugin:.PNM B PPM A ",
                    false,
                    {"B.SPI", "b.spi"}},
        StartupCase{"FolderWithoutPlugins",
                    "{dir}",
                    {},
                    false,
                    kNative,
                    "BMP & JPEG graphics",
                    std::nullopt,
                    true,
                    {}},
        StartupCase{"MissingFolder",
                    "{dir}/nowhere",
                    {},
                    false,
                    kNative,
                    "BMP & JPEG graphics",
                    std::nullopt,
                    true,
                    {}},
        StartupCase{"EmptyFirstLine",
                    "\nignored",
                    {kA},
                    false,
                    kNative,
                    "BMP & JPEG graphics",
                    std::nullopt,
                    true,
                    {}},
        StartupCase{"LibraryLackingGetPictureDropped",
                    "{dir}",
                    {{"a.spi", "ppm_no_getpicture"}, {"b.spi", "ppm_invert"}},
                    true,
                    "*.pnm;*.bmp",
                    "Susie graphics",
                    "Loaded Susie plugin:.PNM B ",
                    false,
                    {"b.spi"}},
        StartupCase{"NoMaskPluginKeptWithoutMask",
                    "{dir}",
                    {{"a.spi", "ppm_no_masks"}, {"b.spi", "ppm_invert"}},
                    true,
                    "*.pnm;*.bmp",
                    "Susie graphics",
                    "Loaded Susie plugin:.PNM B ",
                    false,
                    {"a.spi", "b.spi"}},
        StartupCase{"OnlyNoMaskPlugin",
                    "{dir}",
                    {{"a.spi", "ppm_no_masks"}},
                    false,
                    kNative,
                    "BMP & JPEG graphics",
                    std::nullopt,
                    true,
                    {"a.spi"}}),
    [](const testing::TestParamInfo<StartupCase>& p) { return p.param.label; });

TEST(SpiloadStartupFiles, BrokenLibraryFileIsSkipped) {
    TempDir dir;
    const std::string folder = MakePluginFolder(dir, {kA});
    WriteFileText(folder + "0broken.spi", "not a shared object");
    std::filesystem::create_directories(folder + "dir.spi");
    TSpiload spi(test::TestHostOptions());
    spi.LoadPlugins(folder);
    EXPECT_EQ(KeptNames(spi), (std::vector<std::string>{"a_ppm.spi"}));
}

// ---- probing and reading ----

class SpiloadRead : public testing::Test {
protected:
    // Loads the copies into spi_ and returns the folder.
    std::string Load(const std::vector<PluginCopy>& copies) {
        const std::string folder = MakePluginFolder(dir_, copies);
        spi_.LoadPlugins(folder);
        for (const auto& copy : copies) ClearPluginLog(spi_, folder + copy.name);
        return folder;
    }
    std::string WritePicture(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir_.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    TempDir dir_;
    TSpiload spi_{test::TestHostOptions()};
};

TEST_F(SpiloadRead, FirstAcceptingPluginByFileNameReads) {
    struct Case {
        std::vector<PluginCopy> plugins;
        bool inverted;
    };
    for (const Case& c : {Case{{{"a.spi", "ppm_plain"}, {"b.spi", "ppm_invert"}}, false},
                          Case{{{"a.spi", "ppm_invert"}, {"b.spi", "ppm_plain"}}, true}}) {
        TempDir local;
        TSpiload spi(test::TestHostOptions());
        const std::string folder = MakePluginFolder(local, c.plugins);
        spi.LoadPlugins(folder);
        ClearPluginLog(spi, folder + "b.spi");
        const std::string file = local.File("p.ppm");
        WriteFileBytes(file, MakePpm(5, 3));
        ASSERT_TRUE(spi.Probe(file));
        ASSERT_TRUE(spi.ReadPicture());
        ASSERT_NE(spi.ResultBitmap(), nullptr);
        ExpectTestPicture(*spi.ResultBitmap(), 5, 3, c.inverted);
        EXPECT_EQ(PluginLog(spi, folder + "b.spi"), "") << "the second plug-in must not be asked";
    }
}

TEST_F(SpiloadRead, IsSupportedSeesFirst2048BytesThenZeros) {
    const std::string folder = Load({kA});
    for (size_t size : {size_t{100}, size_t{2048}, size_t{5000}}) {
        std::vector<uint8_t> bytes = MakePpm(1, 1);
        for (size_t i = bytes.size(); i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(i % 251 + 1));
        bytes.resize(size);
        const std::string file = WritePicture("h.ppm", bytes);
        ASSERT_TRUE(spi_.Probe(file));

        const std::vector<uint8_t> seen = LastHeader(spi_, folder + kA.name);
        std::vector<uint8_t> expected(
            bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(size, 2048)));
        expected.resize(2048, 0);
        EXPECT_EQ(seen, expected) << "file of " << size << " bytes";
    }
}

TEST_F(SpiloadRead, BmpInAnyCaseReadWithoutAskingPlugins) {
    const std::string folder = Load({kA});
    for (const char* name : {"p.bmp", "p.BMP", "p.Bmp", "dir.ppm/p.bMp"}) {
        std::filesystem::create_directories(dir_.File("dir.ppm"));
        const std::string file = WritePicture(name, MakeBmp(4, 3));
        ASSERT_TRUE(spi_.Probe(file)) << name;
        ASSERT_TRUE(spi_.ReadPicture()) << name;
        ExpectTestPicture(*spi_.ResultBitmap(), 4, 3);
    }
    EXPECT_EQ(PluginLog(spi_, folder + kA.name), "");
}

TEST_F(SpiloadRead, BadOrEmptyBmpFailsWithoutAskingPlugins) {
    const std::string folder = Load({kA});
    // A good picture first: a failed read must not leave it behind.
    ASSERT_TRUE(spi_.Probe(WritePicture("good.ppm", MakePpm(2, 2))));
    ASSERT_TRUE(spi_.ReadPicture());
    ClearPluginLog(spi_, folder + kA.name);

    std::vector<uint8_t> zeroWide = MakeBmp(1, 1);
    zeroWide[18] = 0;  // width 0
    for (const auto& bytes : {MakePpm(2, 2), std::vector<uint8_t>{}, zeroWide}) {
        const std::string file = WritePicture("bad.BMP", bytes);
        ASSERT_TRUE(spi_.Probe(file));
        EXPECT_FALSE(spi_.ReadPicture());
        EXPECT_EQ(spi_.ResultBitmap(), nullptr);
    }
    EXPECT_FALSE(spi_.Probe(dir_.File("missing.bmp")) && spi_.ReadPicture());
    EXPECT_EQ(PluginLog(spi_, folder + kA.name), "");
}

TEST_F(SpiloadRead, RetriesAtOffset128AndStartsGetPictureAt0) {
    const std::string folder = Load({{"a.spi", "ppm_only_at_128"}});
    ASSERT_TRUE(spi_.Probe(WritePicture("p.ppm", MakePpm(3, 2))));
    ASSERT_TRUE(spi_.ReadPicture());
    ExpectTestPicture(*spi_.ResultBitmap(), 3, 2);
    EXPECT_EQ(PluginLog(spi_, folder + "a.spi"),
              "IsSupported;GetPictureInfo(0);GetPictureInfo(128);GetPicture(0);GetPicture(128);");
}

TEST_F(SpiloadRead, PluginsWithoutMasksOrOptionalEntryPointsStillRead) {
    struct Case {
        const char* variant;
        int masks;
    };
    for (const auto& [variant, masks] :
         {Case{"ppm_no_masks", 0}, Case{"ppm_no_plugininfo", 0}, Case{"ppm_no_pictureinfo", 1}}) {
        TempDir local;
        TSpiload spi(test::TestHostOptions());
        spi.LoadPlugins(MakePluginFolder(local, {{"x.spi", variant}}));
        ASSERT_EQ(spi.Plugins().size(), 1u) << variant;
        StringList pairs;
        EXPECT_EQ(spi.CollectMasks(pairs), masks) << variant;
        const std::string file = local.File("p.ppm");
        WriteFileBytes(file, MakePpm(4, 2));
        ASSERT_TRUE(spi.Probe(file)) << variant;
        ASSERT_TRUE(spi.ReadPicture()) << variant;
        ExpectTestPicture(*spi.ResultBitmap(), 4, 2);
    }
}

TEST_F(SpiloadRead, FileNoPluginAcceptsIsRefused) {
    Load({kA, kB});
    EXPECT_FALSE(spi_.Probe(WritePicture("p.txt", {'h', 'e', 'l', 'l', 'o'})));
    EXPECT_FALSE(spi_.Probe(dir_.File("missing.ppm")));
    EXPECT_FALSE(spi_.ReadPicture());
    // A named pipe is not opened for reading: that would wait for a writer.
    ASSERT_EQ(mkfifo(dir_.File("pipe.ppm").c_str(), 0600), 0);
    EXPECT_FALSE(spi_.Probe(dir_.File("pipe.ppm")));
}

// A pipe, device or folder under a picture's name is refused at once, also as ".bmp" (which the
// host reads itself): opening a pipe would wait for a writer, /dev/zero would never end.
TEST_F(SpiloadRead, SpecialFilesAreRefusedWithoutAskingPlugins) {
    const std::string folder = Load({kA});
    ASSERT_EQ(mkfifo(dir_.File("pipe.bmp").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir_.File("pipe.ppm").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir_.File("zero.bmp").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", dir_.File("zero.ppm").c_str()), 0);
    std::filesystem::create_directories(dir_.File("folder.ppm"));
    for (const char* name : {"pipe.bmp", "pipe.ppm", "zero.bmp", "zero.ppm", "folder.ppm"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(spi_.Probe(dir_.File(name)) && spi_.ReadPicture());
        EXPECT_EQ(spi_.ResultBitmap(), nullptr);
    }
    EXPECT_EQ(PluginLog(spi_, folder + kA.name), "");
}

// Every answer of a plug-in is checked before use: a bad one is a failed read, never a crash.
TEST_F(SpiloadRead, AnswersAreCheckedBeforeUse) {
    struct Case {
        const char* fault;
        bool reads;
    };
    Load({kA});
    const Case cases[] = {
        {"", true},
        {"topdown", true},
        {"bisize", false},
        {"wider", false},
        {"taller", false},
        {"huge", false},
        {"planes", false},
        {"bitcount", false},
        {"rle", false},
        {"bitfields24", false},
        {"colors", false},
        {"colors257", false},
        {"nullbits", false},
        {"negwidth", false},
        {"zeroheight", false},
        {"infofail", false},
        {"picfail", false},
        // Blocks smaller than their header says (heap overflows under ASan before the host bounded
        // its reads by the blocks' usable sizes).
        {"shortheader", false},
        {"shorttable", false},
        {"shortmasks", false},
        {"shortbits", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(spi_.Probe(WritePicture("p.ppm", MakePpm(3, 4, c.fault))));
        EXPECT_EQ(spi_.ReadPicture(), c.reads);
        if (c.reads) {
            ExpectTestPicture(*spi_.ResultBitmap(), 3, 4);
        } else {
            EXPECT_EQ(spi_.ResultBitmap(), nullptr);
        }
    }
}

// The header's height must agree with GetPictureInfo before a pixel is touched: this one claims
// 2^24 rows for a block of 4, so a host that read by the header would run far off the block
// (a crash here, a report under AddressSanitizer) even though it refused the picture after.
TEST_F(SpiloadRead, HeaderHeightDisagreeingWithPictureInfoIsRefusedBeforeThePixels) {
    const std::string folder = Load({kA});
    ASSERT_TRUE(spi_.Probe(WritePicture("p.ppm", MakePpm(3, 4, "tallerbyfar"))));
    EXPECT_FALSE(spi_.ReadPicture());
    EXPECT_EQ(spi_.ResultBitmap(), nullptr);
    EXPECT_EQ(PluginLog(spi_, folder + kA.name), "IsSupported;GetPictureInfo(0);GetPicture(0);");
}

TEST_F(SpiloadRead, GrayPictureWithPalette) {
    Load({kA});
    std::string head = "P5\n3 2\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    for (uint8_t v : {0, 100, 255, 7, 8, 9}) bytes.push_back(v);
    ASSERT_TRUE(spi_.Probe(WritePicture("g.pgm", bytes)));
    ASSERT_TRUE(spi_.ReadPicture());
    const Bitmap& b = *spi_.ResultBitmap();
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.PixelColor(1, 0), RGBColor(100, 100, 100));
    EXPECT_EQ(b.PixelColor(2, 1), RGBColor(9, 9, 9));
}

// LoadPicture in the plug-in world: only the plug-ins and the host's BMP reading read files.
TEST(SpiloadLoadPicture, PluginWorldReadsOnlyThroughThePlugins) {
    TempDir dir;
    const std::string folder = MakePluginFolder(dir, {kA});
    WriteFileText(dir.File("susieplg.cnf"), folder);
    TSpiload spi(test::TestHostOptions());
    StringList masks;
    std::string pluginFolder;
    ASSERT_TRUE(InitSusie(spi, dir.Path() + "/", masks, pluginFolder, {}));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool fails;
        std::string reason;
    };
    const std::vector<uint8_t> png = MakeGreyPixelPng();
    {
        Bitmap builtIn;
        WriteFileBytes(dir.File("grey.png"), png);
        ASSERT_FALSE(LoadPicture(builtIn, dir.File("grey.png"))) << "the built-in world reads it";
    }
    const Case cases[] = {
        {"p.ppm", MakePpm(3, 2), false, ""},
        {"grey.png", png, true, "No Susie plug-in accepts this file"},
        {"p.bmp", MakeBmp(3, 2), false, ""},
        {"bad.bmp", {'B', 'M', 1, 2}, true, "Cannot read this BMP file"},
        {"bad.ppm", MakePpm(3, 2, "picfail"), true, "The Susie plug-in failed to read this file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every read starts from a picture: a failure must not leave it behind.
        Bitmap target(5, 5);
        std::string reason;
        WriteFileBytes(dir.File(c.name), c.bytes);
        EXPECT_EQ(LoadPicture(target, dir.File(c.name), &spi, &reason), c.fails);
        if (c.fails) {
            EXPECT_TRUE(target.Empty());
            EXPECT_EQ(reason, c.reason);
        } else {
            ExpectTestPicture(target, 3, 2);
        }
    }
}

// The memory a plug-in's picture needs is worked out from the size GetPictureInfo declares and
// checked before GetPicture is called: over the limit the read fails with the reason and the
// plug-in is never asked for the picture; within it, the budget is told the need first, then the
// picture is read.
TEST_F(SpiloadRead, APicturesMemoryIsCheckedAgainstTheLimitBeforeGetPicture) {
    const std::string folder = Load({{"a.spi", "ppm_plain"}});
    struct Case {
        const char* name;
        int64_t maxBytes;
        std::string reason;  // empty: read
        bool askedForPicture;
    };
    const Case cases[] = {
        {"big.ppm", int64_t{1} << 20, "The picture needs 2 MiB, more than the limit of 1 MiB",
         false},
        {"fits.ppm", int64_t{2} << 20, "", true},
        {"unlimited.ppm", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPluginLog(spi_, folder + "a.spi");
        std::vector<int64_t> held;
        TSampling request;
        request.maxBytes = c.maxBytes;
        request.hold = [&](int64_t bytes) { held.push_back(bytes); };
        const TPictureRead read =
            ReadPicture(WritePicture(c.name, MakePpm(400, 400)), &spi_, request);
        EXPECT_EQ(read.failure, c.reason);
        const std::string log = PluginLog(spi_, folder + "a.spi");
        EXPECT_EQ(log.find("GetPicture(") != std::string::npos, c.askedForPicture) << log;
        if (!c.reason.empty()) {
            EXPECT_TRUE(held.empty());
            continue;
        }
        ASSERT_FALSE(held.empty());
        // In a helper the declared size is held before the picture is made; in process, where
        // waiting would hold up every other read, once it is made.
        EXPECT_EQ(held.front(), test::TestHostOptions().inProcess ? int64_t{400} * 3 * 400
                                                                  : PluginPictureBytes(400, 400));
    }
}

}  // namespace
}  // namespace zorvik
