// SPDX-License-Identifier: MIT
#pragma once
// The Susie plug-in host: loads the plug-ins of a folder, collects their file masks, finds the
// plug-in that reads a file and turns its answer into a bitmap. BMP files are read by the host
// itself. The binary interface is include/zorvik/spi.h.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Sampling.h"
#include "platform/StringList.h"
#include "reading/SpiHelperProtocol.h"
#include "reading/SpiHostOptions.h"
#include "reading/SpiSpawner.h"
#include "zorvik/spi.h"

namespace zorvik {

// One loaded plug-in library and its entry points (null when the library lacks one).
class TSpi_plugin {
public:
    TSpi_plugin() = default;
    ~TSpi_plugin();  // unloads the library
    TSpi_plugin(const TSpi_plugin&) = delete;
    TSpi_plugin& operator=(const TSpi_plugin&) = delete;

    // Loads the library and looks up the entry points; true when IsSupported and GetPicture
    // are both present.
    bool Load(const std::string& fileName);

    std::string path;  // full name of the library file
    void* Module = nullptr;
    SpiIsSupportedFn IsSupported = nullptr;
    SpiGetPictureInfoFn GetPictureInfo = nullptr;
    SpiGetPictureFn GetPicture = nullptr;
    SpiGetPreviewFn GetPreview = nullptr;
    SpiGetArchiveInfoFn GetArchiveInfo = nullptr;
    SpiGetFileFn GetFile = nullptr;
    SpiGetPluginInfoFn GetPluginInfo = nullptr;
};

class TSpiHelper;

class TSpiload {
public:
    TSpiload();
    explicit TSpiload(TSpiHostOptions options);
    ~TSpiload();
    TSpiload(const TSpiload&) = delete;
    TSpiload& operator=(const TSpiload&) = delete;

    // Loads every "*.spi" file (any case) of the folder in byte order of the file names and keeps
    // the usable ones. An empty folder text does nothing; a missing '/' at the end is added.
    void LoadPlugins(const std::string& folder);
    // Appends (mask, format name) pairs of every plug-in to list; returns the number of pairs.
    int CollectMasks(StringList& list);
    // The text of one information entry of a kept plug-in (GetPluginInfo with infono into a
    // fresh 128-byte buffer): 0 the interface version, 1 its description. Empty when the
    // plug-in has no such entry or no GetPluginInfo, or its helper failed.
    std::string PluginInfoText(const TSpi_plugin& plugin, int infono);
    // Remembers the file and finds its reader; true when one was found (BMP always is).
    bool Probe(const std::string& fileName);
    // Reads the file last probed into ResultBitmap; true on success. A bad answer of a plug-in
    // is a failed read.
    bool ReadPicture();

    // The bitmap of the last read; null before the first read and after a failed one.
    const Bitmap* ResultBitmap() const { return FResultBitmap.get(); }
    // Hands the bitmap of the last read over to the caller (no copy); ResultBitmap is null after.
    std::unique_ptr<Bitmap> TakeResultBitmap() { return std::move(FResultBitmap); }
    const std::vector<std::unique_ptr<TSpi_plugin>>& Plugins() const { return FPlugins; }
    const TSpi_plugin* Chosen() const { return FChosen; }
    const std::string& FileName() const { return FFileName; }
    const std::string& Ext() const { return FExt; }

    // Held around a Probe, ReadPicture and the use of ResultBitmap by a front end that reads
    // from more than one thread: the host's state and the plug-ins are not reentrant.
    std::mutex& ReadLock() { return readLock_; }

    const TSpiHostOptions& Options() const { return options_; }
    // Changes where the plug-ins run and the helper's limits; only before LoadPlugins.
    void SetOptions(const TSpiHostOptions& options) { options_ = options; }
    // Why the last Probe or ReadPicture failed when the helper was the cause (it crashed, was
    // stopped by its limits or did not answer in time); empty for an ordinary failure.
    const std::string& HelperFailure() const { return FHelperFailure; }
    // Why the helper could not load the plug-ins (LoadPlugins then keeps none); empty when it
    // could.
    const std::string& LoadFailure() const { return FLoadFailure; }
    // What the helper's sandbox refused while the plug-ins were loaded (the first thing, as
    // "opening /etc/passwd"); empty when nothing was refused or in process.
    const std::string& LoadRefusal() const { return FLoadRefusal; }
    // How far the helper closes itself in, for the plugins command (empty in process).
    std::string IsolationText() const;

