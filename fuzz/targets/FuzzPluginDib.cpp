// SPDX-License-Identifier: MIT
// A plug-in's answer to GetPicture: the input's first two bytes give the size of the header
// block (header and colour table), the rest is the block of pixel rows. Both blocks are made
// with malloc at exactly their sizes, as a plug-in would hand them over, so that AddressSanitizer
// sees every read past their ends.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzTargets.h"
#include "reading/Spiload.h"

namespace zorvik::fuzz {

namespace {
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

Block Copy(const uint8_t* data, size_t size) {
    Block block(static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size)));
    if (block != nullptr && size != 0) std::memcpy(block.get(), data, size);
    return block;
}
}  // namespace

int FuzzPluginDib(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t infoSize = data[0] | (size_t{data[1]} << 8);
    data += 2;
    size -= 2;
    if (infoSize > size) infoSize = size;
    const Block info = Copy(data, infoSize);
    const Block bits = Copy(data + infoSize, size - infoSize);
    if (info == nullptr || bits == nullptr) return 0;
    // Once as a plug-in without GetPictureInfo (the header's size counts), once with a size
    // reported beforehand.
    const std::unique_ptr<Bitmap> picture = PluginDibToBitmap(info.get(), bits.get(), 0, 0);
    if (picture != nullptr &&
        PluginDibToBitmap(info.get(), bits.get(), picture->Width(), picture->Height()) == nullptr)
        std::abort();
    return 0;
}

}  // namespace zorvik::fuzz
