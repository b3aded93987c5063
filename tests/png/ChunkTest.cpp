// SPDX-License-Identifier: MIT
// The chunk loop: quiet ends, skipped chunks, MacBinary, transparency, reported values, broken
// image data and progress.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "png/GldpngReader.h"
#include "png/PngCheck.h"
#include "support/TempDir.h"

namespace zorvik::test {
namespace {

// Most tests below share this picture: 6 x 5 pixels, 8 bits, colour type 2 (RGB). A row is 18
// bytes plus its filter byte, so the filtered data holds 5 * 19 = 95 bytes.
const PngPicture kRgb = MakePicture(6, 5, 8, 2, 4);

// The compressed image data on its own, for tests that cut, damage or split it before putting it
// into IDAT chunks.
std::vector<uint8_t> RgbData() { return Compress(FilteredData(kRgb, false, {1, 4})); }

// A target that already holds a picture, to see whether a load touched it.
Bitmap Prefilled() {
    // The size and depth differ from kRgb, so a load that replaced the target would show up in
    // ExpectUntouched even if the marked byte happened to match.
    Bitmap b(3, 2, 8);
    b.ScanLine(0)[0] = 77;
    return b;
}

void ExpectUntouched(const Bitmap& b) {
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.BitCount(), 8);
    EXPECT_EQ(b.ScanLine(0)[0], 77);
}

// A load that gives no pixels is a failure with its reason, never an empty picture; the target
// is left as it was.
// An empty reason accepts any.
void ExpectNoImage(const std::vector<uint8_t>& bytes, const std::string& reason) {
    Bitmap target = Prefilled();
    TGLDPNG png;
    png.SetImage(&target);
    // The text stays empty if Decode returns normally. Both checks below then fail, so a load that
    // wrongly succeeds is caught with or without a given reason.
    std::string error;
    try {
        Decode(png, bytes);
    } catch (const EGLDPNG& e) {
        error = e.what();
    }
    if (reason.empty()) {
        EXPECT_NE(error, "");
    } else {
        EXPECT_EQ(error, reason);
    }
    ExpectUntouched(target);
}

TEST(QuietEnds, EmptyFileIsNoImageAndLeavesTheTargetAlone) {
    TempDir dir;
    WriteFileBytes(dir.File("empty.png"), {});
    Bitmap target = Prefilled();
    TGLDPNG png;
    png.SetImage(&target);
    try {
        png.LoadFromFile(dir.File("empty.png"));
        // Reached only when the load returns without throwing.
        ADD_FAILURE() << "an empty file read as a picture";
    } catch (const EGLDPNG& e) {
        EXPECT_STREQ(e.what(), "PNG has no image data");
    }
    ExpectUntouched(target);
}

TEST(QuietEnds, MissingFolderAndPipeAreFileErrors) {
    TempDir dir;
    const std::string pipe = dir.File("pipe.png");
    // Nothing ever writes to this pipe. A blocking open for reading would wait forever, so the
    // reader has to refuse it without waiting.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& name : {std::string("/nonexistent/zorvik/x.png"), dir.Path(), pipe}) {
        TGLDPNG png;
        EXPECT_THROW(png.LoadFromFile(name), EFileError) << name;
    }
}

TEST(QuietEnds, DataEndingAfterTheLastIDATKeepsTheImageWithoutTransparency) {
    PngFile f;
    // Each tRNS sample takes two bytes, high byte first, so this names the colour (1, 2, 3). The
    // file stops after the image data with no IEND, and the pixels must still arrive.
    f.Signature().IHDR(6, 5, 8, 2).Chunk("tRNS", {0, 1, 0, 2, 0, 3}).IDAT(RgbData(), 17);
    TGLDPNG png;
    Decode(png, f.Bytes());
    ExpectPicture(kRgb, png);
    EXPECT_FALSE(png.Image().Transparent());
    // The same file with its IEND applies the colour.
    f.IEND();
    // The same reader loads again, so this also shows that a second load replaces the result of
    // the first.
    Decode(png, f.Bytes());
    EXPECT_TRUE(png.Image().Transparent());
    EXPECT_EQ(png.Image().TransparentColor(), RGBColor(1, 2, 3));
}

