// SPDX-License-Identifier: MIT
// Signature and IHDR checks with their messages.
#include <gtest/gtest.h>

#include "png/PngCheck.h"

namespace zorvik::test {
namespace {

// Builds files whose signature or IHDR is wrong or unusual and checks the exact error text, or
// that decoding still succeeds. Most go through DecodeError, which returns an empty string when
// nothing is raised, so an unexpected success also fails the comparison. The refusal table uses
// files without any IDAT, since the header alone should decide. The accepted cases carry real
// pixel data to show that the odd header values don't change the result.
std::vector<uint8_t> WithHeader(int depth, int colorType, int compression = 0, int filter = 0,
                                int interlace = 0) {
    PngFile f;
    // IHDR takes interlace before compression and filter, unlike this function, so the arguments
    // are reordered here.
    f.Signature().IHDR(2, 2, depth, colorType, interlace, compression, filter).IEND();
    return f.Bytes();
}

TEST(Header, MessagesOfEveryRefusal) {
    struct Case {
        int depth, colorType, compression, filter, interlace;
        const char* message;
    };
    // Two spellings are expected and the comparison is case-sensitive: Bitdepth for depths such as
    // 3 or 32, BitDepth for a depth that exists but doesn't suit the colour type, such as 4 with
    // RGB. Gray with alpha at depth 4 has a message of its own.
    const Case cases[] = {
        {8, 1, 0, 0, 0, "Read Header(PNG): Error ColorType"},
        {8, 5, 0, 0, 0, "Read Header(PNG): Error ColorType"},
        {8, 7, 0, 0, 0, "Read Header(PNG): Error ColorType"},
        {8, 15, 0, 0, 0, "Read Header(PNG): Error ColorType"},
        {3, 0, 0, 0, 0, "Read Header(PNG): Error Bitdepth"},
        {32, 0, 0, 0, 0, "Read Header(PNG): Error Bitdepth"},
        {4, 4, 0, 0, 0, "Read Header(PNG): not Use AlphaChannel"},
        {3, 4, 0, 0, 0, "Read Header(PNG): Error Bitdepth"},
        {4, 2, 0, 0, 0, "Read Header(PNG): Error BitDepth"},
        {4, 6, 0, 0, 0, "Read Header(PNG): Error BitDepth"},
        {16, 3, 0, 0, 0, "Read Header(PNG): Error BitDepth"},
        {8, 2, 2, 0, 0, "Read Header(PNG): not support Compression"},
        {8, 2, 0, 2, 0, "Read Header(PNG): not supprt Filter"},
        {8, 2, 0, 0, 2, "Read Header(PNG): not interlace type"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            DecodeError(WithHeader(c.depth, c.colorType, c.compression, c.filter, c.interlace)),
            c.message)
            << "depth " << c.depth << " type " << c.colorType;
    }
}

TEST(Header, SecondIHDRIsRefused) {
    PngFile f;
    // Both headers are identical, so it is the repetition that is refused and not a contradiction
    // between them.
    f.Signature().IHDR(2, 2, 8, 2).IHDR(2, 2, 8, 2).IEND();
    EXPECT_EQ(DecodeError(f.Bytes()), "Read Header(PNG): appear two IHDR");
}

TEST(Header, LenientValuesAreAccepted) {
    // Colour type 10 counts as RGB; compression and filter method 1 decode as 0.
    const PngPicture p = MakePicture(5, 4, 8, 2);
    struct Case {
        int colorType, compression, filter;
    };
    // Each case changes one field of a plain RGB header, while the data below stays ordinary 8-bit
    // RGB.
    for (const Case c : {Case{10, 0, 0}, Case{2, 1, 0}, Case{2, 0, 1}}) {
        PngFile f;
        f.Signature().IHDR(5, 4, 8, c.colorType, 0, c.compression, c.filter);
        f.IDAT(Compress(FilteredData(p, false))).IEND();
        TGLDPNG png;
        Decode(png, f.Bytes());
        ExpectPicture(p, png);
    }
}

TEST(Header, PicturesWithoutPixelsAreRefused) {
    struct Case {
        uint32_t width, height;
        int interlace;
        std::vector<uint8_t> raw;
    };
    const Case cases[] = {
        {0x01000000u, 0, 0, {}},  // wide and rowless: nothing is allocated for rows
        {0x01000000u, 0, 1, {}},
        {0, 3, 0, {0, 0, 0}},  // rows of only a filter byte
    };
    for (const Case& c : cases) {
        PngFile f;
        // Compressing no bytes still gives a valid, non-empty zlib stream, so these files do have
        // an IDAT chunk and only the pixels are absent.
        f.Signature().IHDR(c.width, c.height, 16, 0, c.interlace).IDAT(Compress(c.raw)).IEND();
        EXPECT_EQ(DecodeError(f.Bytes()), "PNG has no image data") << c.width << "x" << c.height;
    }
}

TEST(Header, SignatureMustMatchEveryByte) {
    std::vector<uint8_t> good = EncodePng(MakePicture(2, 2, 8, 2));
    // The untouched file must decode first; otherwise the errors below could come from something
    // other than the flipped bit.
    EXPECT_EQ(DecodeError(good), "");
    for (size_t i = 0; i < 8; ++i) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x20;
        EXPECT_EQ(DecodeError(bad), "PNG LoadStream: Not PNG Format") << i;
    }
    // Seven correct bytes, one short of a full signature, must be refused like a wrong one.
    EXPECT_EQ(DecodeError(std::vector<uint8_t>(good.begin(), good.begin() + 7)),
              "PNG LoadStream: Not PNG Format");
}

TEST(Header, OversizedPicturesAreRefusedBeforeTouchingTheTarget) {
    struct Case {
        uint32_t width, height;
        int depth, colorType;
    };
    // 16385 x 16384 is 268,451,840, which exceeds 2^28 by 16,384. In the last case 2^27 pixels of
    // 64 bits make 2^33 bits per row.
    const Case cases[] = {
        {16385, 16384, 8, 0},     // just over 2^28 pixels
        {0x80000000u, 1, 8, 2},   // width negative as a 32-bit number
        {1, 0xFFFFFFFFu, 8, 2},   // height negative
        {0x08000000u, 1, 16, 6},  // 2^27 pixels of 64 bits: row bits overflow 32 bits
    };
    for (const Case& c : cases) {
        // An existing 3x2 bitmap makes a resize visible: if the reader set the size before
        // checking the header, the checks at the end would fail.
        Bitmap target(3, 2, 24);
        PngFile f;
        f.Signature()
            .IHDR(c.width, c.height, c.depth, c.colorType)
            .IDAT(Compress({0, 0, 0, 0}))
            .IEND();
        TGLDPNG png;
        png.SetImage(&target);
        try {
            Decode(png, f.Bytes());
            ADD_FAILURE() << "no error for " << c.width << " x " << c.height;
        } catch (const EGLDPNG& e) {
            EXPECT_STREQ(e.what(), "Read Image (PNG): Read Error");
        }
        EXPECT_EQ(target.Width(), 3);
        EXPECT_EQ(target.Height(), 2);
    }
}

}  // namespace
}  // namespace zorvik::test
