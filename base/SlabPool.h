// Blocks of one size carved out of large slabs, for the small objects a
// page holds by the hundred thousand (list nodes, text elements): the
// general allocator spends a header word on each and rounds it up, which
// for a 24-byte node is a third again. A slab is handed back to the system
// as soon as its last block is freed (one empty slab is kept, so a list that
// grows and shrinks by one at a slab's edge does not map and unmap).
//
// Only the thread that runs the page touches these objects; the pool takes
// no lock. Under AddressSanitizer each block is a plain allocation, so
// use-after-free and leaked blocks are still reported.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TARPA_SLAB_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARPA_SLAB_POOL_PLAIN 1
#endif
#endif

class SlabPool {
public:
    // blockSize: the objects' size; they need no more than pointer alignment.
    explicit constexpr SlabPool(std::size_t size) : blockSize((size + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*)) {}
    // No destructor: objects in static lists may be freed after the pool's
    // own static lifetime would have ended.

    std::size_t BlockSize() const { return blockSize; }
    void* Allocate();
    void Free(void* block);
    // Slabs mapped now, the kept empty one included (for tests).
    int SlabCount() const { return slabs; }

    // A class's operator new and delete in terms of the pool; a derived
    // class of another size falls back to the general allocator.
    void* New(std::size_t size) { return size == blockSize ? Allocate() : ::operator new(size); }
    void Delete(void* block, std::size_t size) {
        if (size == blockSize) Free(block);
        else ::operator delete(block);
    }

private:
    struct Slab;
    Slab* NewSlab();

    std::size_t blockSize;
    // Slabs with a free block, the one in use first. (Sanitizer builds hand
    // every block to the general allocator and never read it.)
    [[maybe_unused]] Slab* partial = nullptr;
    Slab* spare = nullptr;
    int slabs = 0;
};
