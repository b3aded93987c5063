#include "reading/Spiload.h"

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/AsciiCase.h"
#include "platform/BmpReader.h"
#include "platform/Dib.h"
#include "platform/Errors.h"
#include "platform/FileBytes.h"
#include "platform/Paths.h"

namespace zorvik {

namespace {

// The record is packed as the interface publishes it: hInfo directly after colorDepth.
static_assert(sizeof(SpiPictureInfo) == 30 && offsetof(SpiPictureInfo, hInfo) == 22);

constexpr int kInfoBufferSize = 128;
// A plug-in that never answers 0 would keep CollectMasks asking forever.
constexpr int kMaxFormatsPerPlugin = 256;
constexpr intptr_t kRetryOffset = 128;
constexpr size_t kInfoHeaderSize = 40;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using MallocBlock = std::unique_ptr<void, FreeDeleter>;

template <typename Fn>
Fn LookUp(void* module, const char* name) {
    return reinterpret_cast<Fn>(dlsym(module, name));
}

bool IsPluginFileName(const std::string& name) {
    return name.size() >= 4 && AsciiUpper(name.substr(name.size() - 4)) == ".SPI";
}

// The text a plug-in wrote into the information buffer: up to its first zero, at most the
// whole buffer.
std::string BufferText(const std::array<char, kInfoBufferSize>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

}  // namespace

// ---- TSpi_plugin ----

TSpi_plugin::~TSpi_plugin() {
    if (Module != nullptr) dlclose(Module);
}

bool TSpi_plugin::Load(const std::string& fileName) {
    path = fileName;
    Module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr) return false;
    IsSupported = LookUp<SpiIsSupportedFn>(Module, "IsSupported");
    GetPictureInfo = LookUp<SpiGetPictureInfoFn>(Module, "GetPictureInfo");
    GetPicture = LookUp<SpiGetPictureFn>(Module, "GetPicture");
    GetPreview = LookUp<SpiGetPreviewFn>(Module, "GetPreview");
    GetArchiveInfo = LookUp<SpiGetArchiveInfoFn>(Module, "GetArchiveInfo");
    GetFile = LookUp<SpiGetFileFn>(Module, "GetFile");
    GetPluginInfo = LookUp<SpiGetPluginInfoFn>(Module, "GetPluginInfo");
    return IsSupported != nullptr && GetPicture != nullptr;
}

// ---- TSpiload ----

void TSpiload::LoadPlugins(const std::string& folder) {
    if (folder.empty()) return;
    std::string dir = folder;
    if (dir.back() != '/') dir += '/';

    // Directory order is undefined on Linux; byte order of the names fixes who answers first.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (IsPluginFileName(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        auto plugin = std::make_unique<TSpi_plugin>();
        if (plugin->Load(dir + name)) FPlugins.push_back(std::move(plugin));
    }
}

int TSpiload::CollectMasks(StringList& list) {
    int pairs = 0;
    std::array<char, kInfoBufferSize> buffer{};
    for (const auto& plugin : FPlugins) {
        if (plugin->GetPluginInfo == nullptr) continue;
        for (int n = 0; n < kMaxFormatsPerPlugin; ++n) {
            if (plugin->GetPluginInfo(2 * n + 2, buffer.data(), kInfoBufferSize) == 0) break;
            ++pairs;
            list.push_back(BufferText(buffer));
            plugin->GetPluginInfo(2 * n + 3, buffer.data(), kInfoBufferSize);
            list.push_back(BufferText(buffer));
        }
    }
    return pairs;
}

bool TSpiload::Probe(const std::string& fileName) {
    FExt = AsciiUpper(ExtractFileExt(fileName));
    FFileName = fileName;
    return FindReader();
}

bool TSpiload::FindReader() {
    if (FExt == ".BMP") return true;

    // A pipe, device or folder under a picture's name is refused at once: a plug-in opening it
    // would wait for a writer or read for ever. A name that is not there at all is still
    // offered to the plug-ins, with a header of zeros.
    if (IsSpecialFile(FFileName)) return false;
    std::array<uint8_t, SPI_HEADER_BYTES> header{};
    ReadFileStart(FFileName, header.data(), header.size());
    for (const auto& plugin : FPlugins) {
        if (plugin->IsSupported(FFileName.c_str(), header.data()) != 0) {
            FChosen = plugin.get();
            return true;
        }
    }
    return false;
}

