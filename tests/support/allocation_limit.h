#pragma once
// A limit on the memory that operator new hands out, for tests of what a program does when memory
// runs out. The test programs that link allocation_limit.cpp replace the global operator new and
// delete with ones that count the bytes they hand out.
#include <cstddef>

namespace velmora::testing {

// While it lives, operator new throws std::bad_alloc for any request that would take the bytes
// allocated since its making, and not yet freed, beyond `bytes`. One at a time.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    // The most bytes that were allocated at once since its making, and how many requests it refused.
    std::size_t Peak() const;
    int Refused() const;
};

}  // namespace velmora::testing
