#pragma once
// The engine service that keeps the Bullet world in step with the scene: colliders and rigid
// bodies register while enabled; before each step (and before a query, when anything moved) the
// poses of moved objects are copied in; each step integrates the bodies, writes their poses back,
// then dispatches trigger enter / exit (once per pair, judged on the exact shapes) and the
// beginning of solid contacts. The Bullet types stay in the implementation (physics_world_local.h).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/service.h"
#include "platform/math/math.h"
#include "platform/physics/layers.h"

namespace ff {

class Collider;
class Rigidbody;
struct RayCastHit;
struct WorldShape;

class PhysicsWorld : public EngineService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void PhysicsStep(float dt) override;
  int Order() const override { return -100; }

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);  // sends trigger exits for its current pairs
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);

  std::vector<RayCastHit> RayCastAll(Vec3 origin, Vec3 direction, float length, LayerMask mask);
  std::optional<RayCastHit> RayCast(Vec3 origin, Vec3 direction, float length, LayerMask mask);
  // Whether any collider along the ray (as RayCastAll finds them) is one `accept` takes (given
  // the collider and `context`): looked at in no particular order, stopping at the first taken.
  bool RayHitsAny(Vec3 origin, Vec3 direction, float length, LayerMask mask,
                  bool (*accept)(const Collider&, const void* context), const void* context);
  std::optional<RayCastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float length,
                                       LayerMask mask);
  // Sweeps a shape (at its pose) along direction; ignore and, with solidOnly, triggers are passed.
  // With startTouches a surface touched at the start and moved into is a hit at distance 0.
  std::optional<RayCastHit> ShapeCast(const WorldShape& shape, Vec3 direction, float length,
                                      LayerMask mask, const Collider* ignore, bool solidOnly,
                                      bool startTouches = false);

  // The shape the world holds for a registered collider (synced first), or nullptr.
  const WorldShape* CachedShape(const Collider& c);
  size_t ColliderCount() const;
  // Trigger pairs currently in contact (entered and not yet exited).
  size_t TriggerPairCount() const;
  // Bodies without colliders, which the step moves by Bullet's arithmetic outside Bullet.
  size_t BodiesSteppedOutside() const;

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  std::array<std::string, Layers::kCount>& LayerNames() { return layerNames_; }

 private:
  friend struct PhysicsWorldInternals;  // tests compare the world's own state
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
  std::array<std::string, Layers::kCount> layerNames_;
};

}  // namespace ff
