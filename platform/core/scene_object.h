#pragma once
// Scene objects: name, tag, layer, active switch, transform, components and children.
// Objects are made by the engine (SceneObject::Create, Copy of a Template) and ended by Remove;
// nothing is freed by hand.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math.h"

namespace ff {

class SceneObject;

// Position, rotation and scale relative to the parent, and the parent/children hierarchy.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& Object() const { return owner_; }

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat r);
  // Takes r as it is: for the animation, which has just normalized it exactly as
  // SetLocalRotation would (glm::normalize).
  void SetNormalizedLocalRotation(Quat r);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::Euler(degrees)); }

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }
  Vec3 LossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat r);
  void SetEulerAngles(Vec3 degrees) { SetRotation(math::Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat r);

  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;

  Mat4 LocalMatrix() const;
  Mat4 WorldMatrix() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;  // rotation only

  void Translate(Vec3 delta);      // in world space
  void Rotate(Vec3 eulerDegrees);  // in local space
  void LookAt(Vec3 worldTarget, Vec3 up = math::kUp);

  Transform* Parent() const;
  // Re-parents; with keepWorld the world position and rotation stay as they are.
  void SetParent(Transform* parent, bool keepWorld = true);
  Transform& Root();
  size_t ChildCount() const { return children_.size(); }
  Transform& Child(size_t i) const;
  const std::vector<SceneObject*>& Children() const { return children_; }
  // Direct child by exact name, or a path of names joined by '/'. Inactive children count.
  Transform* Find(std::string_view nameOrPath) const;
  bool IsChildOf(const Transform& other) const;  // true for itself too
  size_t SiblingIndex() const;

  // Bumped on every change of this transform or any ancestor; lets services cache poses.
  uint64_t Version() const;
  // The newest version of any transform: unchanged means no transform anywhere has moved.
  static uint64_t LatestVersion();

 private:
  friend class SceneObject;
  friend class Engine;
  void Touch() { version_ = ++latestVersion_; }
  Vec3 PositionUnderParent() const;
  void SetPositionUnderParent(Vec3 p);
  Quat RotationUnderParent() const;
  void SetRotationUnderParent(Quat r);
  static inline uint64_t latestVersion_ = 1;
  SceneObject& owner_;
  SceneObject* parent_ = nullptr;  // hierarchy links, kept right by the engine
  std::vector<SceneObject*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint64_t version_ = 1;
  mutable Mat4 world_{1};  // cached world matrix, valid while worldVersion_ == Version()
  mutable uint64_t worldVersion_ = 0;
};

class SceneObject : public Entity {
 public:
  // Makes a new active object at the root (or under parent) of the current scene.
  static SceneObject& Create(std::string name, SceneObject* parent = nullptr);

  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);  // 0 to 31

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool Removed() const { return removed_; }  // marked for removal at the end of the frame
  bool Kept() const;                         // kept across scene loads (itself or its root)

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  SceneObject* Parent() const { return transform_.parent_; }

  template <class T, class... Args>
  T& Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), OverriddenHooks<T>());
    return ref;
  }
  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->Removed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->Removed()) out.push_back(t);
    return out;
  }
  // Itself first, then its descendants depth-first; includeInactive also looks in inactive ones.
  template <class T>
  T* GetInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = Get<T>()) return t;
    for (SceneObject* child : transform_.children_)
      if (T* t = child->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAllInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetInParent() const {
    for (const SceneObject* o = this; o; o = o->Parent())
      if (T* t = o->Get<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  Component* FindComponent(std::string_view typeName) const;

 private:
  friend class Engine;
  friend class Transform;
  friend class Scheduler;
  explicit SceneObject(std::string&& name);  // objects are made by the thousand: one move
  void Attach(std::unique_ptr<Component> c, ComponentHooks hooks);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetAll<T>()) out.push_back(t);
    for (SceneObject* child : transform_.children_)
      child->CollectInChildren<T>(out, includeInactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool removed_ = false;
  bool destroyed_ = false;  // ended; its memory goes at the end of the removal flush
  bool kept_ = false;
  // It has owned a routine or a timer: only then has the scheduler anything to stop or cancel
  // when it ends or is switched off (most objects never own one, and each ask is a hash look-up).
  bool scheduled_ = false;
  bool owesFrames_ = false;  // a component of it has slept owing frames (see MarkRemoved)
  // Next to the switches: ending an object reads both, mostly from memory gone cold.
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t serial_ = 0;    // creation order, for scene order of roots
  size_t ownedIndex_ = 0;  // its entry in the engine's list of live objects
  Transform transform_{*this};
};

// Inline: walked once per collider and ancestor whenever physics places its shapes.
inline Transform* Transform::Parent() const {
  return parent_ ? &parent_->transform_ : nullptr;
}

inline bool Component::IsActiveAndEnabled() const {
  return run_.enabled && created_ && !run_.removed && object_->ActiveInHierarchy();
}

// Inline: the walkers turn and the animation poses bones every frame, and a quaternion handed
// to a call goes over in two halves that the callee reads back as one (a stalled load).
inline void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
inline void Transform::SetLocalRotation(Quat r) {
  localRotation_ = glm::normalize(r);
  Touch();
}
inline void Transform::SetNormalizedLocalRotation(Quat r) {
  localRotation_ = r;
  Touch();
}
inline Vec3 Transform::Position() const {
  return parent_ ? PositionUnderParent() : localPosition_;
}
inline void Transform::SetPosition(Vec3 p) {
  if (parent_) {
    SetPositionUnderParent(p);
    return;
  }
  localPosition_ = p;
  Touch();
}
inline Quat Transform::Rotation() const {
  return parent_ ? RotationUnderParent() : glm::normalize(localRotation_);
}
inline void Transform::SetRotation(Quat r) {
  if (parent_) {
    SetRotationUnderParent(r);
    return;
  }
  localRotation_ = glm::normalize(r);
  Touch();
}

inline uint64_t Transform::LatestVersion() {
  return latestVersion_;
}

inline uint64_t Transform::Version() const {
  uint64_t v = version_;
  for (SceneObject* p = parent_; p; p = p->transform_.parent_)
    v = std::max(v, p->transform_.version_);
  return v;
}

}  // namespace ff
