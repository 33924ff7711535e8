#pragma once
// Finders over the current engine's objects: by name or path, by tag, by component type. They see
// active objects only, in scene order (depth-first, roots in creation order).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace ff {

// A name, or a path of names joined by '/' starting at a root.
SceneObject* Find(std::string_view nameOrPath);
SceneObject* FindWithTag(std::string_view tag);
std::vector<SceneObject*> FindAllWithTag(std::string_view tag);

// FindWithTag for a caller asking every frame about a tag one object carries (the main camera):
// the object found last stands while the finders would still see it with the tag, so the scene
// is walked again only once it has gone, is inactive or is retagged.
class TagLookup {
 public:
  explicit TagLookup(std::string tag) : tag_(std::move(tag)) {}
  SceneObject* Find();

 private:
  std::string tag_;
  Ref<SceneObject> found_;
};

// object.Get<T>() for a component asking about its own object every frame: the component found
// last is still the object's first T while it is there and not removed (a T added later comes
// after it), so the object's list is searched again only once it has gone.
template <class T>
class ComponentLookup {
 public:
  T* Get(const SceneObject& object) {
    if (T* t = found_.Get(); t && !t->Removed() && &t->Object() == &object) return t;
    T* t = object.Get<T>();
    found_ = t;
    return t;
  }

 private:
  Ref<T> found_;
};

template <class T>
T* FindObjectOfType() {
  T* found = nullptr;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    found = o.Get<T>();
    return found == nullptr;
  });
  return found;
}

// Calls fn(T&) for each component of type T on the active objects, in scene order, building no
// list; fn must not add or remove components.
template <class T, class Fn>
void ForEachObjectOfType(Fn&& fn) {
  Engine::Current().ForEachObject([&](SceneObject& o) {
    for (const auto& c : o.Components())
      if (auto* t = ComponentAs<T>(c.get()); t && !c->Removed()) fn(*t);
    return true;
  });
}

// The order of items in the finders' walk (an object's components in their order, objects
// depth-first, roots in scene order): order gets the indices of items sorted so. The items'
// objects must be live objects of the current engine. Scratch space is kept between calls, so a
// steady caller allocates nothing.
void SceneOrder(const std::vector<const Component*>& items, std::vector<uint32_t>& order);

// Sorts live components of the current engine into the order the finders' walk meets them, so a
// type that keeps a list of its own can answer as FindObjectsOfType does without the walk.
template <class T>
void SortInSceneOrder(std::vector<T*>& items) {
  static thread_local std::vector<const Component*> base;
  static thread_local std::vector<uint32_t> order;
  static thread_local std::vector<T*> sorted;
  base.assign(items.begin(), items.end());
  SceneOrder(base, order);
  sorted.clear();
  for (uint32_t i : order) sorted.push_back(items[i]);
  items.assign(sorted.begin(), sorted.end());
}

template <class T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  ForEachObjectOfType<T>([&](T& t) { out.push_back(&t); });
  return out;
}

}  // namespace ff