TEST(QuietEnds, EmptyPaletteTransparencyStopsTheLoad) {
    const PngPicture p = MakePicture(4, 4, 8, 3);
    std::vector<uint8_t> palette(256 * 3, 9);
    // The first round has a full palette with an empty tRNS, the second an empty palette with two
    // tRNS bytes. Valid image data follows in both, yet the load has to end before it.
    for (const bool emptyPalette : {false, true}) {
        PngFile f;
        f.Signature().IHDR(4, 4, 8, 3).PLTE(emptyPalette ? std::vector<uint8_t>{} : palette);
        f.Chunk("tRNS", emptyPalette ? std::vector<uint8_t>{0, 0} : std::vector<uint8_t>{});
        f.IDAT(Compress(FilteredData(p, false))).IEND();
        ExpectNoImage(f.Bytes(), "PNG has no image data");
    }
}

TEST(QuietEnds, DataEndingBeforeTheImageLeavesTheTargetAlone) {
    const std::vector<uint8_t> whole = EncodePng(kRgb);
    // After the signature, inside IHDR (a header cut short may be refused as such), after IHDR,
    // and inside the first IDAT header.
    for (const auto& [cut, reason] : {std::pair<size_t, std::string>{8, "PNG has no image data"},
                                      {20, ""},
                                      {33, "PNG has no image data"},
                                      {37, "PNG has no image data"}}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        ExpectNoImage(part, reason);
    }
    // A header and its end, with no image data between them.
    PngFile f;
    f.Signature().IHDR(6, 5, 8, 2).IEND();
    ExpectNoImage(f.Bytes(), "PNG has no image data");
}

TEST(QuietEnds, IDATBeforeIHDRIsAReadError) {
    PngFile f;
    // A valid header and complete image data follow the misplaced chunk. The load must fail at
    // that first IDAT and not recover, and the reason differs from that of a file with no image
    // data.
    f.Signature().IDAT(RgbData()).IHDR(6, 5, 8, 2).IDAT(RgbData()).IEND();
    ExpectNoImage(f.Bytes(), "Read Image (PNG): Read Error");
}

TEST(MacBinary, HeaderIsSkipped) {
    // Of the 128 header bytes only 0 and 74 are zero. The test thus fixes that these two are
    // enough for the header to be recognised.
    std::vector<uint8_t> file(128, 0x41);
    file[0] = 0;
    file[74] = 0;
    const std::vector<uint8_t> bare = EncodePng(kRgb);
    file.insert(file.end(), bare.begin(), bare.end());
    TGLDPNG png;
    Decode(png, file);
    ExpectPicture(kRgb, png);
    // With the skipping turned off, the same bytes no longer begin with a PNG signature and must
    // be refused.
    png.SetMacBinary(false);
    EXPECT_THROW(Decode(png, file), EGLDPNG);
}

TEST(MacBinary, ExactlyOneHundredTwentyEightBytesAreNotTakenForAHeader) {
    std::vector<uint8_t> file = EncodePng(kRgb);
    file.resize(128, 0);
    // These two zeros give the block the same marks as the header in the test above. The first
    // also destroys the PNG signature, so the data cannot be read as a picture from its start.
    file[0] = 0;
    file[74] = 0;
    EXPECT_EQ(DecodeError(file), "PNG LoadStream: Not PNG Format");
    file.push_back(0);  // 129 bytes: now a header, followed by too little to be a PNG
    EXPECT_EQ(DecodeError(file), "PNG LoadStream: Not PNG Format");
}

