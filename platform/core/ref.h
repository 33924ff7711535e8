#pragma once
// Generation-checked weak handles. Every reference from one object to another is a Ref<T>: it
// reads as empty once its target has been removed (at the end of the frame of its removal).
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/core/block_pool.h"

namespace ff {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live entity
  friend bool operator==(Handle, Handle) = default;
};

// Base of everything a Ref can point at (scene objects and components). The engine's registry
// maps a handle to the live entity; the handle is fixed for the entity's lifetime.
class Entity {
 public:
  Entity() = default;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() = default;
  Handle GetHandle() const { return handle_; }

  // Objects and components live in reused blocks (see BlockPool); over-aligned types use the heap.
  static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(p, align);  // the unsized form: clang declares the sized one only on request
  }

 private:
  friend class Engine;
  Handle handle_;
};

namespace detail {
struct RegistrySlot {
  Entity* entity = nullptr;
  uint32_t generation = 0;
};
// The current engine's registry, which that engine keeps up to date: refs are read many times a
// frame, so the look-up is inline.
struct Registry {
  const RegistrySlot* slots = nullptr;
  uint32_t size = 0;
};
extern Registry gRegistry;
}  // namespace detail

// Registry lookup in the current engine. Returns nullptr for a stale or empty handle.
inline Entity* ResolveHandle(Handle h) {
  const detail::Registry& r = detail::gRegistry;
  if (h.index >= r.size) return nullptr;
  const detail::RegistrySlot& s = r.slots[h.index];
  return s.generation == h.generation ? s.entity : nullptr;
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? EntityOf(target)->GetHandle() : Handle{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (handle_.generation == 0) return nullptr;
    Entity* e = ResolveHandle(handle_);
    if (!e) return nullptr;
    if constexpr (std::is_base_of_v<Entity, T>) {
      return static_cast<T*>(e);  // a handle names one entity for its whole life
    } else {
      return dynamic_cast<T*>(e);
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { handle_ = {}; }
  Handle GetHandle() const { return handle_; }

 private:
  static const Entity* EntityOf(const T* p) {
    if constexpr (std::is_base_of_v<Entity, T>) {
      return p;
    } else {
      return dynamic_cast<const Entity*>(p);
    }
  }
  Handle handle_;
};

}  // namespace ff
