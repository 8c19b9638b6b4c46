#include "system/heap_policy.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

namespace makro {
namespace {

TEST(HeapPolicy, LongTextsComeFromTheHeap) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer brings its own allocator";
#endif
  KeepLongTextsInHeap();
  const std::string longText(std::size_t{64} << 20, 'x');
  // Not one block of its own mapping: the text sits in the heap, and its
  // pages stay there for the next one when it is freed.
  EXPECT_EQ(mallinfo2().hblks, 0u);
  EXPECT_EQ(longText.back(), 'x');
}

}  // namespace
}  // namespace makro