TEST(Chunks, UnknownCriticalLowerCaseAndBadCrcAreSkipped) {
    const PngPicture p = MakePicture(6, 5, 8, 2, 4);
    PngFile f;
    // The true argument marks the chunks with a wrong checksum: IHDR here, then prVt, IDAT and
    // IEND. The picture must still come out whole.
    f.Signature().Chunk("IHDR", {0, 0, 0, 6, 0, 0, 0, 5, 8, 2, 0, 0, 0}, true);
    f.Chunk("ABCD", std::vector<uint8_t>(70000, 1));  // critical, unknown, longer than the buffer
    // Chunk names differ by case. If iHDR were taken for a header, its 1 x 1 grey picture would
    // replace the real size, and idat would feed three stray bytes into the image data.
    f.Chunk("idat", {1, 2, 3}).Chunk("iHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
    f.Chunk("prVt", {9, 9}, true).Chunk("IDAT", RgbData(), true).Chunk("IEND", {}, true);
    // The same bytes are loaded from a file and through Decode, so both ways must skip the chunks
    // alike.
    for (const bool viaFile : {false, true}) {
        TGLDPNG png;
        if (viaFile) {
            TempDir dir;
            WriteFileBytes(dir.File("a.png"), f.Bytes());
            png.LoadFromFile(dir.File("a.png"));
        } else {
            Decode(png, f.Bytes());
        }
        ExpectPicture(p, png);
    }
}

TEST(Chunks, StreamStandsRightAfterTheConsumedBytes) {
    std::vector<uint8_t> bytes = EncodePng(kRgb);
    const size_t used = bytes.size();
    bytes.insert(bytes.end(), 100000, 0xEE);  // trailing data the buffer reads ahead
    TempDir dir;
    WriteFileBytes(dir.File("t.png"), bytes);
    TFileStream file(dir.File("t.png"));
    TMemoryStream memory(bytes.data(), bytes.size());
    // After the load, the position must be the end of the PNG even though the reader has buffered
    // beyond it. A caller can then go on reading whatever follows the picture in the same stream.
    for (TStream* s : {static_cast<TStream*>(&file), static_cast<TStream*>(&memory)}) {
        TGLDPNG png;
        png.LoadFromStream(*s);
        EXPECT_EQ(s->Position(), static_cast<int64_t>(used));
    }
}

TEST(Chunks, ReportedValues) {
    PngFile f;
    f.Signature().IHDR(6, 5, 8, 2).Chunk("gAMA", BE32(45455)).Chunk("sBIT", {5, 6, 7});
    // pHYs holds two four-byte numbers and a unit: 11 * 256 + 19 is 2835 and 11 * 256 + 20 is
    // 2836. The bKGD samples are two bytes each, of which the low one carries the colour here.
    f.Chunk("pHYs", {0, 0, 11, 19, 0, 0, 11, 20, 1}).Chunk("bKGD", {0, 0x11, 0, 0x22, 0, 0x33});
    f.Chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'H', 'e', 'l', 'l', 'o'})
        .Chunk("tEXt", {'N', 'o', 'Z', 'e', 'r', 'o'});
    f.Chunk("tpNg",
            {'Z', 'O', 'Z', '3', 1});  // rows said to be under a password: decoded as stored
    f.IDAT(RgbData()).IEND();
    TGLDPNG png;
    Decode(png, f.Bytes());
    ExpectPicture(kRgb, png);
    // gAMA stores the value times 100,000, so 45455 is reported as 0.45455.
    EXPECT_DOUBLE_EQ(png.Gamma(), 0.45455);
    // The first sBIT byte lands in the lowest position: 5 + 6 * 256 + 7 * 65536 is 0x070605.
    EXPECT_EQ(png.SBit(), 0x070605u);
    EXPECT_EQ(png.XPixels(), 2835);
    EXPECT_EQ(png.YPixels(), 2836);
    EXPECT_EQ(png.UnitSpec(), 1);
    EXPECT_EQ(png.BGColor(), RGBColor(0x11, 0x22, 0x33));
    // Each tEXt chunk adds its keyword, its text and an empty line, in file order. A chunk without
    // a zero byte has no separate text and is added as a single line.
    EXPECT_EQ(png.Comment(), "Title\r\nHello\r\n\r\nNoZero\r\n\r\n");
    EXPECT_EQ(png.TransColor(), clNone);
}

