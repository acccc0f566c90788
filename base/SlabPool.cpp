#include "base/SlabPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {
// Slabs are aligned to their size, so a block finds its slab by masking its
// address. Pages of a slab are only touched as blocks are handed out.
constexpr std::size_t kSlabBytes = 256 * 1024;
constexpr std::size_t kFirstBlock = 64;  // the header, rounded up to a cache line
}  // namespace

struct SlabPool::Slab {
    Slab* next;
    Slab* previous;
    void* freeBlocks;  // freed blocks, each holding the next one's address
    std::size_t used;  // blocks handed out and not freed
    std::size_t carved;  // blocks ever handed out from the slab's start
    std::size_t capacity;
    bool inPartial;
};

SlabPool::Slab* SlabPool::NewSlab() {
    if (spare) {
        Slab* s = spare;
        spare = nullptr;
        return s;
    }
    // Map twice the size and trim, which leaves one aligned slab.
    void* raw = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(std::uintptr_t)(kSlabBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    std::uintptr_t end = start + 2 * kSlabBytes;
    if (end > aligned + kSlabBytes) munmap(reinterpret_cast<void*>(aligned + kSlabBytes), end - aligned - kSlabBytes);
    static_assert(sizeof(Slab) <= kFirstBlock);
    Slab* s = reinterpret_cast<Slab*>(aligned);
    s->capacity = (kSlabBytes - kFirstBlock) / blockSize;
    ++slabs;
    return s;
}

#ifdef TARPA_SLAB_POOL_PLAIN

void* SlabPool::Allocate() { return ::operator new(blockSize); }
void SlabPool::Free(void* block) { ::operator delete(block); }

#else

void* SlabPool::Allocate() {
    Slab* s = partial;
    if (!s) {
        s = NewSlab();
        s->next = s->previous = nullptr;
        s->freeBlocks = nullptr;
        s->used = s->carved = 0;
        s->inPartial = true;
        partial = s;
    }
    void* block;
    if (s->freeBlocks) {
        block = s->freeBlocks;
        s->freeBlocks = *static_cast<void**>(block);
    } else {
        block = reinterpret_cast<char*>(s) + kFirstBlock + s->carved * blockSize;
        ++s->carved;
    }
    ++s->used;
    if (!s->freeBlocks && s->carved == s->capacity) {
        // Full: out of the partial list until a block comes back.
        partial = s->next;
        if (partial) partial->previous = nullptr;
        s->inPartial = false;
    }
    return block;
}

void SlabPool::Free(void* block) {
    if (!block) return;
    Slab* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t)(kSlabBytes - 1));
    *static_cast<void**>(block) = s->freeBlocks;
    s->freeBlocks = block;
    --s->used;
    if (!s->inPartial) {
        s->previous = nullptr;
        s->next = partial;
        if (partial) partial->previous = s;
        partial = s;
        s->inPartial = true;
    }
    if (s->used > 0) return;
    if (s->previous) s->previous->next = s->next;
    else partial = s->next;
    if (s->next) s->next->previous = s->previous;
    if (!spare) {
        spare = s;
        return;
    }
    munmap(s, kSlabBytes);
    --slabs;
}

#endif
