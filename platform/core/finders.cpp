#include "platform/core/finders.h"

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

std::vector<SceneObject*> FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    if (o.Tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

}  // namespace ff
