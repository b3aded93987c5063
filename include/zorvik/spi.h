// SPDX-License-Identifier: MIT
/*
 * Susie picture plug-ins for Zorvik on Linux: the binary interface between the program (the
 * host) and a plug-in.
 *
 * A plug-in is an ELF shared object whose file name ends in ".spi" (any case). The host loads
 * every such file of its plug-in folder with dlopen, in byte order of the file names, and looks
 * the entry points below up with dlsym by their plain names, so they must be exported with C
 * linkage. A plug-in is kept only when it exports IsSupported and GetPicture; GetPluginInfo and
 * GetPictureInfo are optional but without them the plug-in reports no file mask and its pictures
 * are not cross-checked. Entry points are called one at a time, never concurrently. Nothing may
 * be thrown across this interface.
 *
 * Memory: the "handles" of the interface are plain pointers from malloc in the plug-in; the host
 * owns them once they are handed over and releases them with free. The host cannot know the size
 * of a malloc'd block, so it relies on the layout promised below and computes the sizes from the
 * header; a plug-in that hands over less memory than its header promises is broken.
 *
 * Sandbox: by default the host runs its plug-ins in a helper process that closes itself in before
 * it loads them, so a plug-in's constructors already run there. A plug-in may need (DT_NEEDED)
 * only libraries of the system's library folders (/lib, /usr/lib and their multiarch folders),
 * which the helper loads first; a library beside the plug-in, or found through its RPATH or
 * RUNPATH, cannot be loaded. Inside, a plug-in may compute, allocate memory, start threads and
 * read the picture of the current call (through the file name it is given); opening any other
 * file, sockets, new processes and signals to other processes fail.
 */
#ifndef ZORVIK_SPI_H
#define ZORVIK_SPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks an entry point for export (build plug-ins with -fvisibility=hidden and use this). */
#define SPI_EXPORT __attribute__((visibility("default")))

/* Results of the entry points that report success or failure: 0 is success, anything else a
 * failure. The host treats every nonzero value alike. */
#define SPI_OK 0
#define SPI_NOT_IMPLEMENTED (-1)
#define SPI_ABORTED 1
#define SPI_UNKNOWN_FORMAT 2
#define SPI_BROKEN_DATA 3
#define SPI_NO_MEMORY 4
#define SPI_MEMORY_ERROR 5
#define SPI_FILE_READ_ERROR 6
#define SPI_INTERNAL_ERROR 8

/* Input kinds in the low bits of the flag argument. The host always passes SPI_INPUT_FILE. */
#define SPI_INPUT_MASK 7u
#define SPI_INPUT_FILE 0u   /* buf: zero-terminated file name; len: offset of the picture data */
#define SPI_INPUT_MEMORY 1u /* buf: the file's bytes; len: their count */

/* Size of the buffer that IsSupported receives. */
#define SPI_HEADER_BYTES 2048

/* What GetPictureInfo reports. Packed: hInfo directly follows colorDepth. */
#pragma pack(push, 1)
typedef struct SpiPictureInfo {
    int32_t left, top;     /* where the picture is placed (0, 0 for plain pictures) */
    int32_t width, height; /* size in pixels, both > 0; must equal GetPicture's header */
    uint16_t x_density, y_density;
    int16_t colorDepth; /* bits per pixel */
    void *hInfo;        /* malloc'd zero-terminated text information, or NULL; the host
                           frees it */
} SpiPictureInfo;
#pragma pack(pop)

/* Progress callback of GetPicture; nonzero asks the plug-in to stop. The host passes NULL. */
typedef int32_t (*SpiProgress)(int32_t nNum, int32_t nDenom, intptr_t lData);

/* Plug-in information. infono 0: the interface version ("00IN" for picture plug-ins);
 * 1: a description of the plug-in; 2n+2: the file mask of format n (such as "*.gif", several
 * masks separated by ';'); 2n+3: the name of format n. Writes at most buflen bytes including the
 * terminating zero and returns the number of characters written, 0 when there is no such
 * entry. The host asks 2, 3, 4, 5, ... with a 128-byte buffer until it gets 0. */
typedef int32_t (*SpiGetPluginInfoFn)(int32_t infono, char *buf, int32_t buflen);

/* Whether this plug-in reads the file. filename: its full name; dw: points to SPI_HEADER_BYTES
 * bytes holding the start of the file, zero bytes after its end. Nonzero: supported. */
typedef int32_t (*SpiIsSupportedFn)(const char *filename, void *dw);

/* Size and depth of the picture without decoding it. buf/len/flag: the input as described for
 * SPI_INPUT_FILE and SPI_INPUT_MEMORY. Fills *info and returns SPI_OK on success. */
typedef int32_t (*SpiGetPictureInfoFn)(const char *buf, intptr_t len, uint32_t flag,
                                       SpiPictureInfo *info);

/* Decodes the picture. buf/len/flag as for GetPictureInfo. On SPI_OK:
 *  *pHBInfo: a malloc'd block holding a BITMAPINFOHEADER (little-endian, biSize 40, biPlanes 1,
 *            biWidth and biHeight as GetPictureInfo reported, biHeight negative for top-down
 *            rows), then for BI_BITFIELDS three 32-bit masks, then the colour table: biClrUsed
 *            RGBQUAD entries (at most 256), or 2^biBitCount entries for 1, 4 and 8 bits when
 *            biClrUsed is 0.
 *  *pHBm:    a malloc'd block holding the pixel rows, |biHeight| rows of
 *            ((biWidth * biBitCount + 31) / 32) * 4 bytes each, bottom-up unless biHeight < 0.
 * biBitCount is 1, 4, 8, 16, 24 or 32; biCompression BI_RGB (0) or BI_BITFIELDS (3, 16 and
 * 32 bits only). Compressed rows are not accepted. The host owns and frees both blocks. */
typedef int32_t (*SpiGetPictureFn)(const char *buf, intptr_t len, uint32_t flag, void **pHBInfo,
                                   void **pHBm, SpiProgress progress, intptr_t lData);

/* Looked up by the host but never called. */
typedef int32_t (*SpiGetPreviewFn)(const char *buf, intptr_t len, uint32_t flag, void **pHBInfo,
                                   void **pHBm, SpiProgress progress, intptr_t lData);
typedef int32_t (*SpiGetArchiveInfoFn)(const char *buf, intptr_t len, uint32_t flag, void **lphInf);
typedef int32_t (*SpiGetFileFn)(const char *src, intptr_t len, char *dest, uint32_t flag,
                                SpiProgress progress, intptr_t lData);

/* The entry points as a plug-in defines them. */
SPI_EXPORT int32_t GetPluginInfo(int32_t infono, char *buf, int32_t buflen);
SPI_EXPORT int32_t IsSupported(const char *filename, void *dw);
SPI_EXPORT int32_t GetPictureInfo(const char *buf, intptr_t len, uint32_t flag,
                                  SpiPictureInfo *info);
SPI_EXPORT int32_t GetPicture(const char *buf, intptr_t len, uint32_t flag, void **pHBInfo,
                              void **pHBm, SpiProgress progress, intptr_t lData);

#ifdef __cplusplus
}
#endif

#endif /* ZORVIK_SPI_H */
