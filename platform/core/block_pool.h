#pragma once
// Memory for scene objects and components, reused block by block: the game makes and ends them by
// the thousand (every kill builds two bodies of some thirty objects each), and a list of freed
// blocks per size hands one back for a few instructions where the general heap takes a hundred or
// more. Blocks go back to the list, never to the heap; the lists are per thread. New blocks are cut
// from larger slabs, those of a cache line or more on line boundaries. Sizes above kLargest, and
// every block in sanitizer builds (so freed memory stays poisoned), use the heap.
#include <cstddef>

namespace ff {

class BlockPool {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;

  static void* Allocate(std::size_t size);
  // size is what Allocate was asked for (the sized delete of the block's most derived type).
  static void Free(void* block, std::size_t size) noexcept;
  // Blocks waiting on this thread's list of the size class of size.
  static std::size_t Spare(std::size_t size);
  static bool Enabled();  // false in sanitizer builds
};

}  // namespace ff
