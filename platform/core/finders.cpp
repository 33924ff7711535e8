#include "platform/core/finders.h"

#include <algorithm>
#include <tuple>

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

std::vector<size_t> SceneOrder(const std::vector<const Component*>& items) {
  // Each item's place: the root's index in the scene's roots, the child index at each level
  // below, then the component's index in its object; compared level by level, an object comes
  // before everything under it, as in a depth-first walk.
  struct Place {
    std::vector<size_t> path;
    size_t component = 0;
    size_t item = 0;
  };
  std::vector<Place> places(items.size());
  std::vector<const SceneObject*> rootOf(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    Place& p = places[i];
    p.item = i;
    const SceneObject* o = &items[i]->Object();
    const auto& components = o->Components();
    for (size_t c = 0; c < components.size(); ++c)
      if (components[c].get() == items[i]) p.component = c;
    for (const SceneObject* parent = o->Parent(); parent; o = parent, parent = o->Parent()) {
      const auto& children = parent->GetTransform().Children();
      p.path.push_back(static_cast<size_t>(std::find(children.begin(), children.end(), o) -
                                           children.begin()));
    }
    p.path.push_back(0);  // the root's index, filled in below
    std::reverse(p.path.begin(), p.path.end());
    rootOf[i] = o;
  }
  std::vector<const SceneObject*> wanted(rootOf);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<size_t> rootIndex(wanted.size(), 0);
  const std::vector<SceneObject*>& roots = Engine::Current().Roots();
  for (size_t r = 0; r < roots.size(); ++r) {
    auto it = std::lower_bound(wanted.begin(), wanted.end(), roots[r]);
    if (it != wanted.end() && *it == roots[r]) rootIndex[static_cast<size_t>(it - wanted.begin())] = r;
  }
  for (size_t i = 0; i < items.size(); ++i)
    places[i].path[0] = rootIndex[static_cast<size_t>(
        std::lower_bound(wanted.begin(), wanted.end(), rootOf[i]) - wanted.begin())];
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.path, a.component) < std::tie(b.path, b.component);
  });
  std::vector<size_t> order;
  order.reserve(places.size());
  for (const Place& p : places) order.push_back(p.item);
  return order;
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
