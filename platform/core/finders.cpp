#include "platform/core/finders.h"

#include <algorithm>

namespace ff {

SceneObject* Find(std::string_view nameOrPath) {
  SceneObject* found = nullptr;
  auto slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    Engine::Current().ForEachObject([&](SceneObject& o) {
      if (o.Name() == nameOrPath) found = &o;
      return found == nullptr;
    });
    return found;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  for (SceneObject* root : Engine::Current().Roots()) {
    if (root->Removed() || !root->ActiveInHierarchy() || root->Name() != first) continue;
    Transform* t = root->GetTransform().Find(rest);
    if (t && t->Object().ActiveInHierarchy()) return &t->Object();
  }
  return nullptr;
}

SceneObject* FindWithTag(std::string_view tag) {
  SceneObject* found = nullptr;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    if (o.Tag() == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

SceneObject* TagLookup::Find() {
  SceneObject* o = found_.Get();
  if (o && o->ActiveInHierarchy() && o->CompareTag(tag_)) return o;
  o = FindWithTag(tag_);
  found_ = o;
  return o;
}

void SceneOrder(const std::vector<const Component*>& items, std::vector<uint32_t>& order) {
  // Each item's place: the root's index in the scene's roots, the child index at each level
  // below, then the component's index in its object; compared level by level (a shorter path
  // first), an object comes before everything under it, as in a depth-first walk.
  struct Place {
    uint32_t begin = 0, length = 0;  // its path in the flat list
    uint32_t component = 0;
    uint32_t item = 0;
  };
  static thread_local std::vector<size_t> flat;
  static thread_local std::vector<Place> places;
  static thread_local std::vector<const SceneObject*> rootOf, wanted;
  static thread_local std::vector<size_t> rootIndex;
  flat.clear();
  places.clear();
  rootOf.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    Place p;
    p.item = static_cast<uint32_t>(i);
    p.begin = static_cast<uint32_t>(flat.size());
    const SceneObject* o = &items[i]->Object();
    const auto& components = o->Components();
    for (size_t c = 0; c < components.size(); ++c)
      if (components[c].get() == items[i]) p.component = static_cast<uint32_t>(c);
    for (const SceneObject* parent = o->Parent(); parent; o = parent, parent = o->Parent()) {
      const auto& children = parent->GetTransform().Children();
      flat.push_back(
          static_cast<size_t>(std::find(children.begin(), children.end(), o) - children.begin()));
    }
    flat.push_back(0);  // the root's index, filled in below
    std::reverse(flat.begin() + p.begin, flat.end());
    p.length = static_cast<uint32_t>(flat.size() - p.begin);
    places.push_back(p);
    rootOf.push_back(o);
  }
  wanted.assign(rootOf.begin(), rootOf.end());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // The roots are looked at from the newest, until every wanted one has its place: the items'
  // objects are mostly recent (zombies come and go), the scene's own roots come first and many.
  constexpr size_t kUnplaced = static_cast<size_t>(-1);
  rootIndex.assign(wanted.size(), kUnplaced);
  const std::vector<SceneObject*>& roots = Engine::Current().Roots();
  for (size_t r = roots.size(), left = wanted.size(); r-- > 0 && left > 0;) {
    auto it = std::lower_bound(wanted.begin(), wanted.end(), roots[r]);
    if (it == wanted.end() || *it != roots[r]) continue;
    size_t& place = rootIndex[static_cast<size_t>(it - wanted.begin())];
    if (place != kUnplaced) continue;  // the last place a root is listed at counts
    place = r;
    --left;
  }
  for (size_t& place : rootIndex)
    if (place == kUnplaced) place = 0;  // not among the roots: first
  for (size_t i = 0; i < places.size(); ++i)
    flat[places[i].begin] = rootIndex[static_cast<size_t>(
        std::lower_bound(wanted.begin(), wanted.end(), rootOf[i]) - wanted.begin())];
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    const auto pa = flat.begin() + a.begin, pb = flat.begin() + b.begin;
    if (std::lexicographical_compare(pa, pa + a.length, pb, pb + b.length)) return true;
    if (std::lexicographical_compare(pb, pb + b.length, pa, pa + a.length)) return false;
    return a.component < b.component;
  });
  order.clear();
  for (const Place& p : places) order.push_back(p.item);
}

std::vector<SceneObject*> FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    if (o.Tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

}  // namespace ff
