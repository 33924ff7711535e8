// Structure and sync: colliders and bodies registering, each collider placed standalone or in its
// body's compound, and the poses of moved objects copied in before a step or a query.

#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "platform/core/engine.h"
#include "platform/math/lanes.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world_local.h"
#include "platform/physics/rigidbody.h"

namespace ff {

using namespace physics_local;

namespace {

// A standalone collider's broadphase box is this much larger than its shape, so small moves (a
// walk, an animated bone) leave the broadphase as it is; exact tests use the shape's real pose.
constexpr float kBoundsSlack = 0.3f;

bool SameDimensions(const WorldShape& a, const WorldShape& b) {
  return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
         a.halfSegment == b.halfSegment && a.axis == b.axis;
}

#if defined(__SSE2__)
// Four-lane forms of glm's vector and quaternion products, each lane computing exactly glm's
// expression in glm's order (no fused operations), so the results are glm's to the bit.
// Vectors are (x, y, z, 0), quaternions (x, y, z, w).
inline __m128 Lanes(Vec3 v) {
  return _mm_set_ps(0.0f, v.z, v.y, v.x);
}
// A quaternion's lanes are loaded as they lie in memory (lanes::Load): one load instead of four,
// and the swizzles below then shuffle a register rather than rebuild it.
using lanes::Load;
template <int X, int Y, int Z, int W>
inline __m128 Swizzle(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(W, Z, Y, X));
}
// glm::cross: (a.y b.z - b.y a.z, a.z b.x - b.z a.x, a.x b.y - b.x a.y).
inline __m128 Cross(__m128 a, __m128 b) {
  return _mm_sub_ps(_mm_mul_ps(Swizzle<1, 2, 0, 3>(a), Swizzle<2, 0, 1, 3>(b)),
                    _mm_mul_ps(Swizzle<1, 2, 0, 3>(b), Swizzle<2, 0, 1, 3>(a)));
}
// glm's quaternion * vector: v + ((uv * w) + uuv) * 2, uv = cross(q.xyz, v), uuv = cross(q.xyz,
// uv). The w lane of q meets only zeros in the crosses, so the result's w lane stays 0.
inline __m128 Rotate(__m128 q, __m128 v) {
  const __m128 uv = Cross(q, v);
  const __m128 uuv = Cross(q, uv);
  return _mm_add_ps(
      v, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(uv, Swizzle<3, 3, 3, 3>(q)), uuv), _mm_set1_ps(2.0f)));
}
// glm's quaternion product p * q, lane by lane:
//   x = p.w q.x + p.x q.w + p.y q.z - p.z q.y   (y and z alike)
//   w = p.w q.w - p.x q.x - p.y q.y - p.z q.z   (a - b is a + -b exactly: w's first two terms
//   negated)
inline __m128 Multiply(__m128 p, __m128 q) {
  const __m128 negW = _mm_set_ps(-0.0f, 0.0f, 0.0f, 0.0f);
  const __m128 a = _mm_mul_ps(Swizzle<3, 3, 3, 3>(p), q);
  const __m128 b = _mm_xor_ps(_mm_mul_ps(Swizzle<0, 1, 2, 0>(p), Swizzle<3, 3, 3, 0>(q)), negW);
  const __m128 c = _mm_xor_ps(_mm_mul_ps(Swizzle<1, 2, 0, 1>(p), Swizzle<2, 0, 1, 1>(q)), negW);
  const __m128 d = _mm_mul_ps(Swizzle<2, 0, 1, 2>(p), Swizzle<1, 2, 0, 2>(q));
  return _mm_sub_ps(_mm_add_ps(_mm_add_ps(a, b), c), d);
}
#endif

}  // namespace

