// SPDX-License-Identifier: MIT
// Exif orientation: the tag read from an Exif block (never an error when the block is bad), and
// all eight orientations turned upright.
#include "platform/Orientation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TiffBytes.h"

namespace zorvik {
namespace {

// An Exif block in TIFF layout with IFD0 holding the given entries (tag, type, count, value).
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

std::vector<uint8_t> Tiff(bool bigEndian, const std::vector<Entry>& entries) {
    std::vector<uint8_t> b;
    auto u16 = [&](uint16_t v) {
        if (bigEndian) {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        } else {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    auto u32 = [&](uint32_t v) {
        if (bigEndian) {
            u16(static_cast<uint16_t>(v >> 16));
            u16(static_cast<uint16_t>(v));
        } else {
            u16(static_cast<uint16_t>(v));
            u16(static_cast<uint16_t>(v >> 16));
        }
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    u32(8);
    u16(static_cast<uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        // A SHORT value sits in the first two bytes of the value field.
        if (e.type == 3) {
            u16(static_cast<uint16_t>(e.value));
            u16(0);
        } else {
            u32(e.value);
        }
    }
    u32(0);  // no next IFD
    return b;
}

TEST(ExifOrientation, ReadsTheTagInBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        for (uint32_t value = 1; value <= 8; ++value) {
            const auto block = Tiff(bigEndian, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, value}});
            EXPECT_EQ(ExifOrientation(block), static_cast<int>(value))
                << "big-endian " << bigEndian;
        }
    }
}

TEST(ExifOrientation, BadBlocksMeanUpright) {
    std::vector<uint8_t> good = Tiff(false, {{0x0112, 3, 1, 6}});
    ASSERT_EQ(ExifOrientation(good), 6);
    std::vector<uint8_t> badMagic = good;
    badMagic[2] = 43;
    std::vector<uint8_t> farIfd = good;
    farIfd[4] = 0xF0;
    // Claims more entries than the block holds, and the tag is not among those present.
    std::vector<uint8_t> tooManyEntries = Tiff(false, {{0x010F, 2, 4, 0}});
    tooManyEntries[8] = 0xFF;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short", {'I', 'I', 42, 0}},
        {"no byte order", {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}},
        {"bad magic", badMagic},
        {"IFD past the end", farIfd},
        {"entries past the end", tooManyEntries},
        {"cut in the entry", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"no orientation tag", Tiff(false, {{0x010F, 2, 4, 0}})},
        {"value 0", Tiff(false, {{0x0112, 3, 1, 0}})},
        {"value 9", Tiff(true, {{0x0112, 3, 1, 9}})},
        {"text type", Tiff(false, {{0x0112, 2, 2, 6}})},
        {"no values", Tiff(false, {{0x0112, 3, 0, 6}})},
    };
    for (const auto& c : cases) EXPECT_EQ(ExifOrientation(c.bytes), 1) << c.name;
}

// Writers that store the tag as LONG, or with more than one value: the first value counts, as
// other readers take it, whether the values sit in the entry or where it points.
TEST(ExifOrientation, LongValuesAndTheFirstOfSeveral) {
    struct Case {
        const char* name;
        std::function<void(test::TiffBuilder&, int)> put;
    };
    const Case cases[] = {
        {"one LONG", [](test::TiffBuilder& t, int ifd) { t.Longs(ifd, 0x0112, {6}); }},
        {"two SHORTs in the entry",
         [](test::TiffBuilder& t, int ifd) {
             t.Shorts(ifd, 0x0112, {6, 1});
         }},
        {"three SHORTs elsewhere",
         [](test::TiffBuilder& t, int ifd) {
             t.Shorts(ifd, 0x0112, {6, 1, 1});
         }},
        {"two LONGs elsewhere",
         [](test::TiffBuilder& t, int ifd) {
             t.Longs(ifd, 0x0112, {6, 3});
         }},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            test::TiffBuilder tiff(bigEndian);
            const int ifd = tiff.AddIfd();
            tiff.Ascii(ifd, 0x010F, "Maker");
            c.put(tiff, ifd);
            EXPECT_EQ(ExifOrientation(tiff.Build()), 6) << c.name << ", big-endian " << bigEndian;
        }
    }
}

// Stored picture, 3 x 2:  A B C / D E F  (the letters as colour values).
Bitmap Letters(int bits) {
    Bitmap b(3, 2, bits);
    if (bits <= 8) {
        std::vector<RGBQuad> palette(size_t{1} << bits);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = RGBQuad{static_cast<uint8_t>(i), 0, 0, 0};
        b.SetPalette(palette);
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int letter = y * 3 + x;  // A = 0 ... F = 5
            if (bits == 1) {
                b.ScanLine(y)[0] |= static_cast<uint8_t>((letter & 1) << (7 - x));
            } else if (bits == 4) {
                b.ScanLine(y)[x / 2] |= static_cast<uint8_t>(letter << (x % 2 ? 0 : 4));
            } else {
                uint8_t* p = b.ScanLine(y) + x * (bits / 8);
                p[0] = static_cast<uint8_t>(letter);  // blue
            }
        }
    }
    return b;
}

std::string Rows(const Bitmap& b, int bits) {
    std::string out;
    for (int y = 0; y < b.Height(); ++y) {
        if (y > 0) out += '/';
        for (int x = 0; x < b.Width(); ++x) {
            const int value = bits <= 8 ? b.PixelIndex(x, y) : (b.PixelColor(x, y) >> 16 & 0xFF);
            out += static_cast<char>('A' + value);
        }
    }
    return out;
}

TEST(Upright, EveryOrientationAndFormat) {
    const char* expected[9] = {"",         "ABC/DEF",  "CBA/FED",  "FED/CBA", "DEF/ABC",
                               "AD/BE/CF", "DA/EB/FC", "FC/EB/DA", "CF/BE/AD"};
    for (int bits : {4, 8, 24, 32}) {
        const Bitmap stored = Letters(bits);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const Bitmap upright = Upright(stored, orientation);
            EXPECT_EQ(upright.BitCount(), bits);
            EXPECT_EQ(Rows(upright, bits), expected[orientation])
                << bits << " bits, orientation " << orientation;
            if (bits <= 8) {
                EXPECT_EQ(upright.Palette(), stored.Palette());
            }
        }
    }
    // One bit a pixel: only the low bit of each letter survives; the places still move.
    const Bitmap upright = Upright(Letters(1), 6);
    EXPECT_EQ(Rows(upright, 1), "BA/AB/BA");
}

TEST(Upright, KeepsTransparencyAndIgnoresUnknownValues) {
    Bitmap stored = Letters(24);
    stored.SetTransparent(true);
    stored.SetTransparentColor(0x00030000);
    const Bitmap turned = Upright(stored, 8);
    EXPECT_TRUE(turned.Transparent());
    EXPECT_EQ(turned.TransparentColor(), 0x00030000);
    for (int value : {0, 1, 9, -1}) EXPECT_EQ(Rows(Upright(stored, value), 24), "ABC/DEF");
}

}  // namespace
}  // namespace zorvik
