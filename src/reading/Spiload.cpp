// SPDX-License-Identifier: MIT
#include "reading/Spiload.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

#include "platform/AsciiCase.h"
#include "platform/BmpReader.h"
#include "platform/Dib.h"
#include "platform/Errors.h"
#include "platform/FileBytes.h"
#include "platform/Paths.h"
#include "reading/SpiHelper.h"
#include "reading/SpiHelperProtocol.h"

namespace zorvik {

namespace {

using spihelper::kInfoBufferSize;

// The record is packed as the interface publishes it: hInfo directly after colorDepth.
static_assert(sizeof(SpiPictureInfo) == 30 && offsetof(SpiPictureInfo, hInfo) == 22);

// A plug-in that never answers 0 would keep CollectMasks asking forever.
constexpr int kMaxFormatsPerPlugin = 256;
constexpr intptr_t kRetryOffset = 128;
constexpr size_t kInfoHeaderSize = 40;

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

namespace {

// Under AddressSanitizer a plug-in stays mapped after dlclose, with the libraries it brought in:
// the leak check at exit then still finds what a library keeps for its whole life through its
// own globals (libgomp, which libraw uses, does), which would otherwise count as lost once the
// library is gone, and it can name the frames of a real leak in a plug-in.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMappedWhenChecked = RTLD_NODELETE;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kKeepMappedWhenChecked = RTLD_NODELETE;
#else
constexpr int kKeepMappedWhenChecked = 0;
#endif
#else
constexpr int kKeepMappedWhenChecked = 0;
#endif

}  // namespace

TSpi_plugin::~TSpi_plugin() {
    if (Module != nullptr) dlclose(Module);
}

bool TSpi_plugin::Load(const std::string& fileName) {
    path = fileName;
    Module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepMappedWhenChecked);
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

namespace {

using namespace spihelper;

// A BMP file read by the host itself. No plug-in was asked about it, so an empty picture is
// simply a failed read.
// need, when set, is told what the read needs before the picture is made (BmpReader.h) and may
// throw EPictureTooLarge, which goes on to the caller.
std::unique_ptr<Bitmap> ReadBmpPicture(const std::string& fileName,
                                       const std::function<void(int64_t)>& need = {}) {
    auto bitmap = std::make_unique<Bitmap>();
    try {
        *bitmap = ReadBmpFile(fileName, need);
    } catch (const EPictureTooLarge&) {
        throw;
    } catch (const std::exception&) {
        return nullptr;
    }
    if (bitmap->Empty()) return nullptr;
    return bitmap;
}

constexpr const char* kNotAccepted = "No Susie plug-in accepts this file";
constexpr const char* kPluginFailed = "The Susie plug-in failed to read this file";
constexpr const char* kBmpFailed = "Cannot read this BMP file";

// A request for one picture: its name and, when the file opens, a descriptor of it for the
// plug-ins to read (the helper opens no file itself).
struct PictureRequest {
    TSpiRequest request{};
    std::unique_ptr<RegularFile> file;
    int Fd() const { return file ? file->Descriptor() : -1; }
};

std::unique_ptr<PictureRequest> MakePictureRequest(TSpiOp op, const std::string& fileName) {
    if (fileName.size() > kMaxNameBytes || fileName.find('\0') != std::string::npos) {
        throw ESpiHelperFailure("The file name is too long for the Susie plug-in helper");
    }
    auto r = std::make_unique<PictureRequest>();
    r->request.op = op;
    r->request.nameLength = static_cast<uint32_t>(fileName.size());
    std::memcpy(r->request.name, fileName.data(), fileName.size());
    try {
        r->file = std::make_unique<RegularFile>(fileName);
    } catch (const Exception&) {
        r->file.reset();  // the plug-ins find no file under the name, as they would themselves
    }
    return r;
}

// What the sandbox refused during a call, for the reason of a failed read.
std::string RefusedNote(const TSpiReply& reply) {
    if (reply.refused[0] == '\0') return "";
    return std::string("; its sandbox refused ") + reply.refused;
}

// The pixel answer in the helper's transfer area. The information block is copied first (the
// helper could change the area while we read); the rows are read where they are, every read
// bounded by the area.
std::unique_ptr<Bitmap> BlocksFromArea(std::span<const uint8_t> area, const TSpiReply& reply) {
    if (reply.infoBytes > area.size() || reply.bitsBytes > area.size() - reply.infoBytes ||
        reply.infoBytes == 0 || reply.bitsBytes == 0) {
        return nullptr;
    }
    const std::vector<uint8_t> info(area.begin(),
                                    area.begin() + static_cast<long>(reply.infoBytes));
    return PluginBlocksToBitmap(info, area.subspan(reply.infoBytes, reply.bitsBytes),
                                reply.haveInfo != 0 ? reply.infoWidth : 0,
                                reply.haveInfo != 0 ? reply.infoHeight : 0);
}

}  // namespace

TSpiload::TSpiload() = default;
TSpiload::TSpiload(TSpiHostOptions options) : options_(std::move(options)) {}
TSpiload::~TSpiload() = default;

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