TEST(Chunks, PreconditionsSkipChunksOutOfPlace) {
    PngPicture p = MakePicture(5, 4, 8, 3);
    std::vector<uint8_t> big;  // 300 triples: 256 kept, the rest skipped
    for (int i = 0; i < 300; ++i)
        big.insert(big.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), 7});
    // One pixel uses index 255, the last entry that is kept, so the picture check covers the end
    // of the palette.
    p.samples[0] = 255;
    PngFile f;
    // Three chunks here come too early: tRNS and bKGD before IHDR, and a second tRNS before the
    // palette it refers to. None may leave a trace.
    f.Signature().Chunk("tRNS", {0}).Chunk("bKGD", {3}).IHDR(5, 4, 8, 3).Chunk("tRNS", {0, 0});
    // After the first PLTE, a second one is out of place, and so are gAMA and sBIT. That is why
    // the gamma and the significant bits are expected to stay zero below.
    f.PLTE(big)
        .PLTE(std::vector<uint8_t>(30, 1))
        .Chunk("gAMA", BE32(100000))
        .Chunk("sBIT", {1, 2, 3});
    f.Chunk("pHYs", {0, 0, 0, 1, 0, 0, 0, 2, 0}).IDAT(Compress(FilteredData(p, false)));
    // After the image data, tRNS and pHYs are skipped, so XPixels keeps the 1 of the earlier chunk
    // and not this 9. bKGD is still taken.
    f.Chunk("tRNS", {0}).Chunk("pHYs", {0, 0, 0, 9, 0, 0, 0, 9, 1}).Chunk("bKGD", {255}).IEND();
    TGLDPNG png;
    Decode(png, f.Bytes());
    ExpectPicture(p, png);
    ASSERT_EQ(png.Image().Palette().size(), 256u);
    // RGBQuad lists blue first. Triple 255 was written as red 255, green 255 / 2 = 127 and blue 7,
    // which reads backwards here.
    EXPECT_EQ(png.Image().Palette()[255], (RGBQuad{7, 127, 255, 0}));
    EXPECT_FALSE(png.Image().Transparent());
    EXPECT_EQ(png.GetAlphaBitmap(), nullptr);
    EXPECT_EQ(png.Gamma(), 0.0);
    EXPECT_EQ(png.SBit(), 0u);
    EXPECT_EQ(png.XPixels(), 1);
    EXPECT_EQ(png.BGColor(), PaletteIndexColor(255));  // after the image: reported as read
}

TEST(Chunks, RowHookRunsOnlyUnderAPassword) {
    const PngPicture p = MakePicture(6, 5, 8, 2, 4);
    std::vector<uint8_t> raw = FilteredData(p, false);  // filter 0: a row is 1 + 18 bytes
    // Every nineteenth byte is a filter byte and stays 0, so the rows remain valid for a reader
    // that does not undo the change. The pixel bytes are XORed with 0x55, and doing that twice
    // restores them.
    for (size_t i = 0; i < raw.size(); ++i)
        if (i % 19 != 0) raw[i] ^= 0x55;
    PngFile f;
    f.Signature()
        .IHDR(6, 5, 8, 2)
        .Chunk("tpNg", {'Z', 'O', 'Z', '3', 1})
        .IDAT(Compress(raw))
        .IEND();
    for (const bool withPassword : {false, true}) {
        TGLDPNG png;
        std::vector<int> lines;
        std::string asked;
        if (withPassword) png.SetPassword("secret");
        // This records the password handed to the callback. Without a password it must stay empty,
        // whether or not the callback runs.
        png.OnPassword = [&](TGLDPNGReadStream&, std::string& password) { asked = password; };
        png.OnDecode = [&](TGLDPNGReadStream&, uint8_t* row, int32_t length, int32_t line,
                           const std::string&) {
            lines.push_back(line);
            for (int32_t i = 0; i < length; ++i) row[i] ^= 0x55;
        };
        Decode(png, f.Bytes());
        EXPECT_EQ(asked, withPassword ? "secret" : "");
        if (withPassword) {
            ExpectPicture(p, png);
            // The hook runs once per row, from the top down, and gets the row number counted from
            // zero.
            EXPECT_EQ(lines, (std::vector<int>{0, 1, 2, 3, 4}));
        } else {
            EXPECT_TRUE(lines.empty());  // rows decoded as stored
            // Without a password the load still succeeds, but the colours are the changed bytes
            // exactly as they stand in the file.
            EXPECT_EQ(png.Image().PixelColor(0, 0),
                      RGBColor(static_cast<uint8_t>(p.Sample(0, 0, 0) ^ 0x55),
                               static_cast<uint8_t>(p.Sample(0, 0, 1) ^ 0x55),
                               static_cast<uint8_t>(p.Sample(0, 0, 2) ^ 0x55)));
        }
    }
}