namespace physics_local {

// The world centre and rotation of a collider's shape and its transform's world scale, in one walk
// up its ancestors (inlined: every moved collider takes it each step): the centre goes through each
// local scale, rotation and position in turn (what the world matrix does, without building one per
// ancestor); rotation and scale compose as Transform::Rotation and LossyScale do. With SSE the walk
// runs on four lanes, to the same bits.
[[gnu::always_inline]] inline void PlaceCentre(const Transform& leaf, Vec3 centre, Vec3& position,
                                               Quat& rotation, Vec3& scale) {
#if defined(__SSE2__)
  __m128 p = Lanes(centre);
  __m128 r = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  __m128 k = _mm_set_ps(1.0f, 1.0f, 1.0f, 1.0f);
  for (const Transform* t = &leaf; t; t = t->Parent()) {
    const Quat lq = t->LocalRotation();
    const __m128 lr = Load(lq);
    const __m128 ls = Lanes(t->LocalScale());
    p = _mm_add_ps(Lanes(t->LocalPosition()), Rotate(lr, _mm_mul_ps(ls, p)));
    r = Multiply(lr, r);
    k = _mm_mul_ps(k, ls);
  }
  alignas(16) float out[3][4];
  _mm_store_ps(out[0], p);
  _mm_store_ps(out[1], r);
  _mm_store_ps(out[2], k);
  position = Vec3(out[0][0], out[0][1], out[0][2]);
  rotation = glm::normalize(Quat(out[1][3], out[1][0], out[1][1], out[1][2]));
  scale = Vec3(out[2][0], out[2][1], out[2][2]);
#else
  Vec3 p = centre;
  Quat r{1, 0, 0, 0};
  scale = Vec3(1);
  for (const Transform* t = &leaf; t; t = t->Parent()) {
    const Quat lr = t->LocalRotation();
    const Vec3 ls = t->LocalScale();
    p = t->LocalPosition() + lr * (ls * p);
    r = lr * r;
    scale *= ls;
  }
  position = p;
  rotation = glm::normalize(r);
#endif
}

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      Vec3 h = glm::max(s.halfExtents, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    case ShapeKind::Capsule: {
      float r = std::max(s.radius, 1e-4f), h = 2 * s.halfSegment;
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

namespace {
bool StaysFixed(int group) {
  return (group & (kGroupSolid | kGroupTrigger)) != 0;
}
constexpr int kNoTree = -1;  // the stage of a proxy kept in no tree
}  // namespace

// As the base makes a proxy, but a standalone collider's goes straight into the fixed tree.
btBroadphaseProxy* ColliderBroadphase::createProxy(const btVector3& aabbMin,
                                                   const btVector3& aabbMax, int shapeType,
                                                   void* userPtr, int group, int mask,
                                                   btDispatcher* dispatcher) {
  const bool inNoTree = group == 0 && mask == 0;
  if (!StaysFixed(group) && !inNoTree) {
    ManyChanged(aabbMin, aabbMax);
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask,
                                         dispatcher);
  }
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);  // destroyProxy frees it
  proxy->m_uniqueId = ++m_gid;
  if (inNoTree) {
    proxy->stage = kNoTree;
    proxy->leaf = nullptr;
    return proxy;
  }
  proxy->stage = STAGECOUNT;
  proxy->leaf = m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
  Changed(proxy->leaf->volume);
  // The fixed tree's list of proxies (the base walks its stage lists by links[1]).
  btDbvtProxy*& list = m_stageRoots[STAGECOUNT];
  proxy->links[0] = nullptr;
  proxy->links[1] = list;
  if (list) list->links[0] = proxy;
  list = proxy;
  return proxy;
}

void ColliderBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (proxy->stage != kNoTree) {
    if (proxy->stage == STAGECOUNT)
      Changed(proxy->leaf->volume);
    else
      manyChanged = true;  // its box was looked at when it came
    btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
    return;
  }
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);  // none: it meets nothing
  proxy->~btDbvtProxy();
  btAlignedFree(proxy);
}

// A standalone collider's box moves within the fixed tree; bodies' boxes as the base moves them.
// The step's pass over the moving tree finds the bodies a moved collider now meets, and its
// clean-up drops the pairs whose boxes parted.
void ColliderBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                                 const btVector3& aabbMax, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (proxy->stage == kNoTree) {
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    return;
  }
  if (proxy->stage != STAGECOUNT || !StaysFixed(proxy->m_collisionFilterGroup)) {
    ManyChanged(aabbMin, aabbMax);
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  Changed(proxy->leaf->volume);
  Changed(box);
  m_sets[FIXED_SET].update(proxy->leaf, box);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  m_needcleanup = true;
}

}  // namespace physics_local