bool TSpiload::ReadPicture() {
    FResultBitmap.reset();
    if (FExt == ".BMP") return ReadBmp();
    // A probe that found no reader leaves nothing to call.
    if (FChosen == nullptr) return false;
    return ReadThroughPlugin();
}

bool TSpiload::ReadBmp() {
    auto bitmap = std::make_unique<Bitmap>();
    try {
        *bitmap = ReadBmpFile(FFileName);
    } catch (const std::exception&) {
        return false;
    }
    // No plug-in was asked about this file, so an empty picture is simply a failed read.
    if (bitmap->Empty()) return false;
    FResultBitmap = std::move(bitmap);
    return true;
}

bool TSpiload::ReadThroughPlugin() {
    TSpi_plugin& plugin = *FChosen;
    const char* name = FFileName.c_str();

    // Without GetPictureInfo the header of GetPicture's answer is the only size there is.
    bool haveInfo = false;
    int infoWidth = 0;
    int infoHeight = 0;
    if (plugin.GetPictureInfo != nullptr) {
        SpiPictureInfo info{};
        if (plugin.GetPictureInfo(name, 0, SPI_INPUT_FILE, &info) != SPI_OK) {
            info = SpiPictureInfo{};
            if (plugin.GetPictureInfo(name, kRetryOffset, SPI_INPUT_FILE, &info) != SPI_OK) {
                return false;
            }
        }
        MallocBlock text(info.hInfo);
        infoWidth = info.width;
        infoHeight = info.height;
        if (infoWidth <= 0 || infoHeight <= 0 ||
            int64_t{infoWidth} * int64_t{infoHeight} > kMaxPixels) {
            return false;
        }
        haveInfo = true;
    }

    void* infoHandle = nullptr;
    void* bitsHandle = nullptr;
    if (plugin.GetPicture(name, 0, SPI_INPUT_FILE, &infoHandle, &bitsHandle, nullptr, 0) !=
        SPI_OK) {
        // What a failing plug-in left in the handles is not ours to free.
        infoHandle = nullptr;
        bitsHandle = nullptr;
        if (plugin.GetPicture(name, kRetryOffset, SPI_INPUT_FILE, &infoHandle, &bitsHandle, nullptr,
                              0) != SPI_OK) {
            return false;
        }
    }
    const MallocBlock infoBlock(infoHandle);
    const MallocBlock bitsBlock(bitsHandle);
    if (infoHandle == nullptr || bitsHandle == nullptr) return false;

    std::unique_ptr<Bitmap> result = PluginDibToBitmap(
        infoHandle, bitsHandle, haveInfo ? infoWidth : 0, haveInfo ? infoHeight : 0);
    if (result == nullptr) return false;
    FResultBitmap = std::move(result);
    return true;
}

std::unique_ptr<Bitmap> PluginDibToBitmap(void* infoBlock, void* bitsBlock, int expectWidth,
                                          int expectHeight) {
    if (infoBlock == nullptr || bitsBlock == nullptr) return nullptr;
    // The blocks come from the plug-in's malloc: their usable sizes bound every read, whatever
    // the header claims about the colour table and the pixel rows.
    const std::span info(static_cast<const uint8_t*>(infoBlock), malloc_usable_size(infoBlock));
    const std::span bits(static_cast<const uint8_t*>(bitsBlock), malloc_usable_size(bitsBlock));
    try {
        const DibHeader h = ReadDibHeader(info);
        // Plug-ins answer with a plain information header of uncompressed rows, never with more
        // colours than the depth can index.
        const bool plainKind =
            h.size == kInfoHeaderSize && h.planes == 1 &&
            (h.compression == kBiRgb ||
             (h.compression == kBiBitfields && (h.bitCount == 16 || h.bitCount == 32)));
        const bool colorsFit =
            h.bitCount <= 8 ? h.clrUsed <= (uint32_t{1} << h.bitCount) : h.clrUsed <= 256;
        if (!plainKind || !colorsFit) return nullptr;
        if (expectWidth != 0 || expectHeight != 0) {
            if (h.width != expectWidth || h.height != expectHeight) return nullptr;
        }
        auto result = std::make_unique<Bitmap>(DibToBitmap(info, bits));
        if (result->Width() != h.width || result->Height() != h.height) return nullptr;
        return result;
    } catch (const Exception&) {
        return nullptr;
    }
}

}  // namespace zorvik
