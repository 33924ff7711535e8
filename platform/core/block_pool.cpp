#include "platform/core/block_pool.h"

#include <cstdint>
#include <new>

namespace ff {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGrain;

struct FreeBlock {
  FreeBlock* next;
};
// New blocks are cut one after another from slabs (never returned, as blocks never are). A block
// of a cache line or more starts on a line and takes whole lines: an object or component ending
// after a while is read from memory gone cold, line by line, and one that straddles a line more
// than it needs costs a miss more.
constexpr std::size_t kLine = 64;
constexpr std::size_t kSlabBytes = 64 * 1024;
struct Slab {
  char* next = nullptr;
  char* end = nullptr;
};
thread_local Slab gSlab;

void* Cut(std::size_t classBytes) {
  const std::size_t align = classBytes >= kLine ? kLine : BlockPool::kGrain;
  const std::size_t bytes = (classBytes + align - 1) / align * align;
  auto at = reinterpret_cast<std::uintptr_t>(gSlab.next);
  at = (at + align - 1) / align * align;
  if (!gSlab.next || at + bytes > reinterpret_cast<std::uintptr_t>(gSlab.end)) {
    gSlab.next = static_cast<char*>(::operator new (kSlabBytes, std::align_val_t{kLine}));
    gSlab.end = gSlab.next + kSlabBytes;
    at = reinterpret_cast<std::uintptr_t>(gSlab.next);
  }
  gSlab.next = reinterpret_cast<char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}
struct FreeLists {
  FreeBlock* head[kClasses] = {};
  std::size_t count[kClasses] = {};
};
thread_local FreeLists gLists;

std::size_t ClassOf(std::size_t size) {
  return (size + BlockPool::kGrain - 1) / BlockPool::kGrain - 1;
}
bool Pooled(std::size_t size) {
  return kPooled && size != 0 && size <= BlockPool::kLargest;
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (FreeBlock* b = gLists.head[c]) {
    gLists.head[c] = b->next;
    --gLists.count[c];
    return b;
  }
  return Cut((c + 1) * kGrain);
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!Pooled(size)) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(size);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = gLists.head[c];
  gLists.head[c] = b;
  ++gLists.count[c];
}

bool BlockPool::Enabled() {
  return kPooled;
}

std::size_t BlockPool::Spare(std::size_t size) {
  return Pooled(size) ? gLists.count[ClassOf(size)] : 0;
}

}  // namespace ff