PhysicsWorld::Impl::Impl() {
  world.setForceUpdateAllAabbs(false);
  // Moved boxes look for new pairs when the world steps, not at every move: moving colliders
  // without bodies (a crowd of zombies) would otherwise search the tree on each box update,
  // though those pairs matter only to a step, which doesn't run while there are no bodies.
  broadphase.m_deferedcollide = true;
}

PhysicsWorld::Impl::~Impl() {
  for (auto& r : colliders)
    if (r && r->inWorld) world.removeCollisionObject(&r->object);
  for (auto& b : bodies)
    if (b && b->inWorld) world.removeRigidBody(b->body.get());
}

// ---------------------------------------------------------------- structure

inline void PhysicsWorld::Impl::Detach(ColliderRec& r) {
  if (r.inWorld) {
    if (r.trigger) std::erase(triggersInWorld, r.object.getUserIndex());
    world.removeCollisionObject(&r.object);
  }
  r.inWorld = false;
}

inline void PhysicsWorld::Impl::AttachStandalone(ColliderRec& r, int index) {
  r.object.setCollisionShape(r.btShape.get());
  r.object.setWorldTransform(Pose(r.shape.position, r.shape.rotation));
  r.object.setUserIndex(index);
  r.object.setUserIndex2(kColliderTag);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object.setCollisionFlags(flags);
  // Bullet would otherwise redo the broadphase box of every collider each step; the boxes of
  // standalone colliders are kept by UpdateBounds. Contacts with bodies are unaffected: a
  // pair is tested while either side is active, and bodies always are.
  r.object.forceActivationState(DISABLE_SIMULATION);
  world.addCollisionObject(&r.object, r.trigger ? kGroupTrigger : kGroupSolid,
                           r.trigger ? 0 : kGroupBody);
  r.inWorld = true;
  r.boundsSet = false;
  r.poseStamp = ++stampCounter;
  if (r.trigger) {
    triggersInWorld.insert(std::lower_bound(triggersInWorld.begin(), triggersInWorld.end(), index),
                           index);
    r.nearbyKept = false;
  }
}

// Keeps the broadphase box of a standalone collider around its shape, moving it only when the
// shape leaves it (the box Bullet itself would set, plus slack). Inlined: it runs for every moved
// collider on every step, and most often ends at the first check.
[[gnu::always_inline]] inline void PhysicsWorld::Impl::UpdateBounds(ColliderRec& r) {
  btVector3 lo, hi;
#if defined(__SSE2__)
  if (!plainSync) {
    __m128 l, h;
    r.quick.Padded(*r.btShape, r.object.getWorldTransform(), gContactBreakingThreshold, l, h);
    // Inside when every lane has fatMin <= lo and hi <= fatMax (false for a NaN, as below).
    const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(&r.fatMin[0]), l),
                                     _mm_cmple_ps(h, _mm_loadu_ps(&r.fatMax[0])));
    if (r.boundsSet && (_mm_movemask_ps(inside) & 7) == 7) return;
    alignas(16) float out[2][4];
    _mm_store_ps(out[0], l);
    _mm_store_ps(out[1], h);
    lo.setValue(out[0][0], out[0][1], out[0][2]);
    hi.setValue(out[1][0], out[1][1], out[1][2]);
  } else
#endif
  {
    ShapeAabb(*r.btShape, r.object.getWorldTransform(), lo, hi);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold,
                        gContactBreakingThreshold);
    lo -= pad;
    hi += pad;
    if (r.boundsSet && r.fatMin.x() <= lo.x() && r.fatMin.y() <= lo.y() && r.fatMin.z() <= lo.z() &&
        hi.x() <= r.fatMax.x() && hi.y() <= r.fatMax.y() && hi.z() <= r.fatMax.z())
      return;
  }
  const btVector3 slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
  r.fatMin = lo - slack;
  r.fatMax = hi + slack;
  r.boundsSet = true;
  broadphase.setAabb(r.object.getBroadphaseHandle(), r.fatMin, r.fatMax, &dispatcher);
}

