// SPDX-License-Identifier: MIT
#pragma once
// The picture files `decode` and `view -o` write: the format follows the name's extension (.ppm,
// .png, .jpg/.jpeg) or --format; "-" is standard output. A regular file is replaced through the
// safe writer; an existing device or pipe (also /dev/stdout and the like) is written to as it is
// and never replaced.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace CLI {
class App;
}  // namespace CLI

namespace zorvik::cli {

enum class TOutputFormat { Ppm, Png, Jpeg };

struct TPictureOutput {
    std::string name;  // as given; "-" for standard output
    TOutputFormat format = TOutputFormat::Ppm;
    bool direct = false;        // written to in place: "-", a device or a pipe
    bool sameAsStdout = false;  // the bytes go where standard output goes
};

// Adds "--format ppm|png|jpg" to a command.
void AddFormatOption(CLI::App& command, std::string& format);

// Decides how name is written. A regular or new file needs a known extension, and --format,
// when given, must agree with it; "-", devices and pipes take --format (default PPM). Throws
// UsageError.
TPictureOutput ResolvePictureOutput(const std::string& name, const std::string& format);

// The picture's pixels (palette resolved, alpha and transparency dropped) in the format.
// quality and grayScale apply to JPEG. PNG and colour JPEG files are tagged sRGB unless srgbTag
// is false (pixels left in a colour space of their own). Throws std::runtime_error when it
// cannot be encoded.
std::vector<uint8_t> EncodePicture(const Bitmap& picture, TOutputFormat format, int quality = 90,
                                   bool grayScale = false, bool srgbTag = true);

// Writes bytes to the output. False with the reason (the system's error text) on failure; a
// replaced file is then left as it was.
bool WritePictureOutput(const TPictureOutput& output, const std::vector<uint8_t>& bytes,
                        std::string& reason);

}  // namespace zorvik::cli
