/*
 * Puts a size header in front of every malloc block, so that the replaced operators new and delete
 * below can keep a running byte count. All of them go through Allocate and Free, which share the
 * counters with AllocationLimit. That class has no fields: its constructor marks the current count
 * as the base, and Allocate then measures growth from there.
 */
#include "allocation_limit.h"

#include <cstdlib>
#include <new>

namespace velmora::testing {

namespace {

// Each block carries its size in front of it, at an offset that keeps the block aligned as
// operator new must.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                : sizeof(std::size_t);

// Bytes handed out and not yet freed, of all blocks; the limit's start, and the limit, while one
// lives. The tests are single-threaded.
std::size_t live = 0;
bool limited = false;
std::size_t base = 0;
std::size_t limit = 0;
std::size_t peak = 0;
int refused = 0;

void* Allocate(std::size_t size) noexcept {
    if (limited) {
        // Blocks made before the limit may be freed under it, taking live below base; the unsigned
        // difference would then wrap to a huge number.
        const std::size_t used = live > base ? live - base : 0;
        // Testing size first keeps limit - size from wrapping. With limit 100 and used 60, a
        // request for 40 passes (60 > 60 is false) and one for 41 is refused (60 > 59).
        if (size > limit || used > limit - size) {
            ++refused;
            return nullptr;
        }
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + (size == 0 ? 1 : size)));
    if (!block) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    live += size;
    if (limited && live > base && live - base > peak) peak = live - base;
    return block + kHeader;
}

void Free(void* pointer) noexcept {
    if (!pointer) return;
    unsigned char* const block = static_cast<unsigned char*>(pointer) - kHeader;
    // The size comes from the header, so unsized and sized deletes count alike.
    live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bytes) {
    limited = true;
    base = live;
    limit = bytes;
    peak = 0;
    refused = 0;
}

AllocationLimit::~AllocationLimit() { limited = false; }

std::size_t AllocationLimit::Peak() const { return peak; }

int AllocationLimit::Refused() const { return refused; }

}  // namespace velmora::testing

void* operator new(std::size_t size) {
    // A null result, from the limit or from malloc, throws at once; no new-handler is called.
    if (void* p = velmora::testing::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = velmora::testing::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return velmora::testing::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return velmora::testing::Allocate(size); }
void operator delete(void* p) noexcept { velmora::testing::Free(p); }
void operator delete[](void* p) noexcept { velmora::testing::Free(p); }
void operator delete(void* p, std::size_t) noexcept { velmora::testing::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { velmora::testing::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { velmora::testing::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { velmora::testing::Free(p); }