TEST(Chunks, GrayTransparencyIsScaledToTheBitmapLevels) {
    struct Case {
        int depth;
        uint16_t value;
        TColor color;
    };
    // Grey values are stretched to 0 to 255: at 2 bits 2 * 85 is 0xAA, at 4 bits 3 * 17 is 0x33.
    // At 8 bits the value stays as it is, and at 16 bits only the high byte counts, so 0x12FF
    // becomes 0x12.
    const Case cases[] = {{1, 1, clWhite},
                          {2, 2, 0xAAAAAA},
                          {4, 3, 0x333333},
                          {8, 0x42, 0x424242},
                          {16, 0x12FF, 0x121212}};
    for (const Case& c : cases) {
        const PngPicture p = MakePicture(5, 3, c.depth, 0);
        PngFile f;
        f.Signature().IHDR(5, 3, c.depth, 0);
        // tRNS holds a grey value in two bytes at every depth, even when a pixel is a single bit.
        f.Chunk("tRNS", {static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)});
        f.IDAT(Compress(FilteredData(p, false))).IEND();
        TGLDPNG png;
        Decode(png, f.Bytes());
        EXPECT_TRUE(png.Image().Transparent()) << c.depth;
        EXPECT_EQ(png.Image().TransparentColor(), c.color) << c.depth;
    }
}

TEST(Chunks, AlphaImagesSkipTransparency) {
    const PngPicture p = MakePicture(3, 3, 8, 6);
    PngOptions o;
    // PNG does not allow tRNS beside a full alpha channel (colour type 6). The chunk has to be
    // ignored without failing the load.
    o.trns = {0, 1, 0, 2, 0, 3};
    TGLDPNG png;
    Decode(png, EncodePng(p, o));
    EXPECT_FALSE(png.Image().Transparent());
    EXPECT_EQ(png.TransColor(), clNone);
}

// Palette transparency: one entry 0 (all others 255) gives a transparent index; anything else an
// alpha bitmap with 255 - alpha of each pixel's entry.
TEST(PaletteAlpha, IsJudged) {
    struct Case {
        std::vector<uint8_t> trns;
        int transparentIndex;  // -1: none, alpha bitmap expected
    };
    // The last three cases each miss the rule in their own way: a partly transparent entry, two
    // fully transparent entries, and none at all. Even the fully opaque list yields an alpha
    // bitmap, filled with zeros.
    const Case cases[] = {
        {{255, 255, 255, 0}, 3},  // entries past tRNS count as opaque
        {{255, 255, 255, 0, 255, 255, 255, 255, 255},
         3},  // longer than the palette: excess skipped
        {{255, 255, 255, 0, 255, 128}, -1},
        {{0, 255, 255, 0}, -1},
        {{255, 255, 255, 255, 255, 255, 255, 255}, -1},
    };
    PngPicture p = MakePicture(9, 4, 4, 3);
    // Four-bit samples can reach 15, but the palette has only eight entries, so the indexes are
    // brought into 0 to 7.
    for (auto& s : p.samples) s = static_cast<uint16_t>(s % 8);
    std::vector<uint8_t> palette;
    // The red value of each entry equals its index, so the colour from TransColor tells which
    // entry was chosen.
    for (int i = 0; i < 8; ++i) palette.insert(palette.end(), {static_cast<uint8_t>(i), 100, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tRNS of " << c.trns.size());
        PngOptions o;
        o.palette = palette;
        o.trns = c.trns;
        TGLDPNG png;
        Decode(png, EncodePng(p, o));
        const Bitmap& b = png.Image();
        if (c.transparentIndex >= 0) {
            EXPECT_TRUE(b.Transparent());
            // The bitmap names the transparent entry by palette index, while TransColor gives the
            // RGB colour of the same entry.
            EXPECT_EQ(b.TransparentColor(), PaletteIndexColor(c.transparentIndex));
            EXPECT_EQ(png.TransColor(),
                      RGBColor(static_cast<uint8_t>(c.transparentIndex), 100, 200));
            EXPECT_EQ(png.GetAlphaBitmap(), nullptr);
            EXPECT_FALSE(png.HasAlpha());
        } else {
            EXPECT_FALSE(b.Transparent());
            EXPECT_EQ(png.TransColor(), clNone);
            ASSERT_NE(png.GetAlphaBitmap(), nullptr);
            EXPECT_TRUE(png.HasAlpha());
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const size_t entry = p.Sample(x, y, 0);
                    const int alpha = entry < c.trns.size() ? c.trns[entry] : 255;
                    // The alpha bitmap is inverted: 0 means opaque and 255 fully transparent. An
                    // entry with alpha 128 is stored as 127.
                    ASSERT_EQ(png.GetAlphaBitmap()->ScanLine(y)[x], 255 - alpha);
                }
        }
    }
}

