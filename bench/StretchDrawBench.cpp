// SPDX-License-Identifier: MIT
// Stretch-drawing a large picture into one sheet cell, the inner step of every sheet.
#include <benchmark/benchmark.h>

#include "platform/Canvas.h"

namespace zorvik {
namespace {

Bitmap Picture(int w, int h, int bits) {
    Bitmap b(w, h, bits);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (size_t i = 0; i < b.Stride(); ++i)
            row[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(y));
    }
    if (bits <= 8) b.SetPalette(std::vector<RGBQuad>(size_t{1} << bits, RGBQuad{10, 20, 30, 0}));
    return b;
}

// A 4000 x 3000 picture into a 200 x 150 cell of a 1600 x 1200 sheet.
void BM_StretchDrawIntoCell(benchmark::State& state) {
    const Bitmap picture = Picture(4000, 3000, static_cast<int>(state.range(0)));
    Bitmap sheet(1600, 1200, 24);
    Canvas canvas(sheet);
    for (auto _ : state) {
        canvas.StretchDraw({300, 200, 500, 350}, picture);
        benchmark::DoNotOptimize(sheet.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 200 * 150);
}
BENCHMARK(BM_StretchDrawIntoCell)->Arg(24)->Arg(32)->Arg(8);

// The reverse: a small picture enlarged to fill the whole sheet.
void BM_StretchDrawEnlarge(benchmark::State& state) {
    const Bitmap picture = Picture(160, 120, 24);
    Bitmap sheet(1600, 1200, 24);
    Canvas canvas(sheet);
    for (auto _ : state) {
        canvas.StretchDraw({0, 0, 1600, 1200}, picture);
        benchmark::DoNotOptimize(sheet.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 1600 * 1200);
}
BENCHMARK(BM_StretchDrawEnlarge);

void BM_TextOutLabel(benchmark::State& state) {
    Bitmap sheet(400, 40, 24);
    Canvas canvas(sheet);
    for (auto _ : state) {
        canvas.TextOut(2, 2, "DSC_01234 写真.jpg");
        benchmark::DoNotOptimize(sheet.Bits());
    }
}
BENCHMARK(BM_TextOutLabel);

}  // namespace
}  // namespace zorvik