    // Probe, ReadPicture and taking the bitmap in one, for the loader. Safe from several threads
    // at once: in process it holds ReadLock; in helper mode each caller has a helper of its own
    // and the members of the designed interface are not touched. On failure picture is null
    // and reason tells why.
    // With request: the memory the picture needs (PluginPictureBytes of the size GetPictureInfo
    // declares, or a BMP file's) is checked against request's limit before the picture is made
    // (over it, the read fails with the reason) and held (TSampling::Need; in helper mode before
    // GetPicture, so a picture larger than the budget waits for its turn; in process, where
    // waiting under ReadLock would stop every other read, once the read is done). A plug-in
    // without GetPictureInfo is checked by the picture it made.
    void ReadFile(const std::string& fileName, std::unique_ptr<Bitmap>& picture,
                  std::string& reason, const TSampling* request = nullptr);

private:
    bool FindReader();
    // ReadPicture, need told what the picture needs before it is made (a BMP file's, or
    // PluginPictureBytes of the declared size); need may throw to refuse it.
    bool ReadChecked(const std::function<void(int64_t bytes)>& need);
    // sized, when set, is told the declared size after GetPictureInfo and may throw to refuse
    // the picture before GetPicture.
    bool ReadThroughPlugin(const std::function<void(int width, int height)>& sized = {});
    void LoadInHelper(const std::vector<std::string>& paths);
    // Helper mode: the position in Plugins of the plug-in that accepts the file, -1 when none
    // does; failure tells why when the helper was the cause.
    int FindReaderInHelper(const std::string& fileName, std::string& failure);
    // Helper mode: the picture read by the plug-in at position plugin of Plugins; null on
    // failure, failure telling why when the helper was the cause.
    std::unique_ptr<Bitmap> ReadInHelper(const std::string& fileName, int plugin,
                                         std::string& failure, const TSampling* request = nullptr);
    // One call on a helper of the pool (started when needed). Throws ESpiHelperFailure.
    spihelper::TSpiReply CallHelper(spihelper::TSpiRequest& request, int fd);
    // The same, with the answer used while the helper is still this caller's.
    void CallHelper(spihelper::TSpiRequest& request, int fd,
                    const std::function<void(TSpiHelper&, const spihelper::TSpiReply&)>& use);
    // A helper nobody else uses now, started when needed; handed back by ReleaseHelper.
    TSpiHelper& AcquireHelper();
    void ReleaseHelper(TSpiHelper& helper);
    int HelperIndex(const TSpi_plugin* plugin) const;

    std::string FFileName;
    std::string FExt;  // extension of FFileName, dot included, ASCII upper case
    std::vector<std::unique_ptr<TSpi_plugin>> FPlugins;
    TSpi_plugin* FChosen = nullptr;
    std::unique_ptr<Bitmap> FResultBitmap;
    std::mutex readLock_;

    TSpiHostOptions options_;
    std::string FHelperFailure;
    std::string FLoadFailure;
    std::string FLoadRefusal;
    // Helper mode: the plug-in files the helpers load, each kept record's index among them, and
    // the helpers, one per caller at a time. The helpers belong to this host, whichever thread
    // first used them, and are all started from the spawner's thread; they are stopped before
    // it ends.
    std::vector<std::string> helperPaths_;
    std::vector<int> helperIndex_;
    std::vector<uint8_t> helloFlags_;
    uint32_t isolation_ = 0;
    TSpiSpawner spawner_;
    std::mutex poolLock_;
    std::vector<std::unique_ptr<TSpiHelper>> helpers_;
    std::vector<TSpiHelper*> idleHelpers_;
};

// malloc'd memory handed over by a plug-in, released with free.
struct SpiFree {
    void operator()(void* p) const { std::free(p); }
};
using SpiMallocBlock = std::unique_ptr<void, SpiFree>;

// What the entry points of one plug-in answered for one picture: GetPictureInfo (at offset 0,
// then 128) when the plug-in has it, then GetPicture (at 0, then 128). The same steps whether the
// plug-in runs in this process or in the helper.
struct TSpiPluginAnswer {
    enum Result { Ok, PictureInfoFailed, SizeRefused, PictureFailed, NoBlocks };
    Result result = Ok;
    bool haveInfo = false;
    int infoWidth = 0;
    int infoHeight = 0;
    SpiMallocBlock info;  // the BITMAPINFO block
    SpiMallocBlock bits;  // the pixel rows
};
TSpiPluginAnswer CallPluginRead(const TSpi_plugin& plugin, const char* name);
// The two halves of CallPluginRead: GetPictureInfo into answer (nothing when the plug-in lacks
// it; result PictureInfoFailed or SizeRefused when it fails or reports no picture's size), then
// GetPicture into answer.
void CallPluginInfo(const TSpi_plugin& plugin, const char* name, TSpiPluginAnswer& answer);
void CallPluginPicture(const TSpi_plugin& plugin, const char* name, TSpiPluginAnswer& answer);

// The memory a plug-in's picture of this declared size needs in the program: its blocks (at
// most 32 bits a pixel) and the bitmap made from them, at most as large again.
int64_t PluginPictureBytes(int width, int height);

// Turns the two blocks of a plug-in's GetPicture answer (a BITMAPINFO and the pixel rows, both
// from malloc) into a bitmap, reading no further into either than malloc_usable_size allows.
// expectWidth and expectHeight are the size GetPictureInfo reported, both 0 when there was none.
// nullptr when the answer is refused (bad or cut-short header, table or rows, another size).
std::unique_ptr<Bitmap> PluginDibToBitmap(void* infoBlock, void* bitsBlock, int expectWidth,
                                          int expectHeight);
// The same for blocks of known size (the helper's answer).
std::unique_ptr<Bitmap> PluginBlocksToBitmap(std::span<const uint8_t> info,
                                             std::span<const uint8_t> bits, int expectWidth,
                                             int expectHeight);

}  // namespace zorvik