TEST(ImageData, BrokenStreamsAreReadErrorsAndNeverHang) {
    const std::vector<uint8_t> data = RgbData();
    const std::vector<uint8_t> half(data.begin(),
                                    data.begin() + static_cast<long>(data.size() / 2));
    const std::vector<uint8_t> rest(data.begin() + static_cast<long>(data.size() / 2), data.end());
    // A zlib stream holding only the first 3 rows, followed by more IDAT bytes.
    std::vector<uint8_t> raw = FilteredData(kRgb, false);
    // 95 * 3 / 5 is 57 bytes, exactly three rows of 19. The stream ends properly at a row
    // boundary, so zlib reports no error and the reader itself must notice that two rows are
    // missing.
    raw.resize(raw.size() * 3 / 5);
    std::vector<uint8_t> shortStream = Compress(raw);
    shortStream.insert(shortStream.end(), 64, 0);
    std::vector<uint8_t> corrupt = data;
    // The first two bytes are the zlib header, so this damages the start of the compressed data
    // and leaves the header valid.
    corrupt[2] ^= 0xFF;
    std::vector<uint8_t> withDictionary = {0x78, 0xBB, 0, 0, 0,
                                           1,    1,    2, 3};  // asks for a preset dictionary

    struct Case {
        const char* name;
        PngFile file;
    };
    std::vector<Case> cases;
    // PNG requires IDAT chunks to follow each other directly. The two halves would join into a
    // good stream, so only the chunk between them can cause the error.
    cases.push_back({"tEXt inside", PngFile()
                                        .Signature()
                                        .IHDR(6, 5, 8, 2)
                                        .IDAT(half)
                                        .Chunk("tEXt", {'a', 0, 'b'})
                                        .IDAT(rest)
                                        .IEND()});
    cases.push_back(
        {"stream ends early", PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(shortStream).IEND()});
    cases.push_back({"corrupt data", PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(corrupt).IEND()});
    cases.push_back(
        {"file ends inside", PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(data).Raw({})});
    cases.push_back(
        {"dictionary", PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(withDictionary).IEND()});
    // The last case is the dictionary one, and this relies on it being pushed last. The 1000 bytes
    // after its IEND mean that the load cannot end merely by running out of file.
    cases.back().file.Raw(std::vector<uint8_t>(1000, 0));
    for (Case& c : cases) {
        std::vector<uint8_t> bytes = c.file.Bytes();
        // The ten bytes removed are the chunk's checksum (4), the Adler-32 of the zlib stream (4)
        // and the last two bytes of compressed data. The case is picked by its name, so renaming
        // it would drop the cut.
        if (std::string(c.name) == "file ends inside") bytes.resize(bytes.size() - 10);
        EXPECT_EQ(DecodeError(bytes), "Read Image (PNG): Read Error") << c.name;
    }
}