    if (!options_.inProcess) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(dir + name);
        LoadInHelper(paths);
        return;
    }
    for (const std::string& name : names) {
        auto plugin = std::make_unique<TSpi_plugin>();
        if (plugin->Load(dir + name)) FPlugins.push_back(std::move(plugin));
    }
}

void TSpiload::LoadInHelper(const std::vector<std::string>& paths) {
    helperPaths_ = paths;
    if (helperPaths_.size() > static_cast<size_t>(kMaxPlugins)) helperPaths_.resize(kMaxPlugins);
    {
        const std::lock_guard lock(poolLock_);
        idleHelpers_.clear();
        helpers_.clear();
    }
    helloFlags_.clear();
    TSpiHelloReply hello{};
    try {
        TSpiHelper& helper = AcquireHelper();
        try {
            hello = helper.Start();
        } catch (...) {
            ReleaseHelper(helper);
            throw;
        }
        ReleaseHelper(helper);
    } catch (const ESpiHelperFailure& e) {
        FLoadFailure = e.what();
        return;
    }
    isolation_ = hello.isolation;
    FLoadRefusal = hello.refused;
    if (hello.failure[0] != '\0') {
        // The helper loads no plug-in code unless it could close itself in.
        FLoadFailure =
            std::string("The Susie plug-in helper cannot close itself in: ") + hello.failure;
        return;
    }
    helloFlags_.assign(hello.flags, hello.flags + helperPaths_.size());
    for (size_t i = 0; i < helperPaths_.size(); ++i) {
        if ((hello.flags[i] & kKept) == 0) continue;
        auto plugin = std::make_unique<TSpi_plugin>();
        plugin->path = helperPaths_[i];
        FPlugins.push_back(std::move(plugin));
        helperIndex_.push_back(static_cast<int>(i));
    }
}

TSpiHelper& TSpiload::AcquireHelper() {
    const std::lock_guard lock(poolLock_);
    if (idleHelpers_.empty()) {
        helpers_.push_back(
            std::make_unique<TSpiHelper>(options_, helperPaths_, spawner_, helloFlags_));
        return *helpers_.back();
    }
    TSpiHelper* helper = idleHelpers_.back();
    idleHelpers_.pop_back();
    return *helper;
}

void TSpiload::ReleaseHelper(TSpiHelper& helper) {
    const std::lock_guard lock(poolLock_);
    idleHelpers_.push_back(&helper);
}

TSpiReply TSpiload::CallHelper(TSpiRequest& request, int fd) {
    TSpiReply reply{};
    CallHelper(request, fd, [&](TSpiHelper&, const TSpiReply& r) { reply = r; });
    return reply;
}

void TSpiload::CallHelper(TSpiRequest& request, int fd,
                          const std::function<void(TSpiHelper&, const TSpiReply&)>& use) {
    TSpiHelper& helper = AcquireHelper();
    try {
        // A helper started again must have kept the same plug-ins (TSpiHelper checks), or the
        // indexes would mean others.
        const TSpiReply reply = helper.Call(request, fd);
        // The helper stays this caller's while its answer is used: its transfer area is reused
        // by its next call.
        use(helper, reply);
        ReleaseHelper(helper);
    } catch (...) {
        ReleaseHelper(helper);
        throw;
    }
}

std::string TSpiload::IsolationText() const {
    if (options_.inProcess) return "none (plug-ins run in this process)";
    std::string text;
    const auto add = [&](uint32_t bit, const char* name) {
        if ((isolation_ & bit) == 0) return;
        if (!text.empty()) text += ", ";
        text += name;
    };
    add(kIsolatedNamespaces, "namespaces");
    add(kIsolatedSeccomp, "system-call filter");
    add(kIsolatedLandlock, "landlock");
    add(kIsolatedLimits, "memory and CPU limits");
    return "helper process" + (text.empty() ? std::string() : " (" + text + ")");
}

