#include "platform/core/block_pool.h"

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
  return ::operator new((c + 1) * kGrain);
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
