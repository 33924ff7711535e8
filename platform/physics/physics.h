#pragma once
// Physics queries of the current engine's physics world: ray casts (nearest or every collider
// along the ray), sphere casts, and the records that trigger and contact hooks receive.
// Queries see trigger colliders as well as solid ones, and objects where their transforms are now.
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"

namespace ff {

struct RayCastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;  // from the origin along the direction
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's attached body, if any
  Transform& GetTransform() const { return collider->GetTransform(); }
};

// A solid rigid body touching another collider; sent to both objects when the touch begins.
struct Contact {
  Ref<Collider> thisCollider;  // the receiving object's collider
  Ref<Collider> collider;      // the other one
  Ref<Rigidbody> rigidbody;    // the other one's body, if any
  Vec3 point{0};
  Vec3 normal{0};            // from the other collider towards this one
  Vec3 relativeVelocity{0};  // this body's velocity minus the other's
};

namespace Physics {
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Every collider along the ray within length, nearest first. A zero direction finds nothing.
std::vector<RayCastHit> RayCastAll(Vec3 origin, Vec3 direction, float length = kInfinity,
                                   LayerMask layerMask = Layers::kDefaultRayCastLayers);
// The nearest collider along the ray.
std::optional<RayCastHit> RayCast(Vec3 origin, Vec3 direction, float length = kInfinity,
                                  LayerMask layerMask = Layers::kDefaultRayCastLayers);
// Whether any collider along the ray is one `accept` takes (given the collider and `context`),
// for callers that need no more: colliders are looked at in no particular order, and the search
// ends at the first taken.
bool RayHitsAny(Vec3 origin, Vec3 direction, float length, LayerMask layerMask,
                bool (*accept)(const Collider&, const void* context), const void* context);
// The first collider a sphere of radius meets when swept from origin along direction; distance is
// how far the sphere's centre travelled. Colliders the sphere already overlaps at the start are
// not reported.
std::optional<RayCastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                     float length = kInfinity,
                                     LayerMask layerMask = Layers::kDefaultRayCastLayers);
Vec3 Gravity();
void SetGravity(Vec3 gravity);
}  // namespace Physics

}  // namespace ff
