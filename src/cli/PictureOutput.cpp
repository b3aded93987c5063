// SPDX-License-Identifier: MIT
#include "cli/PictureOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cli/CliCommon.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/SafeFileWriter.h"
#include "sheets/JpegWriter.h"
#include "sheets/PngEncoder.h"

namespace zorvik::cli {

namespace {

// Takes a picture from pixels to its destination in three steps. ResolvePictureOutput settles the
// format and the way of writing from the name and --format, and throws UsageError before any
// encoding when they do not fit. EncodePicture builds the whole file in memory, so an encoding
// failure leaves the destination untouched. WritePictureOutput then follows the direct flag chosen
// in the first step: in place for standard output, devices and pipes, through WriteFileSafely for
// the rest.
bool FormatFromText(const std::string& text, TOutputFormat& format) {
    const std::string t = AsciiUpper(text);
    if (t == "PPM") {
        format = TOutputFormat::Ppm;
    } else if (t == "PNG") {
        format = TOutputFormat::Png;
    } else if (t == "JPG" || t == "JPEG") {
        format = TOutputFormat::Jpeg;
    } else {
        return false;
    }
    return true;
}

// Names that stand for an open file of this process or a device (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, /dev/null): written in place even when they lead to a regular file, and never
// created. /dev/shm holds ordinary files.
bool IsDeviceName(const std::string& name) {
    // Judged by the text alone, so it also holds for a name that does not exist: /dev/fd/9 is a
    // device name, /dev/shm/a.png is not.
    return (name.starts_with("/dev/") && !name.starts_with("/dev/shm/")) ||
           name.starts_with("/proc/");
}

// Device and inode together identify a file, so this also finds a regular file that standard
// output was redirected to. With standard output closed fstat fails and the answer is false.
bool SameFileAsStdout(const struct stat& st) {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes, std::string& reason) {
    size_t done = 0;
    // write may take only part of the bytes, as a pipe often does: if 65536 of 100000 are taken,
    // the next call starts at byte 65536 with 34464 left.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// format is filled while the command line is parsed, so the string must live until then. The value
// is not checked here; ResolvePictureOutput does that.
void AddFormatOption(CLI::App& command, std::string& format) {
    command
        .add_option("--format", format,
                    "Format of the output: ppm, png or jpg (default: the file's extension; PPM "
                    "for -, devices and pipes)")
        ->type_name("ppm|png|jpg");
}

TPictureOutput ResolvePictureOutput(const std::string& name, const std::string& format) {
    TPictureOutput output;
    output.name = name;
    TOutputFormat flagFormat = TOutputFormat::Ppm;
    // A bad --format is refused before the file system is asked. With an empty format flagFormat
    // means nothing, so its later uses test format first.
    if (!format.empty() && !FormatFromText(format, flagFormat)) {
        throw UsageError("--format must be ppm, png or jpg, not \"" + format + "\"");
    }
    struct stat st {};
    // "-" is never looked up, so a file of that name has to be given as "./-".
    const bool exists = name != "-" && ::stat(name.c_str(), &st) == 0;
    // A folder also counts as direct here; the next line refuses it.
    output.direct = name == "-" || IsDeviceName(name) || (exists && !S_ISREG(st.st_mode));
    if (exists && S_ISDIR(st.st_mode)) throw UsageError("\"" + name + "\" is a folder");
    output.sameAsStdout = name == "-" || (exists && SameFileAsStdout(st));
    TOutputFormat extFormat = TOutputFormat::Ppm;
    const std::string ext = ExtractFileExt(ExtractFileName(name));
    // The size test rules out a missing extension and a lone dot; ".jpg" is passed on as "jpg".
    const bool knownExt = ext.size() > 1 && FormatFromText(ext.substr(1), extFormat);
    if (output.direct) {
        // In place, --format wins over the extension: a named pipe out.png with --format jpg gets
        // JPEG.
        output.format = !format.empty() ? flagFormat : knownExt ? extFormat : TOutputFormat::Ppm;
        return output;
    }
    if (!knownExt) {
        throw UsageError("\"" + name +
                         "\" must end with .ppm, .png or .jpg (or name - for standard output)");
    }
    // Formats are compared, not spellings, so --format jpg agrees with "a.JPEG".
    if (!format.empty() && flagFormat != extFormat) {
        throw UsageError("--format " + format + " does not match the extension of \"" + name +
                         "\"");
    }
    output.format = extFormat;
    return output;
}

std::vector<uint8_t> EncodePicture(const Bitmap& picture, TOutputFormat format, int quality,
                                   bool grayScale, bool srgbTag) {
    if (format == TOutputFormat::Jpeg) {
        std::vector<uint8_t> bytes;
        if (!EncodeSheetJpeg(picture, quality, grayScale, bytes, srgbTag))
            throw std::runtime_error("the picture could not be encoded as JPEG");
        return bytes;
    }
    const int w = picture.Width();
    const int h = picture.Height();
    std::vector<uint8_t> rgb;
    // Widened before multiplying: 40000 x 40000 x 3 is 4.8 billion, too much for an int.
    rgb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    // Rows from y = 0, three bytes a pixel with no padding: the layout PPM needs, handed to
    // EncodePng as well.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const TColor c = picture.PixelColor(x, y);
            rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    if (format == TOutputFormat::Png) return EncodePng(w, h, rgb, srgbTag);
    // Binary PPM (P6) with maxval 255.
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    // A 2 x 1 picture gives the 11 header bytes "P6\n2 1\n255\n" and 6 bytes of pixels.
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

bool WritePictureOutput(const TPictureOutput& output, const std::vector<uint8_t>& bytes,
                        std::string& reason) {
    if (output.name == "-") {
        // WriteAll goes past the stdio buffer, so text printed earlier must leave it first or it
        // would land after the picture.
        std::fflush(stdout);
        return WriteAll(STDOUT_FILENO, bytes, reason);
    }
    if (output.direct) {
        // No O_CREAT: a device name that does not exist is an error, never a new file.
        const int fd = ::open(output.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        bool ok = WriteAll(fd, bytes, reason);
        // close may be the first to report a failed write. It runs in either case, and an earlier
        // reason is kept.
        if (::close(fd) != 0 && ok) {
            reason = std::strerror(errno);
            ok = false;
        }
        return ok;
    }
    int error = 0;
    if (WriteFileSafely(output.name, bytes, TFileWriteMode::Replace, &error) ==
        TFileWriteResult::Written)
        return true;
    // The writer can fail without setting an errno value; the general text then stands in for it.
    reason = error != 0 ? std::strerror(error) : "cannot write the file";
    return false;
}

}  // namespace zorvik::cli
