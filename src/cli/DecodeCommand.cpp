// SPDX-License-Identifier: MIT
// zorvik-cli decode: reads one picture as the sheet maker would and writes its pixels as a
// binary PPM file, printing its size, depth and transparency.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/PictureOutput.h"
#include "cli/SheetFlags.h"
#include "platform/Bitmap.h"
#include "platform/PictureTags.h"

namespace zorvik {

namespace {

// CLI11 fills these fields while parsing, through references taken when the options were added, so
// the object must outlive the parse.
struct DecodeArgs {
    std::string home;
    cli::TPluginFlags plugins;
    std::string picture;
    std::string output;
    std::string format;
    cli::TLookFlags look;
};

// Gives "none", "index:N" for a colour that stands for a palette entry, or "#rrggbb". The index is
// tested before ColorToRGB, so the entry's number is printed and not a colour.
std::string TransparencyText(const Bitmap& bmp) {
    if (!bmp.Transparent() || bmp.TransparentColor() == clNone) return "none";
    const TColor c = bmp.TransparentColor();
    if (IsPaletteIndexColor(c)) return "index:" + std::to_string(PaletteIndexOf(c));
    return cli::FormatColor(ColorToRGB(c));
}

int RunDecode(const DecodeArgs& args) {
    cli::TPictureOutput output;
    const std::unique_ptr<TStartup> startup = cli::MakeStartup(args.home, args.plugins);
    // Shown as on a sheet: the settings' options and background, then the flags.
    TSheetOptions options;
    // Needed only because ReadSettings fills it along with the options; decoding has no use for
    // it.
    TSavedWindowState window;
    // A settings file that cannot be read is only a warning, and the picture is still decoded.
    const std::string unread = startup->ReadSettings(options, window);
    if (!unread.empty()) cli::PrintError("", "warning: " + unread);
    try {
        // Output and flags are checked before the reading world opens, so a bad command line ends
        // with status 2 before any plug-in is loaded or the picture read. The flags go on top of
        // the settings already in options.
        output = cli::ResolvePictureOutput(args.output, args.format);
        args.look.Apply(options);
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "zorvik-cli decode: %s\n", e.what());
        return cli::kExitUsage;
    }
    cli::OpenReadingWorld(*startup);
    TSampling shown;
    shown.look = PictureLook(options);
    // The loader reports an unreadable picture in read.failure, and the run then ends with status
    // 1 before any output is written.
    TPictureRead read = startup->Loader()(args.picture, shown);
    if (read.Failed()) {
        cli::PrintError(args.picture, read.failure);
        return cli::kExitFailed;
    }
    const Bitmap& picture = read.picture;
    // Colours left unconverted from a profile of the file's own are not sRGB: no tag then.
    const bool srgb =
        options.colorManage || ReadPictureTagsFromFile(args.picture).iccProfile.empty();
    std::string error;
    try {
        // The picture is encoded in full before WritePictureOutput starts, so an exception from
        // the encoder leaves the output unwritten. A failed write returns false with its reason in
        // error; exceptions from either step are caught below.
        if (!cli::WritePictureOutput(
                output, cli::EncodePicture(picture, output.format, 90, false, srgb), error)) {
            cli::PrintError(args.output, "cannot write the file: " + error);
            return cli::kExitFailed;
        }
    } catch (const std::exception& e) {
        cli::PrintError(args.output, e.what());
        return cli::kExitFailed;
    }
    // The description goes to stderr when stdout carries the picture.
    std::fprintf(output.sameAsStdout ? stderr : stdout, "%dx%d bpp=%d transparent=%s\n",
                 picture.Width(), picture.Height(), picture.BitCount(),
                 TransparencyText(picture).c_str());
    // The description may still sit in the stdout buffer. If its flush fails, RunCli turns this
    // status into 1.
    return cli::kExitOk;
}

}  // namespace

void AddDecodeCommand(CLI::App& app) {
    // Shared with the callback, which keeps the fields alive after this function returns; the
    // options hold plain references into them.
    auto args = std::make_shared<DecodeArgs>();
    CLI::App* command = app.add_subcommand(
        "decode",
        "Read PICTURE as the sheet maker does (built-in readers, or the Susie plug-ins of the "
        "home folder; upright, in sRGB, transparency over the settings' sheet background, unless "
        "turned off) and write it to OUT: .ppm (binary PPM), .png or .jpg by the extension; - "
        "is standard output (PPM, or --format); a device or pipe is written to, never replaced. "
        "Prints WIDTHxHEIGHT, the bits per pixel and the transparent colour (on stderr when the "
        "picture goes to stdout). Exit status: 0 done, 1 the picture could not be read or OUT "
        "not written (nothing is written then), 2 usage error.");
    cli::AddHomeOption(*command, args->home);
    cli::AddNoConfigOption(*command, args->plugins);
    cli::AddPluginOptions(*command, args->plugins);
    command->add_option("PICTURE", args->picture, "Picture file to read")->required();
    command->add_option("OUT", args->output, "FILE.ppm, FILE.png, FILE.jpg, - or a device")
        ->required();
    cli::AddFormatOption(*command, args->format);
    args->look.Register(*command);
    // Runs inside app.parse. A status other than 0 can leave only as an exception, which RunCli
    // turns back into the exit status; RunDecode has already printed the reason.
    command->callback([args] {
        const int status = RunDecode(*args);
        if (status != cli::kExitOk) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
