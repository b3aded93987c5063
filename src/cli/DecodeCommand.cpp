// zorvik-cli decode: reads one picture as the sheet maker would and writes its pixels as a
// binary PPM file, printing its size, depth and transparency.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "platform/Bitmap.h"
#include "sheets/FileReplace.h"

namespace zorvik {

namespace {

struct DecodeArgs {
    std::string home;
    std::string picture;
    std::string output;
};

// P6 with maxval 255: palette entries resolved, alpha dropped, transparent pixels written with
// their stored colour.
std::vector<uint8_t> ToPpm(const Bitmap& bmp) {
    const std::string header =
        "P6\n" + std::to_string(bmp.Width()) + " " + std::to_string(bmp.Height()) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.reserve(out.size() +
                static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height()) * 3);
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            const TColor c = bmp.PixelColor(x, y);
            out.push_back(GetRValue(c));
            out.push_back(GetGValue(c));
            out.push_back(GetBValue(c));
        }
    }
    return out;
}

std::string TransparencyText(const Bitmap& bmp) {
    if (!bmp.Transparent() || bmp.TransparentColor() == clNone) return "none";
    const TColor c = bmp.TransparentColor();
    if (IsPaletteIndexColor(c)) return "index:" + std::to_string(PaletteIndexOf(c));
    return cli::FormatColor(ColorToRGB(c));
}

int RunDecode(const DecodeArgs& args) {
    const std::unique_ptr<TStartup> startup = cli::MakeStartup(args.home);
    cli::OpenReadingWorld(*startup);
    Bitmap picture;
    std::string reason;
    const PictureLoader load =
        startup->Loader([&](const std::string&, const std::string& why) { reason = why; });
    if (load(picture, args.picture)) {
        cli::PrintError(args.picture, reason.empty() ? "cannot read the picture" : reason);
        return cli::kExitFailed;
    }
    if (!WriteFileReplacing(args.output, ToPpm(picture))) {
        cli::PrintError(args.output, "cannot write the file");
        return cli::kExitFailed;
    }
    std::printf("%dx%d bpp=%d transparent=%s\n", picture.Width(), picture.Height(),
                picture.BitCount(), TransparencyText(picture).c_str());
    return cli::kExitOk;
}

}  // namespace

void AddDecodeCommand(CLI::App& app) {
    auto args = std::make_shared<DecodeArgs>();
    CLI::App* command = app.add_subcommand(
        "decode",
        "Read PICTURE as the sheet maker does (built-in readers, or the Susie plug-ins of the "
        "home folder) and write it to OUT as a binary PPM. Prints WIDTHxHEIGHT, the bits per "
        "pixel and the transparent colour. Exit status: 0 done, 1 the picture could not be read "
        "or OUT not written (nothing is written then), 2 usage error.");
    cli::AddHomeOption(*command, args->home);
    command->add_option("PICTURE", args->picture, "Picture file to read")->required();
    command->add_option("OUT", args->output, "PPM file to write")->required();
    command->callback([args] {
        const int status = RunDecode(*args);
        if (status != cli::kExitOk) throw CLI::RuntimeError(status);
    });
}

}  // namespace zorvik