int TSpiload::CollectMasks(StringList& list) {
    int pairs = 0;
    std::array<char, kInfoBufferSize> buffer{};
    if (!options_.inProcess) {
        // The buffer travels to the helper and back: it is not cleared between calls.
        TSpiRequest request{};
        request.op = TSpiOp::PluginInfo;
        const auto ask = [&](int plugin, int number) {
            request.plugin = plugin;
            request.number = number;
            std::memcpy(request.infoBuffer, buffer.data(), buffer.size());
            const TSpiReply reply = CallHelper(request, -1);
            std::memcpy(buffer.data(), reply.infoBuffer, buffer.size());
            return reply.result;
        };
        for (const int plugin : helperIndex_) {
            try {
                for (int n = 0; n < kMaxFormatsPerPlugin; ++n) {
                    if (ask(plugin, 2 * n + 2) == 0) break;
                    ++pairs;
                    list.push_back(BufferText(buffer));
                    ask(plugin, 2 * n + 3);
                    list.push_back(BufferText(buffer));
                }
            } catch (const ESpiHelperFailure& e) {
                // A plug-in that cannot say its masks contributes no more of them.
                FLoadFailure = e.what();
            }
        }
        return pairs;
    }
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

std::string TSpiload::PluginInfoText(const TSpi_plugin& plugin, int infono) {
    std::array<char, kInfoBufferSize> buffer{};
    if (options_.inProcess) {
        if (plugin.GetPluginInfo == nullptr) return "";
        if (plugin.GetPluginInfo(infono, buffer.data(), kInfoBufferSize) == 0) return "";
        return BufferText(buffer);
    }
    const int position = HelperIndex(&plugin);
    if (position < 0) return "";
    TSpiRequest request{};
    request.op = TSpiOp::PluginInfo;
    request.plugin = helperIndex_[static_cast<size_t>(position)];
    request.number = infono;
    try {
        const TSpiReply reply = CallHelper(request, -1);
        if (reply.result == 0) return "";
        std::memcpy(buffer.data(), reply.infoBuffer, buffer.size());
        return BufferText(buffer);
    } catch (const ESpiHelperFailure&) {
        return "";
    }
}

bool TSpiload::Probe(const std::string& fileName) {
    FExt = AsciiUpper(ExtractFileExt(fileName));
    FFileName = fileName;
    return FindReader();
}

bool TSpiload::FindReader() {
    FHelperFailure.clear();
    if (FExt == ".BMP") return true;

    // A pipe, device or folder under a picture's name is refused at once: a plug-in opening it
    // would wait for a writer or read for ever. A name that is not there at all is still
    // offered to the plug-ins, with a header of zeros.
    if (IsSpecialFile(FFileName)) return false;
    if (!options_.inProcess) {
        const int found = FindReaderInHelper(FFileName, FHelperFailure);
        if (found < 0) return false;
        FChosen = FPlugins[static_cast<size_t>(found)].get();
        return true;
    }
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

int TSpiload::FindReaderInHelper(const std::string& fileName, std::string& failure) {
    if (FPlugins.empty()) return -1;
    try {
        const auto picture = MakePictureRequest(TSpiOp::FindReader, fileName);
        if (picture->file) {
            try {
                picture->file->ReadAt(0, picture->request.header, SPI_HEADER_BYTES);
            } catch (const Exception&) {
                // As in process: a start that cannot be read is offered as zeros.
                std::fill(std::begin(picture->request.header), std::end(picture->request.header),
                          uint8_t{0});
            }
        }
        const TSpiReply reply = CallHelper(picture->request, picture->Fd());
        const auto found = std::find(helperIndex_.begin(), helperIndex_.end(), reply.result);
        if (reply.result < 0 || found == helperIndex_.end()) {
            if (reply.status == TSpiReadStatus::Threw) {
                failure = "The Susie plug-in threw an exception";
            }
            return -1;
        }
        return static_cast<int>(found - helperIndex_.begin());
    } catch (const ESpiHelperFailure& e) {
        failure = e.what();
    } catch (const Exception& e) {
        failure = e.what();
    }
    return -1;
}

std::unique_ptr<Bitmap> TSpiload::ReadInHelper(const std::string& fileName, int plugin,
                                               std::string& failure, const TSampling* request) {
    std::unique_ptr<Bitmap> result;
    const auto use = [&](TSpiHelper& helper, const TSpiReply& reply) {
        switch (reply.status) {
            case TSpiReadStatus::Ok:
                result = BlocksFromArea(helper.Area(), reply);
                break;
            case TSpiReadStatus::Threw:
                failure = "The Susie plug-in threw an exception" + RefusedNote(reply);
                break;
            case TSpiReadStatus::HelperError:
                failure = "The Susie plug-in helper could not pass the picture on";
                break;
            default:
                if (reply.refused[0] != '\0') failure = kPluginFailed + RefusedNote(reply);
                break;
        }
    };
    const int helperPlugin = helperIndex_.at(static_cast<size_t>(plugin));
    // The declared size first, where the plug-in can tell it: checked and held before the
    // plug-in allocates the picture.
    const bool sizeFirst =
        request != nullptr &&
        (helloFlags_.at(static_cast<size_t>(helperPlugin)) & kHasPictureInfo) != 0;
    try {
        const auto picture = MakePictureRequest(TSpiOp::Read, fileName);
        picture->request.plugin = helperPlugin;
        TSpiHelper& helper = AcquireHelper();
        try {
            if (sizeFirst) {
                auto info = std::make_unique<TSpiRequest>(picture->request);
                info->op = TSpiOp::PictureInfo;
                const TSpiReply sized = helper.Call(*info, picture->Fd());
                if (sized.status != TSpiReadStatus::Ok) {
                    use(helper, sized);
                    ReleaseHelper(helper);
                    return nullptr;
                }
                if (sized.haveInfo != 0) {
                    request->Need(PluginPictureBytes(sized.infoWidth, sized.infoHeight));
                    picture->request.number = kPictureOnly;
                    picture->request.infoWidth = sized.infoWidth;
                    picture->request.infoHeight = sized.infoHeight;
                }
            }
            // The helper stays this caller's while its answer is used: its transfer area is
            // reused by its next call.
            use(helper, helper.Call(picture->request, picture->Fd()));
            ReleaseHelper(helper);
        } catch (...) {
            ReleaseHelper(helper);
            throw;
        }
        // Without a declared size the picture is checked and held as it came.
        if (result != nullptr && request != nullptr && picture->request.number != kPictureOnly)
            request->Need(static_cast<int64_t>(result->ByteSize()));
    } catch (const ESpiHelperFailure& e) {
        failure = e.what();
        result.reset();
    } catch (const EPictureTooLarge& e) {
        failure = e.what();
        result.reset();
    }
    return result;
}

bool TSpiload::ReadPicture() { return ReadChecked({}); }

bool TSpiload::ReadChecked(const std::function<void(int64_t bytes)>& need) {
    FResultBitmap.reset();
    FHelperFailure.clear();
    if (FExt == ".BMP") {
        FResultBitmap = ReadBmpPicture(FFileName, need);
        return FResultBitmap != nullptr;
    }
    // A probe that found no reader leaves nothing to call.
    if (FChosen == nullptr) return false;
    if (!options_.inProcess) {
        FResultBitmap = ReadInHelper(FFileName, HelperIndex(FChosen), FHelperFailure);
        return FResultBitmap != nullptr;
    }
    if (!need) return ReadThroughPlugin();
    return ReadThroughPlugin(
        [&need](int width, int height) { need(PluginPictureBytes(width, height)); });
}

int TSpiload::HelperIndex(const TSpi_plugin* plugin) const {
    for (size_t i = 0; i < FPlugins.size(); ++i) {
        if (FPlugins[i].get() == plugin) return static_cast<int>(i);
    }
    return -1;
}

void TSpiload::ReadFile(const std::string& fileName, std::unique_ptr<Bitmap>& picture,
                        std::string& reason, const TSampling* request) {
    picture.reset();
    if (options_.inProcess) {
        // Checked against the limit under the lock, held (which may wait) after it.
        const auto check = [request](int64_t bytes) {
            if (request != nullptr) request->CheckNeed(bytes);
        };
        try {
            const std::lock_guard lock(readLock_);
            if (!Probe(fileName)) {
                reason = kNotAccepted;
            } else if (!ReadChecked(check) || ResultBitmap() == nullptr) {
                reason = Ext() == ".BMP" ? kBmpFailed : kPluginFailed;
            } else {
                picture = TakeResultBitmap();
            }
        } catch (const EPictureTooLarge& e) {
            reason = e.what();
            FResultBitmap.reset();
        }
        if (picture != nullptr && request != nullptr) {
            try {
                request->Need(static_cast<int64_t>(picture->ByteSize()));
            } catch (const EPictureTooLarge& e) {
                reason = e.what();
                picture.reset();
            }
        }
        return;
    }
    // The same steps as Probe and ReadPicture, on this caller's own helper.
    if (AsciiUpper(ExtractFileExt(fileName)) == ".BMP") {
        try {
            picture = request != nullptr
                          ? ReadBmpPicture(fileName, [request](int64_t b) { request->Need(b); })
                          : ReadBmpPicture(fileName);
        } catch (const EPictureTooLarge& e) {
            reason = e.what();
            return;
        }
        if (picture == nullptr) reason = kBmpFailed;
        return;
    }
    std::string failure;
    const int found = IsSpecialFile(fileName) ? -1 : FindReaderInHelper(fileName, failure);
    if (found < 0) {
        reason = failure.empty() ? kNotAccepted : failure;
        return;
    }
    picture = ReadInHelper(fileName, found, failure, request);
    if (picture == nullptr) reason = failure.empty() ? kPluginFailed : failure;
}

TSpiPluginAnswer CallPluginRead(const TSpi_plugin& plugin, const char* name) {
    TSpiPluginAnswer answer;
    CallPluginInfo(plugin, name, answer);
    if (answer.result != TSpiPluginAnswer::Ok) return answer;
    CallPluginPicture(plugin, name, answer);
    return answer;
}

int64_t PluginPictureBytes(int width, int height) {
    return int64_t{std::max(width, 0)} * std::max(height, 0) * 8;
}

void CallPluginInfo(const TSpi_plugin& plugin, const char* name, TSpiPluginAnswer& answer) {
    // Without GetPictureInfo the header of GetPicture's answer is the only size there is.
    if (plugin.GetPictureInfo == nullptr) return;
    SpiPictureInfo info{};
    if (plugin.GetPictureInfo(name, 0, SPI_INPUT_FILE, &info) != SPI_OK) {
        info = SpiPictureInfo{};
        if (plugin.GetPictureInfo(name, kRetryOffset, SPI_INPUT_FILE, &info) != SPI_OK) {
            answer.result = TSpiPluginAnswer::PictureInfoFailed;
            return;
        }
    }
    SpiMallocBlock text(info.hInfo);
    answer.infoWidth = info.width;
    answer.infoHeight = info.height;
    answer.haveInfo = true;
    if (info.width <= 0 || info.height <= 0 ||
        int64_t{info.width} * int64_t{info.height} > kMaxPixels) {
        answer.result = TSpiPluginAnswer::SizeRefused;
    }
}

void CallPluginPicture(const TSpi_plugin& plugin, const char* name, TSpiPluginAnswer& answer) {
    void* infoHandle = nullptr;
    void* bitsHandle = nullptr;
    if (plugin.GetPicture(name, 0, SPI_INPUT_FILE, &infoHandle, &bitsHandle, nullptr, 0) !=
        SPI_OK) {
        // What a failing plug-in left in the handles is not ours to free.
        infoHandle = nullptr;
        bitsHandle = nullptr;
        if (plugin.GetPicture(name, kRetryOffset, SPI_INPUT_FILE, &infoHandle, &bitsHandle, nullptr,
                              0) != SPI_OK) {
            answer.result = TSpiPluginAnswer::PictureFailed;
            return;
        }
    }
    answer.info.reset(infoHandle);
    answer.bits.reset(bitsHandle);
    answer.result = infoHandle == nullptr || bitsHandle == nullptr ? TSpiPluginAnswer::NoBlocks
                                                                   : TSpiPluginAnswer::Ok;
}

bool TSpiload::ReadThroughPlugin(const std::function<void(int width, int height)>& sized) {
    TSpiPluginAnswer answer;
    CallPluginInfo(*FChosen, FFileName.c_str(), answer);
    if (answer.result != TSpiPluginAnswer::Ok) return false;
    if (answer.haveInfo && sized) sized(answer.infoWidth, answer.infoHeight);
    CallPluginPicture(*FChosen, FFileName.c_str(), answer);
    if (answer.result != TSpiPluginAnswer::Ok) return false;
    std::unique_ptr<Bitmap> result = PluginDibToBitmap(answer.info.get(), answer.bits.get(),
                                                       answer.haveInfo ? answer.infoWidth : 0,
                                                       answer.haveInfo ? answer.infoHeight : 0);
    if (result == nullptr) return false;
    FResultBitmap = std::move(result);
    return true;
}

std::unique_ptr<Bitmap> PluginDibToBitmap(void* infoBlock, void* bitsBlock, int expectWidth,
                                          int expectHeight) {
    if (infoBlock == nullptr || bitsBlock == nullptr) return nullptr;
    // The blocks come from the plug-in's malloc: their usable sizes bound every read, whatever
    // the header claims about the colour table and the pixel rows.
    return PluginBlocksToBitmap(
        std::span(static_cast<const uint8_t*>(infoBlock), malloc_usable_size(infoBlock)),
        std::span(static_cast<const uint8_t*>(bitsBlock), malloc_usable_size(bitsBlock)),
        expectWidth, expectHeight);
}

std::unique_ptr<Bitmap> PluginBlocksToBitmap(std::span<const uint8_t> info,
                                             std::span<const uint8_t> bits, int expectWidth,
                                             int expectHeight) {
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
