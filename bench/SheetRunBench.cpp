// SPDX-License-Identifier: MIT
// A whole Make run: 48 pictures of 4000 x 3000 (JPEG files made here) onto one 1600 x 1200
// sheet at 8 x 6, read, fitted, drawn and written as JPEG. Reports the process's peak resident
// memory as a counter (it includes making the pictures, about one 4000 x 3000 bitmap).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "SampleFiles.h"
#include "sheets/SheetMaker.h"
#include "support/TempDir.h"

namespace zorvik {
namespace {

StringList MakeBigPictures(const std::string& folder) {
    StringList names;
    // Four different pictures, each copied twelve times: the decoder sees 48 full files.
    for (int seed = 0; seed < 4; ++seed) {
        const std::string first = folder + "/big-" + std::to_string(seed) + "-0.jpg";
        samples::WriteJpeg(first, samples::MakePicture(4000, 3000, seed), 85);
        for (int copy = 0; copy < 12; ++copy) {
            const std::string name =
                folder + "/big-" + std::to_string(seed) + "-" + std::to_string(copy) + ".jpg";
            if (copy > 0) std::filesystem::copy_file(first, name);
            names.push_back(name);
        }
    }
    return names;
}

void BM_MakeRun48Large(benchmark::State& state) {
    test::TempDir dir;
    const StringList pictures = MakeBigPictures(dir.Path());
    const std::string out = dir.File("out");
    std::filesystem::create_directories(out);
    TSheetOptions options;
    options.sizeIndex = 5;  // 1600 x 1200
    options.divX = 8;
    options.divY = 6;
    options.outputFolder = out;
    for (auto _ : state) {
        TSheetMaker maker(options, pictures);
        const TMakeResult result = maker.Make();
        if (!result.completed || result.failedSheets != 0) state.SkipWithError("the run failed");
        state.PauseTiming();
        std::filesystem::remove(out + "/THUMB-00000.jpg");
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["pictures"] = static_cast<double>(pictures.size());
}
BENCHMARK(BM_MakeRun48Large)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zorvik
