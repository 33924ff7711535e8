#pragma once
// Box, sphere and capsule colliders. A collider is a shape on its object, placed by the object's
// transform (and scaled by its scale) with a centre offset in the object's space. Colliders join
// the physics world while enabled and active; a trigger collider reports overlaps instead of
// blocking. Moves are seen at once; a changed shape field counts from the next physics step.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace ff {

class PhysicsWorld;
class Rigidbody;
struct RayCastHit;

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape in world space.
struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 position{0};  // world centre
  Quat rotation{1, 0, 0, 0};
  Vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;     // sphere and capsule
  float halfSegment = 0;   // capsule: half the distance between its end-sphere centres
  int axis = 1;            // capsule: 0 x, 1 y, 2 z (in the object's space)

  // Exact ray test; direction must have length 1. A ray that starts inside the shape misses it.
  bool RayCast(Vec3 origin, Vec3 direction, float maxDistance, float& distance, Vec3& normal) const;
  // Smallest world box around the shape.
  void Bounds(Vec3& min, Vec3& max) const;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0};

  virtual ShapeKind Kind() const = 0;
  // The rigid body that moves this collider: on its object or the nearest ancestor.
  Rigidbody* AttachedRigidbody() const;
  // The shape where the collider is now (from the current transform).
  WorldShape ComputeWorldShape() const;
  // Ray test against this collider alone, layers and triggers aside.
  bool RayCast(Vec3 origin, Vec3 direction, float maxDistance, RayCastHit& hit) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnRemove() override;
  void Describe(Inspector& out) const override;

 protected:
  // Shape parameters in the object's space, before scale.
  virtual void FillShape(WorldShape& shape, Vec3 scale) const = 0;
  // The fields FillShape reads: while they (and the scale) are equal, so is the shape it fills.
  struct ShapeFields {
    float a = 0, b = 0, c = 0;
    int d = 0;
    bool operator==(const ShapeFields&) const = default;
  };
  virtual ShapeFields Fields() const = 0;

 private:
  friend class PhysicsWorld;
  int proxy_ = -1;                 // the physics world's record of this collider while registered
  PhysicsWorld* world_ = nullptr;  // the world it is registered in
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1};
  ShapeKind Kind() const override { return ShapeKind::Box; }
  void Describe(Inspector& out) const override;

 protected:
  void FillShape(WorldShape& shape, Vec3 scale) const override;
  ShapeFields Fields() const override { return {size.x, size.y, size.z, 0}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeKind Kind() const override { return ShapeKind::Sphere; }
  void Describe(Inspector& out) const override;

 protected:
  void FillShape(WorldShape& shape, Vec3 scale) const override;
  ShapeFields Fields() const override { return {radius, 0, 0, 0}; }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // axis: 0 x, 1 y, 2 z
  ShapeKind Kind() const override { return ShapeKind::Capsule; }
  void Describe(Inspector& out) const override;

 protected:
  void FillShape(WorldShape& shape, Vec3 scale) const override;
  ShapeFields Fields() const override { return {radius, height, 0, direction}; }
};

}  // namespace ff