inline void PhysicsWorld::Impl::DetachBody(BodyRec& b) {
  if (b.inWorld) world.removeRigidBody(b.body.get());
  b.inWorld = false;
  b.outside = false;
}

// Rebuilds a dynamic body around its member colliders, keeping its pose and velocities.
void PhysicsWorld::Impl::BuildBody(BodyRec& br, int index) {
  Rigidbody& rb = *br.b;
  Transform& t = rb.GetTransform();
  Vec3 pos = t.Position();
  Quat rot = t.Rotation();
  btVector3 lin = ToBt(rb.velocity), ang = ToBt(rb.angularVelocity);
  DetachBody(br);
  br.compound = std::make_unique<btCompoundShape>();
  Quat inv = glm::conjugate(rot);
  for (size_t i = 0; i < br.members.size(); ++i) {
    ColliderRec& m = *colliders[static_cast<size_t>(br.members[i])];
    m.child = static_cast<int>(i);
    br.compound->addChildShape(Pose(inv * (m.shape.position - pos), inv * m.shape.rotation),
                               m.btShape.get());
  }
  btCollisionShape* shape = br.compound.get();
  if (br.members.empty()) {
    br.placeholder = std::make_unique<btSphereShape>(0.01f);
    shape = br.placeholder.get();
  }
  br.mass = std::max(rb.mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (br.members.empty()) {
    inertia = btVector3(1, 1, 1) * (0.1f * br.mass);
  } else {
    shape->calculateLocalInertia(br.mass, inertia);
  }
  btRigidBody::btRigidBodyConstructionInfo info(br.mass, nullptr, shape, inertia);
  info.m_startWorldTransform = Pose(pos, rot);
  br.body = std::make_unique<btRigidBody>(info);
  br.pushed = {};  // a new body has none of the settings given to the old one
  br.body->setUserIndex(index);
  br.body->setUserIndex2(kBodyTag);
  br.body->setActivationState(DISABLE_DEACTIVATION);
  br.body->setLinearVelocity(lin);
  br.body->setAngularVelocity(ang);
  if (br.members.empty())
    br.body->setCollisionFlags(br.body->getCollisionFlags() |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
  world.addRigidBody(br.body.get(), br.members.empty() ? 0 : kGroupBody,
                     br.members.empty() ? 0 : (kGroupBody | kGroupSolid));
  br.inWorld = true;
  // Without colliders it meets nothing: the step moves it by the same arithmetic for much less.
  br.outside = br.members.empty() && stepOutsideBullet && world.StepOutsideFromNowOn(*br.body);
  br.version = t.Version();
  br.dirty = false;
}

// The body whose compound a solid collider on the object belongs in, or -1.
int PhysicsWorld::Impl::OwnerOf(const std::vector<std::pair<const SceneObject*, int>>& owners,
                                const SceneObject& o) {
  // Each object is listed once: its place is found by the object alone.
  auto it =
      std::lower_bound(owners.begin(), owners.end(), &o,
                       [](const auto& owner, const SceneObject* x) { return owner.first < x; });
  return it != owners.end() && it->first == &o ? it->second : -1;
}

// Puts each collider where it belongs (standalone, or in its dynamic body's compound) and
// rebuilds the bodies whose members or switches changed. Untouched colliders stay as they are.
void PhysicsWorld::Impl::RebuildStructure() {
  structureDirty = false;
  std::vector<std::vector<int>>& members = bodyMembers;
  members.resize(bodies.size());
  for (std::vector<int>& m : members) m.clear();
  // The objects whose first rigid body is a registered dynamic one, found from the few bodies
  // rather than by a component search on each of the many colliders.
  std::vector<std::pair<const SceneObject*, int>>& owners = bodyOwners;
  owners.clear();
  for (auto& b : bodies) {
    if (!b) continue;
    const SceneObject& o = b->b->Object();
    if (o.Get<Rigidbody>() == b->b && !b->b->isKinematic) owners.emplace_back(&o, b->b->proxy_);
  }
  std::sort(owners.begin(), owners.end());
  // Only owners whose objects hold colliders can take any in; while those stay as they were and
  // no collider waiting to be placed belongs to a body, every other collider stays where it is.
  std::erase_if(owners, [this](const auto& owner) {
    auto it = posed.find(owner.first);
    return it == posed.end() || it->second.colliders == 0;
  });
  std::sort(pendingColliders.begin(), pendingColliders.end());
  pendingColliders.erase(std::unique(pendingColliders.begin(), pendingColliders.end()),
                         pendingColliders.end());
  const bool onlyPending =
      owners == ownersPlaced &&
      std::none_of(pendingColliders.begin(), pendingColliders.end(), [&](int i) {
        const ColliderRec* r = colliders[static_cast<size_t>(i)].get();
        return r && (r->body >= 0 || (!r->c->isTrigger && OwnerOf(owners, r->c->Object()) >= 0));
      });
  ownersPlaced = owners;
  if (onlyPending) {
    for (int i : pendingColliders) {
      ColliderRec* r = colliders[static_cast<size_t>(i)].get();
      if (r && (r->configDirty || !r->inWorld)) {
        Detach(*r);
        r->trigger = r->c->isTrigger;
        r->configDirty = false;
        r->child = -1;
        AttachStandalone(*r, i);
      }
    }
  }
  pendingColliders.clear();
  for (size_t i = 0; i < colliders.size() && !onlyPending; ++i) {
    ColliderRec* r = colliders[i].get();
    if (!r) continue;
    const int want = r->c->isTrigger ? -1 : OwnerOf(owners, r->c->Object());
    bool change = want != r->body || r->configDirty || (want < 0 && !r->inWorld);
    if (change) {
      Detach(*r);
      r->trigger = r->c->isTrigger;
      r->configDirty = false;
      if (r->body >= 0 && bodies[static_cast<size_t>(r->body)])
        bodies[static_cast<size_t>(r->body)]->dirty = true;
      r->body = want;
      r->child = -1;
      if (want >= 0) {
        bodies[static_cast<size_t>(want)]->dirty = true;
        r->object.setCollisionShape(r->btShape.get());
        r->object.setWorldTransform(Pose(r->shape.position, r->shape.rotation));
        r->poseStamp = ++stampCounter;
      } else {
        AttachStandalone(*r, static_cast<int>(i));
      }
    }
    if (want >= 0) members[static_cast<size_t>(want)].push_back(static_cast<int>(i));
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodyRec* b = bodies[i].get();
    if (!b) continue;
    // Only pending colliders placed: every body keeps the members it has.
    if (b->kinematic != b->b->isKinematic || (!onlyPending && b->members != members[i]))
      b->dirty = true;
    b->kinematic = b->b->isKinematic;
    if (!onlyPending) b->members = members[i];
    if (b->kinematic) {
      DetachBody(*b);
      b->body.reset();
    } else if (b->dirty || !b->body) {
      BuildBody(*b, static_cast<int>(i));
    }
  }
}

// A moved standalone collider whose size stays as it was (same scale, and in a step the same
// shape fields): what the general path below does for it, without its copies and refills. The
// pose, version and scale are written even when equal, as that path writes them; the centre seen
// is left (the caller found it equal to the centre: only such comparisons read it). Inlined into
// Sync: it runs for every moved collider.
[[gnu::always_inline]] inline bool PhysicsWorld::Impl::PlaceMoved(ColliderRec& r, uint64_t version,
                                                                  bool shapes) {
  Vec3 position, scale;
  Quat rotation;
  PlaceCentre(*r.transform, r.c->center, position, rotation, scale);
  if (scale != r.scale || (shapes && r.c->Fields() != r.fields)) return false;
  r.scale = scale;
  r.version = version;
  const bool moved = position != r.shape.position || rotation != r.shape.rotation;
  r.shape.position = position;
  r.shape.rotation = rotation;
  if (moved) {
    r.object.setWorldTransform(Pose(position, rotation));
    r.poseStamp = ++stampCounter;
    UpdateBounds(r);
  }
  return true;
}

// Copies moved transforms and changed shape fields into the world. Without shapes (a query
// between steps) only moved colliders, changed centres and trigger switches are looked at: the
// other shape fields count from the next step.
void PhysicsWorld::Impl::Sync(bool shapes) {
  for (auto& b : bodies)
    if (b && b->b->isKinematic != b->kinematic) structureDirty = true;
  shapes = shapes || structureDirty;
  // No transform touched since the last sync (which left every collider and body at its
  // transform's version) and nothing added or removed: only shape fields, centres and switches
  // can have changed, and no ancestors need walking for versions.
  const bool still = !plainSync && !structureDirty && versionSeen == Transform::LatestVersion();
  for (auto& r : colliders) {
    if (!r) continue;
    const Transform& t = *r->transform;
    const uint64_t version = still ? r->version : t.Version();
    const bool placed = version == r->version && r->c->center == r->centerSeen && r->btShape;
    // Unmoved and unchanged: nothing to do (members of bodies always take their pose again).
    if (placed && r->inWorld && r->c->isTrigger == r->trigger) {
      if (!shapes) continue;
      const Collider::ShapeFields fields = r->c->Fields();
      if (fields == r->fields) continue;  // the same fields at the same scale fill the same shape
      WorldShape s = r->shape;
      r->c->FillShape(s, r->scale);
      r->fields = fields;
      if (SameDimensions(s, r->shape)) continue;
    }
    if (!placed && !plainSync && r->inWorld && r->btShape && r->c->center == r->centerSeen &&
        r->c->isTrigger == r->trigger && PlaceMoved(*r, version, shapes))
      continue;
    WorldShape s = r->shape;
    bool refilled = true;  // s's size is filled anew (else it is the shape's, unchanged)
    if (!placed) {
      s.kind = r->c->Kind();
      Vec3 scale;
      PlaceCentre(t, r->c->center, s.position, s.rotation, scale);
      // Between steps the fields are as last read: the size changes only with the scale. In a
      // step, also when the fields changed.
      refilled = !r->btShape || scale != r->scale || (shapes && r->c->Fields() != r->fields);
      if (refilled) {
        r->c->FillShape(s, scale);
        r->fields = r->c->Fields();
      }
      r->scale = scale;
      r->version = version;
    } else {
      r->c->FillShape(s, r->scale);  // unmoved: only the shape fields may have changed
      r->fields = r->c->Fields();
    }
    if (!r->btShape || (refilled && !SameDimensions(s, r->shape)) ||
        r->c->isTrigger != r->trigger) {
      r->shape = s;
      r->btShape = MakeShape(s);
      r->quick.Remember(*r->btShape);
      r->configDirty = true;
      pendingColliders.push_back(static_cast<int>(&r - colliders.data()));
      structureDirty = true;
    } else if (r->body >= 0 && r->c->center != r->centerSeen) {
      bodies[static_cast<size_t>(r->body)]->dirty = true;
      structureDirty = true;
    }
    r->centerSeen = r->c->center;
    bool moved = s.position != r->shape.position || s.rotation != r->shape.rotation;
    r->shape = s;
    if (moved || !r->inWorld) {
      r->object.setWorldTransform(Pose(s.position, s.rotation));
      r->poseStamp = ++stampCounter;
      if (r->inWorld) UpdateBounds(*r);
    }
  }
  if (structureDirty) RebuildStructure();
  for (auto& b : bodies) {
    if (still) break;  // every body is at its transform's version
    if (!b || !b->body) continue;
    Transform& t = b->b->GetTransform();
    if (t.Version() == b->version) continue;
    // Moved by its transform: the body goes where the transform says.
    b->body->setWorldTransform(Pose(t.Position(), t.Rotation()));
    b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
    world.updateSingleAabb(b->body.get());
    b->version = t.Version();
  }
  versionSeen = Transform::LatestVersion();
}

// ---------------------------------------------------------------- service

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(ToBt(gravity_));
  layerNames_[0] = "Default";
  layerNames_[1] = "TransparentFX";
  layerNames_[2] = "Ignore Raycast";
  layerNames_[4] = "Water";
  layerNames_[5] = "UI";
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.proxy_ >= 0) return;
  Impl& m = *impl_;
  int index;
  if (!m.freeColliders.empty()) {
    index = m.freeColliders.back();
    m.freeColliders.pop_back();
  } else {
    index = static_cast<int>(m.colliders.size());
    m.colliders.emplace_back();
  }
  auto rec = std::make_unique<Impl::ColliderRec>();
  rec->c = &c;
  rec->transform = &c.GetTransform();
  m.colliders[static_cast<size_t>(index)] = std::move(rec);
  c.proxy_ = index;
  c.world_ = this;
  m.Posed(c.Object(), 1, 0);
  m.pendingColliders.push_back(index);
  m.structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  Impl& m = *impl_;
  Impl::ColliderRec* r = m.Rec(c);
  if (!r) return;
  m.EndPairsOf(c);
  r = m.Rec(c);  // a handler may have removed it already
  if (!r) return;
  m.Detach(*r);
  const int index = c.proxy_;
  if (r->body >= 0) {
    // The body's compound holds this shape: rebuild it without it at once.
    auto& body = *m.bodies[static_cast<size_t>(r->body)];
    std::erase(body.members, index);
    m.BuildBody(body, r->body);
  }
  // Contacts of a collider that comes back begin anew.
  uint64_t key = KeyOf(c.GetHandle());
  std::erase_if(m.contactPairs,
                [key](const Impl::PairKey& p) { return p.first == key || p.second == key; });
  m.colliders[static_cast<size_t>(index)].reset();
  m.freeColliders.push_back(index);
  c.proxy_ = -1;
  c.world_ = nullptr;
  m.Posed(c.Object(), -1, 0);
  m.structureDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (b.proxy_ >= 0) return;
  Impl& m = *impl_;
  int index;
  if (!m.freeBodies.empty()) {
    index = m.freeBodies.back();
    m.freeBodies.pop_back();
  } else {
    index = static_cast<int>(m.bodies.size());
    m.bodies.emplace_back();
  }
  auto rec = std::make_unique<Impl::BodyRec>();
  rec->b = &b;
  rec->kinematic = b.isKinematic;
  m.bodies[static_cast<size_t>(index)] = std::move(rec);
  b.proxy_ = index;
  b.stepVelocity_ = b.velocity;
  b.stepAngularVelocity_ = b.angularVelocity;
  m.Posed(b.Object(), 0, 1);
  m.structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  Impl& m = *impl_;
  if (b.proxy_ < 0) return;
  auto& rec = m.bodies[static_cast<size_t>(b.proxy_)];
  m.DetachBody(*rec);
  for (int member : rec->members) {
    m.colliders[static_cast<size_t>(member)]->body = -1;
    m.pendingColliders.push_back(member);
  }
  rec.reset();
  m.freeBodies.push_back(b.proxy_);
  b.proxy_ = -1;
  m.Posed(b.Object(), 0, -1);
  m.structureDirty = true;
}

const WorldShape* PhysicsWorld::CachedShape(const Collider& c) {
  impl_->SyncForQuery();
  Impl::ColliderRec* r = impl_->Rec(c);
  return r ? &r->shape : nullptr;
}

size_t PhysicsWorld::ColliderCount() const {
  return static_cast<size_t>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                           [](auto& r) { return r != nullptr; }));
}

size_t PhysicsWorld::TriggerPairCount() const {
  return static_cast<size_t>(std::count_if(impl_->triggerPairs.begin(), impl_->triggerPairs.end(),
                                           [](auto& p) { return p.second.entered; }));
}

}  // namespace ff
