#include "reading/Spiload.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The text a plug-in wrote into the information buffer: up to its first zero, at most the
// whole buffer.
std::string BufferText(const std::array<char, kInfoBufferSize>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

// Sizes of the two blocks a plug-in handed over, computed from the header it wrote into the
// first one. False when the header is impossible or disagrees with the expected size.
struct DibSizes {
    size_t infoBytes = 0;
    size_t bitsBytes = 0;
};

bool ComputeDibSizes(const uint8_t* header, int expectWidth, int expectHeight, DibSizes& sizes) {
    const uint32_t biSize = ReadLe32(header);
    const auto width = static_cast<int32_t>(ReadLe32(header + 4));
    const auto height = static_cast<int32_t>(ReadLe32(header + 8));
    const uint16_t planes = ReadLe16(header + 12);
    const uint16_t bitCount = ReadLe16(header + 14);
    const uint32_t compression = ReadLe32(header + 16);
    const uint32_t colorsUsed = ReadLe32(header + 32);

    if (biSize != kInfoHeaderSize || planes != 1) return false;
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    if (compression != kBiRgb &&
        !(compression == kBiBitfields && (bitCount == 16 || bitCount == 32))) {
        return false;
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
    if (width != expectWidth || rows != expectHeight) return false;
    if (int64_t{width} * rows > kMaxPixels) return false;

    uint64_t colors = colorsUsed;
    if (bitCount <= 8) {
        const uint64_t most = uint64_t{1} << bitCount;
        if (colors > most) return false;
        if (colors == 0) colors = most;
    } else if (colors > 256) {
        return false;
    }
    const uint64_t masks = compression == kBiBitfields ? 12 : 0;
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    sizes.infoBytes = static_cast<size_t>(kInfoHeaderSize + masks + colors * 4);
    sizes.bitsBytes = static_cast<size_t>(stride * uint64_t(rows));
    return true;
}

// Reads the start of a regular file into buffer (zeros stay after its end). Anything else, such
// as a named pipe that would wait for a writer, or a file that cannot be opened, leaves zeros.
void ReadFileStart(const std::string& fileName, std::span<uint8_t> buffer) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    close(fd);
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

    std::array<uint8_t, SPI_HEADER_BYTES> header{};
    ReadFileStart(FFileName, header);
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

    const auto* header = static_cast<const uint8_t*>(infoHandle);
    if (!haveInfo) {
        infoWidth = static_cast<int32_t>(ReadLe32(header + 4));
        const auto height = static_cast<int32_t>(ReadLe32(header + 8));
        infoHeight = height < 0 && height != INT32_MIN ? -height : height;
    }
    DibSizes sizes;
    if (!ComputeDibSizes(header, infoWidth, infoHeight, sizes)) return false;

    try {
        Bitmap result =
            DibToBitmap(std::span(header, sizes.infoBytes),
                        std::span(static_cast<const uint8_t*>(bitsHandle), sizes.bitsBytes));
        if (result.Width() != infoWidth || result.Height() != infoHeight) return false;
        FResultBitmap = std::make_unique<Bitmap>(std::move(result));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

}  // namespace zorvik
