// SPDX-License-Identifier: MIT
#include "reading/JpegCoefficientMemory.h"

#include <cstdint>
#include <cstdlib>

#include <jerror.h>
#include <sys/mman.h>

namespace zorvik {

namespace {

// Huge pages are this large on the machines we run on; the buffer starts on such a boundary so
// that the system can back all of it with them.
constexpr size_t kHugePage = size_t{2} << 20;

// One coefficient buffer: libjpeg only ever hands its pointer back to the methods below.
struct FreshArray {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    void* mapping = nullptr;  // nullptr until realized
    size_t mappedBytes = 0;
    JBLOCKROW* rowPointers = nullptr;
    FreshArray* next = nullptr;
};

// The memory manager's own methods that these wrap, and the buffers given out.
struct FreshMemory {
    void (*realize)(j_common_ptr) = nullptr;
    void (*freePool)(j_common_ptr, int) = nullptr;
    void (*selfDestruct)(j_common_ptr) = nullptr;
    FreshArray* arrays = nullptr;
};

FreshMemory* StateOf(j_common_ptr cinfo) { return static_cast<FreshMemory*>(cinfo->client_data); }

// libjpeg's error exit, which does not return.
[[noreturn]] void Fail(j_common_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    cinfo->err->error_exit(cinfo);
    std::abort();
}

void UnmapAll(FreshMemory* m) {
    for (FreshArray* a = m->arrays; a != nullptr; a = a->next) {
        if (a->mapping != nullptr) munmap(a->mapping, a->mappedBytes);
        a->mapping = nullptr;
    }
    m->arrays = nullptr;  // their records go with the image's pool
}

extern "C" jvirt_barray_ptr RequestArray(j_common_ptr cinfo, int pool, boolean,
                                         JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION) {
    // As the memory manager itself demands: whole-picture arrays live in the image's pool.
    if (pool != JPOOL_IMAGE) Fail(cinfo, JERR_BAD_POOL_ID);
    FreshMemory* m = StateOf(cinfo);
    auto* a =
        static_cast<FreshArray*>(cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, sizeof(FreshArray)));
    *a = FreshArray{};
    a->blocksPerRow = blocksPerRow;
    a->rows = rows;
    a->next = m->arrays;
    m->arrays = a;
    return reinterpret_cast<jvirt_barray_ptr>(a);
}

extern "C" void RealizeArrays(j_common_ptr cinfo) {
    FreshMemory* m = StateOf(cinfo);
    m->realize(cinfo);  // any arrays of the manager's own
    for (FreshArray* a = m->arrays; a != nullptr; a = a->next) {
        if (a->mapping != nullptr) continue;
        const size_t rowBytes = size_t{a->blocksPerRow} * sizeof(JBLOCK);
        const size_t rows = a->rows;
        if (rows != 0 && rowBytes > (SIZE_MAX - kHugePage) / rows) Fail(cinfo, JERR_OUT_OF_MEMORY);
        const size_t bytes = rowBytes * rows;
        const size_t mapped = bytes + kHugePage;
        // Anonymous memory comes cleared, as the coefficients must start.
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) Fail(cinfo, JERR_OUT_OF_MEMORY);
        a->mapping = p;
        a->mappedBytes = mapped;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
        auto* first = reinterpret_cast<JBLOCKROW>(start);
        if (bytes != 0) madvise(first, bytes, MADV_HUGEPAGE);  // a hint: fewer, larger faults
        a->rowPointers = static_cast<JBLOCKROW*>(cinfo->mem->alloc_large(
            cinfo, JPOOL_IMAGE, (rows == 0 ? 1 : rows) * sizeof(JBLOCKROW)));
        for (size_t r = 0; r < rows; ++r) a->rowPointers[r] = first + r * a->blocksPerRow;
    }
}

extern "C" JBLOCKARRAY AccessArray(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION startRow,
                                   JDIMENSION numRows, boolean) {
    auto* a = reinterpret_cast<FreshArray*>(ptr);
    if (a->mapping == nullptr || startRow > a->rows || numRows > a->rows - startRow)
        Fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return a->rowPointers + startRow;
}

extern "C" void FreePool(j_common_ptr cinfo, int pool) {
    FreshMemory* m = StateOf(cinfo);
    if (pool == JPOOL_IMAGE) UnmapAll(m);
    m->freePool(cinfo, pool);
}

extern "C" void SelfDestruct(j_common_ptr cinfo) {
    FreshMemory* m = StateOf(cinfo);
    UnmapAll(m);
    void (*destruct)(j_common_ptr) = m->selfDestruct;
    cinfo->client_data = nullptr;  // m itself lives in the manager's permanent pool
    destruct(cinfo);
}

}  // namespace

void UseFreshCoefficientMemory(j_decompress_ptr cinfo) {
    auto* common = reinterpret_cast<j_common_ptr>(cinfo);
    jpeg_memory_mgr* mem = cinfo->mem;
    auto* m =
        static_cast<FreshMemory*>(mem->alloc_small(common, JPOOL_PERMANENT, sizeof(FreshMemory)));
    *m = FreshMemory{};
    m->realize = mem->realize_virt_arrays;
    m->freePool = mem->free_pool;
    m->selfDestruct = mem->self_destruct;
    cinfo->client_data = m;
    mem->request_virt_barray = RequestArray;
    mem->realize_virt_arrays = RealizeArrays;
    mem->access_virt_barray = AccessArray;
    mem->free_pool = FreePool;
    mem->self_destruct = SelfDestruct;
}

}  // namespace zorvik
