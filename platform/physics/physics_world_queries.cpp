// Queries: ray casts (nearest or all, exact on each shape) through the broadphase, and shape
// sweeps through Bullet; the Physics functions ask the current engine's world.

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_local.h"

namespace ff {

using namespace physics_local;

namespace {
// Ceiling that RayArguments puts on every query length. An infinite length becomes 1e6, so
// ShapeCast's end pose stays finite: infinity times a zero direction component would give NaN.
constexpr float kMaxRayLength = 1e6f;

// Normalizes the direction and clamps the length in place. False makes the callers report no hit.
// Writing the test as !(length >= 0) also turns away a NaN length, while a length of 0 passes.
bool RayArguments(Vec3& direction, float& length) {
  direction = math::Normalized(direction);
  if (direction == Vec3(0) || !(length >= 0) || glm::any(glm::isnan(direction))) return false;
  length = std::min(length, kMaxRayLength);
  return true;
}
}  // namespace

namespace {

// Strict comparison: hits at equal distances count as equivalent, so their order is left to the
// sort. RayCast has to allow for that.
bool Nearer(const RayCastHit& a, const RayCastHit& b) {
  return a.distance < b.distance;
}

}  // namespace

// Shared walk behind the ray queries. The broadphase proposes objects, then each collider on them
// that passes the mask gets an exact shape test. A hit callback returning true ends the walk, and
// that is also what the function returns. Hits arrive in tree order, not by distance.
template <class Fn>
bool PhysicsWorld::Impl::WalkRayHits(Vec3 origin, Vec3 direction, float length, LayerMask mask,
                                     Fn&& hit) {
  SyncForQuery();
  bool ended = false;
  auto collider = [&](ColliderRec& r) {
    // ForProxy isn't told to stop, so this check keeps further colliders of the same object from
    // reaching the callback once it has returned true.
    if (ended || !(Layers::Bit(r.c->Object().Layer()) & mask)) return;
    float d;
    Vec3 n;
    if (!r.shape.RayCast(origin, direction, length, d, n)) return;
    ended = hit(r, d, n);
  };
  RayWalk ray;
  ray.from = ToBt(origin);
  const btVector3 d = ToBt(direction);
  for (int i = 0; i < 3; ++i) {
    // A zero component gets a huge value instead of a division by zero. Direction (0, 0, -1) gives
    // inverses (large, large, -1) and signs (0, 0, 1).
    ray.inverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
    ray.signs[i] = ray.inverse[i] < 0;
  }
  ray.lambdaMax = length;
  WalkRay(broadphase, ray, rayStack, [&](const btDbvtNode* leaf) {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    ForProxy(static_cast<const btCollisionObject*>(proxy->m_clientObject), collider);
    return ended;
  });
  return ended;
}

// Every collider the ray meets, in the broadphase's order (direction of length 1, length in range).
void PhysicsWorld::Impl::CollectRayHits(Vec3 origin, Vec3 direction, float length, LayerMask mask,
                                        std::vector<RayCastHit>& hits) {
  WalkRayHits(origin, direction, length, mask, [&](ColliderRec& r, float d, Vec3 n) {
    RayCastHit& h = hits.emplace_back();
    // The distance can be used directly as the ray parameter because RayArguments made the
    // direction length 1.
    h.point = origin + direction * d;
    h.normal = n;
    h.distance = d;
    h.collider = r.c;
    // A negative body index means the record names no entry in bodies, so the collider itself is
    // asked.
    if (r.body >= 0)
      h.rigidbody = bodies[static_cast<size_t>(r.body)]->b;
    else
      h.rigidbody = r.c->AttachedRigidbody();
    // Never ends the walk, so all hits are gathered.
    return false;
  });
}

std::vector<RayCastHit> PhysicsWorld::RayCastAll(Vec3 origin, Vec3 direction, float length,
                                                 LayerMask mask) {
  std::vector<RayCastHit> hits;
  if (!RayArguments(direction, length)) return hits;
  impl_->CollectRayHits(origin, direction, length, mask, hits);
  std::sort(hits.begin(), hits.end(), Nearer);
  return hits;
}

// Stops at the first hit that accept approves, which need not be the nearest one. As accept is a
// plain function pointer, any state it needs travels through context.
bool PhysicsWorld::RayHitsAny(Vec3 origin, Vec3 direction, float length, LayerMask mask,
                              bool (*accept)(const Collider&, const void* context),
                              const void* context) {
  if (!RayArguments(direction, length)) return false;
  return impl_->WalkRayHits(
      origin, direction, length, mask,
      [&](Impl::ColliderRec& r, float, Vec3) { return accept(*r.c, context); });
}

// Finds the nearest hit in linear time and sorts only when the minimum alone can't settle which
// hit RayCastAll would put first.
std::optional<RayCastHit> PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float length,
                                                LayerMask mask) {
  if (!RayArguments(direction, length)) return std::nullopt;
  std::vector<RayCastHit>& hits = impl_->rayHits;  // kept: a cast reuses the last one's storage
  hits.clear();
  impl_->CollectRayHits(origin, direction, length, mask, hits);
  if (hits.empty()) return std::nullopt;
  // The first of RayCastAll's order: the one nearest hit; when hits are equally near (or a
  // distance is not a number), the one that the same sort puts first.
  auto nearest = std::min_element(hits.begin(), hits.end(), Nearer);
  const float d = nearest->distance;
  // The nearest hit counts itself, so 1 means it is unique. Distances 3, 2, 5 give ties = 1 and
  // return at once; 2, 2, 5 give ties = 2 and go on to the sort.
  size_t ties = 0;
  bool ordered = true;
  for (const RayCastHit& h : hits) {
    if (h.distance == d)
      ++ties;
    else if (!(h.distance > d))
      ordered = false;
  }
  if (ties == 1 && ordered) return *nearest;
  std::sort(hits.begin(), hits.end(), Nearer);
  return hits.front();
}

