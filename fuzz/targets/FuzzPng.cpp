// SPDX-License-Identifier: MIT
// Loads arbitrary bytes as a PNG, once read in place from memory and once through the buffered
// stream path; both must end alike (same error text, or the same picture).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzTargets.h"
#include "png/Gldpng.h"

namespace {

// A memory block that does not offer its bytes in place, so the reader buffers it like a file.
class BufferedOnly : public zorvik::TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    const uint8_t* Memory() const override { return nullptr; }
};

struct Outcome {
    std::string error;
    zorvik::Bitmap image;
};

Outcome Load(zorvik::TStream& stream) {
    Outcome out;
    zorvik::TGLDPNG png;
    // Keeps each run small; the size checks themselves are the same for any limit.
    png.SetMaxPixels(int64_t{1} << 16);
    png.SetImage(&out.image);
    try {
        png.LoadFromStream(stream);
    } catch (const zorvik::EGLDPNG& e) {
        out.error = e.what();
    }
    if (const zorvik::Bitmap* alpha = png.GetAlphaBitmap()) {
        if (alpha->Width() != out.image.Width() || alpha->Height() != out.image.Height())
            std::abort();
    }
    return out;
}

}  // namespace

namespace zorvik::fuzz {

int FuzzPng(const uint8_t* data, size_t size) {
    zorvik::TMemoryStream memory(data, size);
    const Outcome a = Load(memory);
    BufferedOnly buffered(data, size);
    const Outcome b = Load(buffered);
    if (a.error != b.error || a.image.Width() != b.image.Width() ||
        a.image.Height() != b.image.Height() || a.image.BitCount() != b.image.BitCount() ||
        a.image.ByteSize() != b.image.ByteSize() ||
        (a.image.ByteSize() != 0 &&
         std::memcmp(a.image.Bits(), b.image.Bits(), a.image.ByteSize()) != 0))
        std::abort();
    return 0;
}

}  // namespace zorvik::fuzz
