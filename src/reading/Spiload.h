#pragma once
// The Susie plug-in host: loads the plug-ins of a folder, collects their file masks, finds the
// plug-in that reads a file and turns its answer into a bitmap. BMP files are read by the host
// itself. The binary interface is include/zorvik/spi.h.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/StringList.h"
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

class TSpiload {
public:
    TSpiload() = default;
    TSpiload(const TSpiload&) = delete;
    TSpiload& operator=(const TSpiload&) = delete;

    // Loads every "*.spi" file (any case) of the folder in byte order of the file names and keeps
    // the usable ones. An empty folder text does nothing; a missing '/' at the end is added.
    void LoadPlugins(const std::string& folder);
    // Appends (mask, format name) pairs of every plug-in to list; returns the number of pairs.
    int CollectMasks(StringList& list);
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

private:
    bool FindReader();
    bool ReadBmp();
    bool ReadThroughPlugin();

    std::string FFileName;
    std::string FExt;  // extension of FFileName, dot included, ASCII upper case
    std::vector<std::unique_ptr<TSpi_plugin>> FPlugins;
    TSpi_plugin* FChosen = nullptr;
    std::unique_ptr<Bitmap> FResultBitmap;
    std::mutex readLock_;
};

// Turns the two blocks of a plug-in's GetPicture answer (a BITMAPINFO and the pixel rows, both
// from malloc) into a bitmap, reading no further into either than malloc_usable_size allows.
// expectWidth and expectHeight are the size GetPictureInfo reported, both 0 when there was none.
// nullptr when the answer is refused (bad or cut-short header, table or rows, another size).
std::unique_ptr<Bitmap> PluginDibToBitmap(void* infoBlock, void* bitsBlock, int expectWidth,
                                          int expectHeight);

}  // namespace zorvik
