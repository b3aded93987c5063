// SPDX-License-Identifier: MIT
#pragma once
// The fuzz targets: one function per parser of outside input, each taking arbitrary bytes. The
// libFuzzer programs call one each (FuzzMain.cpp); the regression test runs every file of
// fuzz/crashers/<name>/ and fuzz/corpus/<name>/ through the function of that name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorvik::fuzz {

using FuzzFunction = int (*)(const uint8_t* data, size_t size);

int FuzzPng(const uint8_t* data, size_t size);         // the PNG reader, memory and buffered
int FuzzBmp(const uint8_t* data, size_t size);         // BMP files
int FuzzPluginDib(const uint8_t* data, size_t size);   // a plug-in's answer: header and rows
int FuzzJpeg(const uint8_t* data, size_t size);        // LoadPicture on a .jpg file
int FuzzSettings(const uint8_t* data, size_t size);    // zorvik.cfg
int FuzzList(const uint8_t* data, size_t size);        // list files and clipboard text
int FuzzPage(const uint8_t* data, size_t size);        // a page read back by LinkNextPages
int FuzzExif(const uint8_t* data, size_t size);        // Exif and ICC tags of a file's head
int FuzzIcc(const uint8_t* data, size_t size);         // an ICC profile applied to pictures
int FuzzHeifPlugin(const uint8_t* data, size_t size);  // the HEIF/AVIF plug-in and its answer
int FuzzJxlPlugin(const uint8_t* data, size_t size);   // the JPEG XL plug-in and its answer
int FuzzRawPlugin(const uint8_t* data, size_t size);   // the camera raw plug-in and its answer

struct FuzzTarget {
    std::string_view name;  // also the folder name under fuzz/corpus and fuzz/crashers
    FuzzFunction function;
};

inline constexpr std::array<FuzzTarget, 12> kFuzzTargets{{
    {"png", FuzzPng},
    {"bmp", FuzzBmp},
    {"plugin_dib", FuzzPluginDib},
    {"jpeg", FuzzJpeg},
    {"settings", FuzzSettings},
    {"list", FuzzList},
    {"page", FuzzPage},
    {"exif", FuzzExif},
    {"icc", FuzzIcc},
    {"heif", FuzzHeifPlugin},
    {"jxl", FuzzJxlPlugin},
    {"raw", FuzzRawPlugin},
}};

}  // namespace zorvik::fuzz