// PNG allows chunk lengths up to 2^31 - 1. A larger one (negative as a signed number) used to
// make every handler's count of the bytes it read overflow; it is now a read error wherever it
// stands, also in the IDAT chunk that continues the image data.
TEST(ImageData, ChunkLengthsAbove2To31AreReadErrors) {
    const std::vector<uint8_t> data = RgbData();
    const std::vector<uint8_t> half(data.begin(),
                                    data.begin() + static_cast<long>(data.size() / 2));
    // 0x80000000 is the first length above the limit, and 0xFFFFFFFF is -1 as a signed number. The
    // middle value is a negative number whose low bits look like a small length.
    for (const uint32_t length : {0x80000000u, 0x8000000Bu, 0xFFFFFFFFu}) {
        for (const char* type : {"IHDR", "PLTE", "tRNS", "bKGD", "gAMA", "pHYs", "sBIT", "tEXt",
                                 "tpNg", "abCd", "IDAT", "IEND"}) {
            SCOPED_TRACE(std::string(type) + " of length " + std::to_string(length));
            // The chunk is put together by hand and added with Raw, so that its length field can
            // disagree with the bytes that follow.
            std::vector<uint8_t> chunk = BE32(length);
            chunk.insert(chunk.end(), type, type + 4);
            const std::vector<uint8_t> payload = {'Z', 'O', 'Z', '3', 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                  10,  11,  12,  13,  0, 0, 0, 0, 0, 0, 0, 0};
            chunk.insert(chunk.end(), payload.begin(), payload.end());
            PngFile f;
            f.Signature();
            // IHDR is tested as the first chunk, so no good header precedes it. PLTE gets a
            // palette picture (type 3) and the other types an RGB one.
            if (std::string(type) != "IHDR") f.IHDR(6, 5, 8, std::string(type) == "PLTE" ? 3 : 2);
            EXPECT_EQ(DecodeError(f.Raw(chunk).Bytes()), "Read Image (PNG): Read Error");
        }
        // This chunk carries the true second half of the image data. Only its length is wrong, so
        // the error must come from the length check made while the image is being read.
        std::vector<uint8_t> next = BE32(length);
        for (const char c : std::string("IDAT")) next.push_back(static_cast<uint8_t>(c));
        next.insert(next.end(), data.begin() + static_cast<long>(half.size()), data.end());
        const PngFile split = PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(half).Raw(next);
        EXPECT_EQ(DecodeError(split.Bytes()), "Read Image (PNG): Read Error") << "continued IDAT";
    }
}

TEST(ImageData, SplitEmptyAndExtraIDATChunksAndAWrongChecksum) {
    const std::vector<uint8_t> data = RgbData();
    std::vector<uint8_t> badAdler = data;
    // The last byte belongs to the Adler-32, which follows all the pixel data. The rows are
    // complete by then, so a wrong sum must not cost the picture.
    badAdler.back() ^= 0x5A;
    struct Case {
        const char* name;
        PngFile file;
    };
    std::vector<Case> cases;
    // With one byte per chunk, even the two-byte zlib header is spread over two chunks.
    cases.push_back(
        {"one-byte pieces", PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(data, 1).IEND()});
    cases.push_back({"empty first IDAT",
                     PngFile().Signature().IHDR(6, 5, 8, 2).Chunk("IDAT", {}).IDAT(data).IEND()});
    // The extra bytes are no valid continuation of the stream. They must be skipped once the last
    // row is done, not handed to zlib.
    cases.push_back({"IDAT after the image",
                     PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(data).IDAT({1, 2, 3}).IEND()});
    cases.push_back(
        {"wrong Adler-32", PngFile().Signature().IHDR(6, 5, 8, 2).IDAT(badAdler).IEND()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGLDPNG png;
        Decode(png, c.file.Bytes());
        ExpectPicture(kRgb, png);
    }
}

TEST(Progress, StartsAtZeroNeverDecreasesAndEndsWithOneHundred) {
    struct Case {
        PngPicture picture;
        bool interlace;
        bool finalReport;
    };
    // The second picture has only three rows. In Adam7 interlacing the third pass starts at row 4,
    // so here it is empty and the percentages must still not fall.
    const Case cases[] = {
        {MakePicture(40, 30, 8, 2), false, true},
        {MakePicture(40, 3, 8, 0), true, true},
        {MakePicture(20, 20, 8, 6), false, false},  // alpha images get no final report
    };
    for (const Case& c : cases) {
        std::vector<std::pair<ProgressStage, int>> reports;
        TGLDPNG png;
        png.OnProgress = [&](ProgressStage stage, int percent) {
            reports.emplace_back(stage, percent);
        };
        PngOptions o;
        o.interlace = c.interlace;
        Decode(png, EncodePng(c.picture, o));
        // At least one report has to come between the first and the last.
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports.front(), std::make_pair(ProgressStage::Starting, 0));
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_GE(reports[i].second, reports[i - 1].second);
        const auto hundreds =
            std::count_if(reports.begin(), reports.end(), [](auto& r) { return r.second == 100; });
        // The final report must be the only one with 100, so the rows themselves have to stay
        // below it. An alpha image never reaches 100 at all.
        EXPECT_EQ(hundreds, c.finalReport ? 1 : 0);
        if (c.finalReport) {
            EXPECT_EQ(reports.back(), std::make_pair(ProgressStage::Ending, 100));
        }
        EXPECT_FALSE(png.Image().OnProgress);  // our handler served the load only
    }
}

}  // namespace
}  // namespace zorvik::test
