#include "platform/heapsetup.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ownHeap = false; // the sanitizer's allocator replaces the C library's
#else
constexpr bool ownHeap = true;
#endif

std::size_t heapSize()
{
    return mallinfo2().arena;
}

// Once a large block has been freed, the C library takes blocks nearly that large from the heap, unless its
// thresholds are fixed: one freed below a block still in use leaves a hole that stays with the program.
TEST(HeapSetup, ALargeBlockFreedBelowOneInUseGoesBack)
{
    if (!ownHeap) {
        GTEST_SKIP() << "the heap is the sanitizer's";
    }
    zoobrix::returnFreedMemoryPromptly();
    constexpr std::size_t mb = 1024 * 1024;
    char* volatile first = static_cast<char*>(std::malloc(8 * mb));
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, 8 * mb);
    std::free(first);

    const std::size_t before = heapSize();
    char* volatile picture = static_cast<char*>(std::malloc(2 * mb));
    ASSERT_NE(picture, nullptr);
    std::memset(picture, 1, 2 * mb);
    char* volatile kept = static_cast<char*>(std::malloc(1000));
    ASSERT_NE(kept, nullptr);
    std::free(picture);
    EXPECT_LT(heapSize(), before + mb);
    std::free(kept);
}

} // namespace
