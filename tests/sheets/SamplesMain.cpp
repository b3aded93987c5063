// SPDX-License-Identifier: MIT
// zorvik-samples FOLDER: writes small, varied sample pictures for the demo (JPEG, PNG, BMP;
// landscape and portrait; a PNG with a transparent colour; names with spaces and non-ASCII
// letters, a name too long for its cell and one with emoji; a picture of fine lines that shows
// smooth and nearest drawing apart).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "SampleFiles.h"

int main(int argc, char** argv) {
    using namespace zorvik;
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvik-samples FOLDER\n");
        return 2;
    }
    try {
        const std::string folder = argv[1];
        std::filesystem::create_directories(folder);
        auto file = [&](const char* name) { return folder + "/" + name; };
        samples::WriteJpeg(file("beach.jpg"), samples::MakePicture(640, 480, 1));
        samples::WriteJpeg(file("tower.jpg"), samples::MakePicture(300, 500, 2));
        samples::WriteJpeg(file("summer trip.jpg"), samples::MakePicture(800, 450, 3));
        samples::WriteJpeg(file("g\xC3\xA4rten \xE5\xBA\xAD.jpeg"),
                           samples::MakePicture(400, 400, 4));
        samples::WritePng(file("leaf.png"), samples::MakePicture(500, 350, 5));
        samples::WritePng(file("portrait.png"), samples::MakePicture(240, 400, 6));
        // The disc's colour is transparent: the sheet's background shows through it.
        samples::WritePng(file("transparent disc.png"), samples::MakePicture(320, 240, 7),
                          samples::DiscColor(7));
        samples::WriteBmp(file("old scan.bmp"), samples::MakePicture(360, 270, 8));
        samples::WriteBmp(file("narrow.bmp"), samples::MakePicture(150, 420, 9));
        samples::WritePng(file("fine lines.png"), samples::MakeFineLines(1200, 900));
        samples::WriteJpeg(file("IMG_20240101_123456_0042 harbour at dusk, the long way round.jpg"),
                           samples::MakePicture(600, 400, 10));
        samples::WriteJpeg(file("party \xF0\x9F\x8E\x89.jpg"), samples::MakePicture(500, 375, 11));
        std::printf("Sample pictures written to %s\n", folder.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvik-samples: %s\n", e.what());
        return 1;
    }
}
