// SPDX-License-Identifier: MIT
// Decoding large PNG pictures with our reader, and the same bytes with libpng and libspng to the
// same depth (yardsticks only: rows of stored samples, palette images as indices).
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "png/Gldpng.h"

namespace {

// Times three PNG decoders on one synthetic 2048 x 1536 picture per Kind. Samples makes the
// pixels, Encode turns them into a PNG in memory with libpng, and File keeps the result, so the
// three BM_ functions decode identical bytes. Each of them fetches its file before the timed loop
// and builds a fresh decoder in every iteration, which puts setup and allocation into the measured
// time. The registrations at the end pair each decoder with each Kind.
enum class Kind { RGB, RGBA, Palette, Interlaced };

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

// Photo-like content: smooth gradients with a little noise, so inflate and filters both work.
std::vector<uint8_t> Samples(int channels) {
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * channels);
    // The fixed nonzero start value makes the noise the same in every run, so timings stay
    // comparable. Zero would stay zero under the xorshift steps below and give no noise at all.
    uint32_t state = 2463534242u;
    size_t i = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // The slopes differ per channel, and the mask folds the sum back into a byte. For
                // x = 9, y = 7, c = 0 it is 1 + 3 + 0 = 4.
                const int smooth = (x * (c + 1) / 9 + y * (3 - c % 3) / 7 + ((x ^ y) >> 5)) & 0xFF;
                // The noise runs from -4 to 4 and the cast wraps modulo 256: 254 with noise 4 is
                // 258, stored as 2.
                out[i++] = static_cast<uint8_t>(smooth + static_cast<int>(state % 9) - 4);
            }
        }
    }
    return out;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encoded once with libpng's default, adaptive filter choice.
std::vector<uint8_t> Encode(Kind kind) {
    const int colorType = kind == Kind::RGBA      ? PNG_COLOR_TYPE_RGB_ALPHA
                          : kind == Kind::Palette ? PNG_COLOR_TYPE_PALETTE
                                                  : PNG_COLOR_TYPE_RGB;
    // A palette picture has one sample per pixel, its index. The row pointers below step by this
    // count, so it must agree with colorType.
    const int channels = kind == Kind::RGBA ? 4 : kind == Kind::Palette ? 1 : 3;
    const std::vector<uint8_t> samples = Samples(channels);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here, so this has to
    // stand before the calls that can fail.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng write failed");
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, colorType,
                 kind == Kind::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    if (kind == Kind::Palette) {
        // All 256 entries are filled because the samples can take any byte value as an index. The
        // third component wraps: entry 100 gets 300 - 256 = 44.
        for (int i = 0; i < 256; ++i)
            palette[i] = png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                                   static_cast<png_byte>(i * 3)};
        png_set_PLTE(png, info, palette.data(), 256);
    }
    // libpng keeps only the pointers, so rows and samples must both outlive png_write_png. The
    // const_cast serves its non-const row type; writing with the identity transform leaves the
    // samples unchanged.
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y)
        rows[y] =
            const_cast<png_bytep>(samples.data()) + static_cast<size_t>(y) * kWidth * channels;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encodes a kind at its first request and returns the stored bytes afterwards, also when the
// library calls a benchmark again with another iteration count. References stay valid as other
// kinds are added, since std::map does not move its elements. No lock guards the map.
const std::vector<uint8_t>& File(Kind kind) {
    static std::map<Kind, std::vector<uint8_t>> files;
    auto it = files.find(kind);
    if (it == files.end()) it = files.emplace(kind, Encode(kind)).first;
    return it->second;
}

struct ReadState {
    const std::vector<uint8_t>* data;
    size_t at;
};

void ReadFromVector(png_structp png, png_bytep dest, png_size_t length) {
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    // png_error does not return but jumps to the setjmp in BM_Libpng, so the copy runs only when
    // all the requested bytes are there.
    if (s->at + length > s->data->size()) png_error(png, "read past the end");
    std::memcpy(dest, s->data->data() + s->at, length);
    s->at += length;
}

void BM_Zorvik(benchmark::State& state, Kind kind) {
    const std::vector<uint8_t>& file = File(kind);
    for (auto _ : state) {
        zorvik::TGLDPNG png;
        png.LoadFromMemory(file.data(), file.size());
        benchmark::DoNotOptimize(png.Image().Bits());
    }
    // Counts pixels, not sample bytes: 3,145,728 per iteration for every kind, so the rates of RGB
    // and palette pictures compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_Libpng(benchmark::State& state, Kind kind) {
    const std::vector<uint8_t>& file = File(kind);
    for (auto _ : state) {
        // A new state each time starts reading at the first byte again.
        ReadState src{&file, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &src, ReadFromVector);
        png_read_info(png, info);
        // Must come before png_read_update_info, so that png_read_image merges the Adam7 passes
        // into full rows.
        if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
            png_set_interlace_handling(png);
        png_read_update_info(png, info);
        // Without expanding transforms this is the stored row size: 6144 bytes for RGB, 8192 for
        // RGBA, 2048 for palette indices.
        const size_t rowBytes = png_get_rowbytes(png, info);
        std::vector<uint8_t> image(rowBytes * kHeight);
        std::vector<png_bytep> rows(kHeight);
        for (int y = 0; y < kHeight; ++y) rows[y] = image.data() + rowBytes * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_Libspng(benchmark::State& state, Kind kind) {
    const std::vector<uint8_t>& file = File(kind);
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        size_t size = 0;
        // SPNG_FMT_PNG keeps the file's own format, so size is 9,437,184 bytes for RGB and a third
        // of that for palette indices.
        if (spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) != 0) {
            state.SkipWithError("libspng failed");
            spng_ctx_free(ctx);
            break;
        }
        std::vector<uint8_t> image(size);
        if (spng_decode_image(ctx, image.data(), size, SPNG_FMT_PNG, 0) != 0)
            state.SkipWithError("libspng failed");
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

// Grouped by kind, so the three decoders' results for the same file stand next to each other.
BENCHMARK_CAPTURE(BM_Zorvik, RGB, Kind::RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, RGB, Kind::RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libspng, RGB, Kind::RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zorvik, RGBA, Kind::RGBA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, RGBA, Kind::RGBA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libspng, RGBA, Kind::RGBA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zorvik, Palette, Kind::Palette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, Palette, Kind::Palette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libspng, Palette, Kind::Palette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zorvik, Interlaced, Kind::Interlaced)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, Interlaced, Kind::Interlaced)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libspng, Interlaced, Kind::Interlaced)->Unit(benchmark::kMillisecond);

}  // namespace
