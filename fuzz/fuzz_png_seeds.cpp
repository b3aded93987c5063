// Writes a small seed corpus for fuzz_png into the folder given as the only argument.
#include <cstdio>
#include <string>
#include <vector>

#include "png/PngWriter.h"

using namespace zorvik::test;

// Builds PNG files in memory with the test writer and saves them under running numbers: 15 colour
// type and depth pairs, each plain and interlaced, then one file assembled chunk by chunk. That
// makes 31 files, seed-0.png to seed-30.png. The folder must already exist, as fopen does not
// create it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_png_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    int n = 0;
    auto save = [&](const std::vector<uint8_t>& bytes) {
        const std::string name = folder + "/seed-" + std::to_string(n++) + ".png";
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    };
    struct Kind {
        int colorType, depth;
    };
    // These are all the pairs of colour type and bit depth that the PNG standard allows.
    const Kind kinds[] = {{0, 1},  {0, 2}, {0, 4},  {0, 8}, {0, 16}, {4, 8}, {4, 16}, {2, 8},
                          {2, 16}, {6, 8}, {6, 16}, {3, 1}, {3, 2},  {3, 4}, {3, 8}};
    for (const Kind& k : kinds) {
        for (bool interlace : {false, true}) {
            // At 9 x 7 all seven Adam7 passes hold pixels, and rows below 8 bits end inside a
            // byte: 9 pixels of 1 bit take 2 bytes.
            PngPicture p = MakePicture(9, 7, k.depth, k.colorType, static_cast<unsigned>(n));
            PngOptions o;
            o.interlace = interlace;
            o.filters = {0, 1, 2, 3, 4};
            o.idatPiece = 40;
            if (k.colorType == 3) {
                // A 4-bit picture gets 16 entries, 48 bytes.
                const int entries = 1 << k.depth;
                for (int i = 0; i < entries * 3; ++i)
                    o.palette.push_back(static_cast<uint8_t>(i * 5));
                o.trns = {255, 0, 128};
            }
            save(EncodePng(p, o));
        }
    }
    // Ancillary chunks the reader knows.
    PngPicture p = MakePicture(4, 4, 8, 2);
    PngFile f;
    // The size, depth and colour type repeat those given to MakePicture, since the rows must fit
    // the header.
    f.Signature().IHDR(4, 4, 8, 2).Chunk("gAMA", BE32(45455)).Chunk("sBIT", {8, 8, 8});
    f.Chunk("pHYs", {0, 0, 11, 19, 0, 0, 11, 19, 1}).Chunk("bKGD", {0, 1, 0, 2, 0, 3});
    f.Chunk("tRNS", {0, 1, 0, 2, 0, 3}).Chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'H', 'i'});
    f.Chunk("tpNg", {'Z', 'O', 'Z', '3', 1}).IDAT(Compress(FilteredData(p, false, {4})), 10).IEND();
    save(f.Bytes());
    return 0;
}