// Triggers are reported too, since solidOnly is false. With startTouches false, a collider the
// sphere already overlaps at its origin gives no hit at the start.
std::optional<RayCastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float length, LayerMask mask) {
  if (!(radius > 0)) return std::nullopt;
  WorldShape sphere;
  sphere.kind = ShapeKind::Sphere;
  sphere.position = origin;
  sphere.radius = radius;
  return ShapeCast(sphere, direction, length, mask, nullptr, false, false);
}

// Moves the shape along the direction without turning it and returns the nearest accepted hit. The
// callback filters twice: by whole object before the sweep test, then by the single collider that
// was hit.
std::optional<RayCastHit> PhysicsWorld::ShapeCast(const WorldShape& shape, Vec3 direction,
                                                  float length, LayerMask mask,
                                                  const Collider* ignore, bool solidOnly,
                                                  bool startTouches) {
  if (!RayArguments(direction, length)) return std::nullopt;
  Impl& m = *impl_;
  m.SyncForQuery();
  struct Cb : btCollisionWorld::ConvexResultCallback {
    Impl* m;
    LayerMask mask;
    const Collider* ignore;
    bool solidOnly;
    bool startTouches;
    Vec3 dir;
    Impl::ColliderRec* best = nullptr;
    Vec3 point{0}, normal{0};
    bool Accepts(const Impl::ColliderRec& r) const {
      return r.c != ignore && !(solidOnly && r.trigger) &&
             (Layers::Bit(r.c->Object().Layer()) & mask);
    }
    // One object can stand for several colliders, so it is let through if any of them is
    // acceptable; addSingleResult then checks the one actually hit.
    bool needsCollision(btBroadphaseProxy* p) const override {
      bool any = false;
      m->ForProxy(static_cast<const btCollisionObject*>(p->m_clientObject),
                  [&](Impl::ColliderRec& r) { any = any || Accepts(r); });
      return any;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      // For a compound shape Bullet puts the child's index in m_triangleIndex; -1 says there is no
      // child information.
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Impl::ColliderRec* rec = m->MemberOf(r.m_hitCollisionObject, child);
      // Leaving the closest fraction untouched lets the sweep still find hits behind a rejected
      // collider.
      if (!rec || !Accepts(*rec)) return m_closestHitFraction;
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
      // A hit at the very start is an overlap the shape began in, unless touches count and the
      // shape moves into the surface.
      if (r.m_hitFraction <= 1e-6f && !(startTouches && n.dot(ToBt(dir)) < 0))
        return m_closestHitFraction;
      // Lowering the fraction makes Bullet pass over anything farther, so the last hit stored in
      // best is the nearest.
      m_closestHitFraction = r.m_hitFraction;
      best = rec;
      // Used as a world position as it stands, unlike the normal, which may need rotating first.
      point = FromBt(r.m_hitPointLocal);
      normal = FromBt(n);
      return r.m_hitFraction;
    }
  } cb;
  cb.m = &m;
  cb.mask = mask;
  cb.ignore = ignore;
  cb.solidOnly = solidOnly;
  cb.startTouches = startTouches;
  cb.dir = direction;
  // Owns the Bullet shape until the sweep is over. MakeShape must yield a convex shape here, as
  // the static_cast below doesn't check.
  std::unique_ptr<btCollisionShape> cast = MakeShape(shape);
  btTransform from = Pose(shape.position, shape.rotation);
  btTransform to = Pose(shape.position + direction * length, shape.rotation);
  m.world.convexSweepTest(static_cast<btConvexShape*>(cast.get()), from, to, cb);
  if (!cb.best) return std::nullopt;
  RayCastHit h;
  // The fraction is relative to the clamped length: a request of 1e7 is swept over 1e6, so a
  // fraction of 0.5 means a distance of 5e5.
  h.distance = cb.m_closestHitFraction * length;
  h.point = cb.point;
  h.normal = math::Normalized(cb.normal);
  h.collider = cb.best->c;
  h.rigidbody = cb.best->c->AttachedRigidbody();
  return h;
}

// ---------------------------------------------------------------- facade

namespace Physics {
namespace {
// Looked up on each call rather than cached, so the functions below follow whichever engine is
// current.
PhysicsWorld& World() {
  return Engine::Current().Service<PhysicsWorld>();
}
}  // namespace
std::vector<RayCastHit> RayCastAll(Vec3 origin, Vec3 direction, float length, LayerMask layerMask) {
  return World().RayCastAll(origin, direction, length, layerMask);
}
std::optional<RayCastHit> RayCast(Vec3 origin, Vec3 direction, float length, LayerMask layerMask) {
  return World().RayCast(origin, direction, length, layerMask);
}
bool RayHitsAny(Vec3 origin, Vec3 direction, float length, LayerMask layerMask,
                bool (*accept)(const Collider&, const void* context), const void* context) {
  return World().RayHitsAny(origin, direction, length, layerMask, accept, context);
}
std::optional<RayCastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float length,
                                     LayerMask layerMask) {
  return World().SphereCast(origin, radius, direction, length, layerMask);
}
Vec3 Gravity() {
  return World().Gravity();
}
void SetGravity(Vec3 gravity) {
  World().SetGravity(gravity);
}
}  // namespace Physics

}  // namespace ff
