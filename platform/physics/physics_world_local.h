#pragma once
// The physics world's own state, shared by the files that implement it: structure and sync
// (physics_world.cpp), stepping (physics_world_step.cpp), trigger and contact events
// (physics_world_events.cpp) and queries (physics_world_queries.cpp). Only those include it, so
// the Bullet types stay out of every other file.
#include <btBulletDynamicsCommon.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace ff {
namespace physics_local {

constexpr int kColliderTag = 1;  // btCollisionObject user index 2: what user index 1 names
constexpr int kBodyTag = 2;
constexpr float kTouchDistance = 1e-3f;  // contact points closer than this count as touching

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform Pose(Vec3 p, Quat r) {
  return btTransform(ToBt(r), ToBt(p));
}

inline uint64_t KeyOf(Handle h) {
  return (uint64_t(h.generation) << 32) | h.index;
}

// The box Bullet's own getAabb gives a shape at a pose, to the bit: capsules and spheres (the
// shapes of moving colliders) by the same expressions inlined here, other shapes as Bullet has
// them.
inline void ShapeAabb(const btCollisionShape& shape, const btTransform& t, btVector3& lo,
                      btVector3& hi) {
  switch (shape.getShapeType()) {
    case CAPSULE_SHAPE_PROXYTYPE: {
      // btCapsuleShape::getAabb: the centre, plus and minus the half extents through the absolute
      // basis, each row's dot product summed x + y, then + z.
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btScalar r = capsule.getRadius();
      btScalar h[3] = {r, r, r};
      h[capsule.getUpAxis()] = r + capsule.getHalfHeight();
      const btMatrix3x3& b = t.getBasis();
#if defined(__SSE2__)
      // On four lanes: each row times the half extents, then the rows' x lanes summed with their
      // y lanes, then their z lanes (Bullet's own dot3 order).
      const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
      const __m128 hv = _mm_setr_ps(h[0], h[1], h[2], 0);
      auto row = [&](int i) {
        return _mm_mul_ps(hv, _mm_and_ps(_mm_setr_ps(b[i].x(), b[i].y(), b[i].z(), 0), magnitude));
      };
      const __m128 a0 = row(0), a1 = row(1), a2 = row(2), zero = _mm_setzero_ps();
      const __m128 lo01 = _mm_unpacklo_ps(a0, a1), hi01 = _mm_unpackhi_ps(a0, a1);
      const __m128 lo2 = _mm_unpacklo_ps(a2, zero), hi2 = _mm_unpackhi_ps(a2, zero);
      const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(lo01, lo2), _mm_movehl_ps(lo2, lo01)),
                                    _mm_movelh_ps(hi01, hi2));
      alignas(16) float e[4];
      _mm_store_ps(e, sum);
      const btVector3 extent(e[0], e[1], e[2]);
#else
      btVector3 extent;
      for (int i = 0; i < 3; ++i)
        extent[i] = h[0] * btFabs(b[i][0]) + h[1] * btFabs(b[i][1]) + h[2] * btFabs(b[i][2]);
#endif
      lo = t.getOrigin() - extent;
      hi = t.getOrigin() + extent;
      return;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      // btSphereShape::getAabb: the centre, plus and minus the margin (its radius) on each axis.
      const btScalar m = static_cast<const btSphereShape&>(shape).getRadius();
      const btVector3 extent(m, m, m);
      lo = t.getOrigin() - extent;
      hi = t.getOrigin() + extent;
      return;
    }
    default:
      shape.getAabb(t, lo, hi);
  }
}

// ShapeAabb's box of a capsule or sphere from half extents worked out once per shape (what
// ShapeAabb reads from the shape each time), on four lanes: the same operations in the same order,
// so the same bits. Other shapes go to ShapeAabb.
struct QuickBounds {
  enum Kind { kOther, kCapsule, kSphere } kind = kOther;
  alignas(16) float half[4] = {0, 0, 0, 0};

  void Remember(const btCollisionShape& shape) {
    kind = kOther;
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btScalar r = capsule.getRadius();
      half[0] = half[1] = half[2] = r;
      half[capsule.getUpAxis()] = r + capsule.getHalfHeight();
      kind = kCapsule;
    } else if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      half[0] = half[1] = half[2] = static_cast<const btSphereShape&>(shape).getRadius();
      kind = kSphere;
    }
    half[3] = 0;
  }
#if defined(__SSE2__)
  // The shape's box at pose t, padded by pad on each side: lo = (centre - extent) - pad, hi =
  // (centre + extent) + pad, lanes x, y, z (w 0).
  void Padded(const btCollisionShape& shape, const btTransform& t, float pad, __m128& lo,
              __m128& hi) const {
    const __m128 origin = _mm_setr_ps(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), 0);
    const __m128 padding = _mm_setr_ps(pad, pad, pad, 0);
    __m128 extent;
    if (kind == kCapsule) {
      const btMatrix3x3& b = t.getBasis();
      const __m128 magnitude =
          _mm_castsi128_ps(_mm_setr_epi32(0x7fffffff, 0x7fffffff, 0x7fffffff, 0));
      const __m128 hv = _mm_load_ps(half);
      auto row = [&](int i) {
        return _mm_mul_ps(hv, _mm_and_ps(_mm_loadu_ps(&b[i][0]), magnitude));
      };
      const __m128 a0 = row(0), a1 = row(1), a2 = row(2), zero = _mm_setzero_ps();
      const __m128 lo01 = _mm_unpacklo_ps(a0, a1), hi01 = _mm_unpackhi_ps(a0, a1);
      const __m128 lo2 = _mm_unpacklo_ps(a2, zero), hi2 = _mm_unpackhi_ps(a2, zero);
      extent = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(lo01, lo2), _mm_movehl_ps(lo2, lo01)),
                          _mm_movelh_ps(hi01, hi2));
    } else if (kind == kSphere) {
      extent = _mm_load_ps(half);
    } else {
      btVector3 l, h;
      ShapeAabb(shape, t, l, h);
      lo = _mm_sub_ps(_mm_setr_ps(l.x(), l.y(), l.z(), 0), padding);
      hi = _mm_add_ps(_mm_setr_ps(h.x(), h.y(), h.z(), 0), padding);
      return;
    }
    lo = _mm_sub_ps(_mm_sub_ps(origin, extent), padding);
    hi = _mm_add_ps(_mm_add_ps(origin, extent), padding);
  }
#endif
};

// The Bullet shape of a world shape (its size; the pose goes on the collision object).
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s);

// A ray as btDbvtBroadphase::rayTest takes it: its start, the inverse of its direction (a large
// number for a zero component), the signs of that inverse and its length.
struct RayWalk {
  btVector3 from, inverse;
  unsigned signs[3];
  btScalar lambdaMax;
};

// Each tree of the broadphase (moving, then fixed) walked as Bullet's own walks go: a node whose
// box fails `meets` is passed over, an inner node's children pushed first and second and the last
// pushed taken next, each leaf handed to `leaf` — without a virtual call per leaf. A `leaf` that
// returns a bool ends the walk by returning true.
template <class Meets, class Fn>
void WalkTrees(const btDbvtBroadphase& broadphase, std::vector<const btDbvtNode*>& stack,
               Meets&& meets, Fn&& leaf) {
  for (const btDbvt& tree : broadphase.m_sets) {
    if (!tree.m_root) continue;
    stack.clear();
    stack.push_back(tree.m_root);
    do {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      if (!meets(*node)) continue;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
      } else if constexpr (std::is_same_v<decltype(leaf(node)), bool>) {
        if (leaf(node)) return;
      } else {
        leaf(node);
      }
    } while (!stack.empty());
  }
}

// The leaves btDbvtBroadphase::rayTest hands its callback, in its order: as
// btDbvt::rayTestInternal walks each tree with no box around the ray (each node's box less a zero
// box, then btRayAabb2).
template <class Fn>
void WalkRay(const btDbvtBroadphase& broadphase, const RayWalk& ray,
             std::vector<const btDbvtNode*>& stack, Fn&& leaf) {
  const btVector3 none(0, 0, 0);
  WalkTrees(
      broadphase, stack,
      [&](const btDbvtNode& node) {
        const btVector3 bounds[2] = {node.volume.Mins() - none, node.volume.Maxs() - none};
        btScalar tmin = 1;
        return btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, tmin, 0, ray.lambdaMax);
      },
      leaf);
}

// The leaves btDbvtBroadphase::aabbTest hands its callback for a box, in its order: as
// btDbvt::collideTV walks each tree (Bullet's Intersect on each node's box).
template <class Fn>
void WalkBox(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
             std::vector<const btDbvtNode*>& stack, Fn&& leaf) {
  const ATTRIBUTE_ALIGNED16(btDbvtVolume) box = btDbvtVolume::FromMM(lo, hi);
  WalkTrees(
      broadphase, stack, [&](const btDbvtNode& node) { return Intersect(node.volume, box); }, leaf);
}

// Broadphase groups: bodies meet bodies and solid colliders; solid colliders meet only bodies;
// triggers make no broadphase pairs (their overlaps are queried after each step).
constexpr int kGroupBody = 1;
constexpr int kGroupSolid = 2;
constexpr int kGroupTrigger = 4;

// Bullet's tree broadphase, with the boxes of standalone colliders kept in its fixed tree even
// while they move. The step pairs the moving tree with itself and with the fixed tree; standalone
// colliders pair only with bodies, so a crowd of them moving would otherwise be paired with
// itself each step for nothing. Bodies stay in the moving tree and still meet them there.
// Bodies without colliders (group and mask 0: they meet nothing, and no query looks at them) are
// in no tree at all: their boxes are only kept on their proxies.
struct ColliderBroadphase : btDbvtBroadphase {
  // The fixed tree's leaf boxes that changed (each old and new box) since the trigger walks last
  // looked, so a trigger whose own box stayed keeps the neighbours its last walk found unless one
  // of these meets it. Past kKeptChanges, or when the moving tree changed (or holds leaves at all:
  // the step's pass moves them between the trees), manyChanged says so instead. A box with a NaN
  // makes the tree's inner boxes no longer hold their leaves, so a walk need not reach every leaf
  // that meets a box: from then on nothing is kept (unordered).
  static constexpr size_t kKeptChanges = 64;
  std::array<btDbvtVolume, kKeptChanges> changedBoxes;
  size_t changedCount = 0;
  bool manyChanged = false;
  bool unordered = false;
  void Changed(const btDbvtVolume& box) {
    if (changedCount < kKeptChanges) {
      changedBoxes[changedCount++] = box;
    } else {
      ManyChanged(box.Mins(), box.Maxs());
    }
  }
  // A change not kept in the list (a box of the moving tree, or one past the list's end).
  void ManyChanged(const btVector3& lo, const btVector3& hi) {
    manyChanged = true;
    LookForNan(lo, hi);
  }
  void LookForNan(const btVector3& lo, const btVector3& hi) {
    for (int i = 0; i < 3; ++i)
      if (std::isnan(lo[i]) || std::isnan(hi[i])) unordered = true;
  }
  // The changed boxes, after looking for NaNs in them.
  std::span<const btDbvtVolume> Changes() {
    for (size_t c = 0; c < changedCount; ++c)
      LookForNan(changedBoxes[c].Mins(), changedBoxes[c].Maxs());
    return {changedBoxes.data(), changedCount};
  }
  void ChangesSeen() {
    changedCount = 0;
    manyChanged = unordered;
  }

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int group, int mask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
};

// Bullet's dynamics world, with predictive contacts made only when a body asks for them (a motion
// threshold for sweeps, which none of ours sets). Without one, the base still predicts every
// body's motion each step only to find it sweeps nothing; all it leaves behind is each body's hit
// fraction put back to 1, which this does alone.
struct DynamicsWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void createPredictiveContacts(btScalar timeStep) override;
  // Leaves a body that meets nothing to StepOutside from now on: it stays among the world's
  // objects (its proxy, its place in their list, the numbering of islands: the bodies still
  // stepped here meet each other in the same order), but is no longer stepped here, and counts as
  // asleep to the islands, so the solver no longer sets it up. Bodies with a motion threshold
  // (sweeps) stay. Undone only by removing the body from the world.
  bool StepOutsideFromNowOn(btRigidBody& body);
  // stepSimulation(dt, 0), or, while it would step no body (all are left to StepOutside) and
  // has no pair, constraint or action, only what of it then still leaves a trace: the
  // broadphase's pass, whose rebalancing of its trees later queries see. Everything else it would
  // do (islands of single bodies, an empty solve) it does anew before it is read.
  void Step(btScalar dt);
};

// Bit for bit equality of the x, y, z lanes (the fourth lane of Bullet's vectors is padding).
inline bool SameBits(const btVector3& a, const btVector3& b) {
#if defined(__SSE2__)
  // All four lanes compared as integers at once; the padding lane's answer is dropped.
  const __m128i equal = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&a[0])),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b[0])));
  return (_mm_movemask_ps(_mm_castsi128_ps(equal)) & 7) == 7;
#else
  return std::bit_cast<uint32_t>(a.x()) == std::bit_cast<uint32_t>(b.x()) &&
         std::bit_cast<uint32_t>(a.y()) == std::bit_cast<uint32_t>(b.y()) &&
         std::bit_cast<uint32_t>(a.z()) == std::bit_cast<uint32_t>(b.z());
#endif
}
inline bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
  return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}
static_assert(sizeof(btVector3) == 4 * sizeof(float));  // x, y, z and padding, as loaded above

// std::isfinite of x, y and z: none has the exponent of all ones (an infinity or a NaN).
inline bool Finite(const btVector3& v) {
#if defined(__SSE2__)
  const __m128i exponent = _mm_set1_epi32(0x7f800000);
  const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[0]));
  const __m128i infinite = _mm_cmpeq_epi32(_mm_and_si128(lanes, exponent), exponent);
  return (_mm_movemask_ps(_mm_castsi128_ps(infinite)) & 7) == 0;
#else
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
#endif
}

// What StepOutside last worked out of a body's turn and inverse inertia, from which inputs: both
// are functions of those alone, and a body that doesn't turn often comes to a basis that a step
// gives back unchanged, so they come out as they did without being worked out again.
struct OutsideMemo {
  btMatrix3x3 from, to;  // a step's basis before and after turning
  btVector3 spin{0, 0, 0};
  btScalar dt = 0;
  bool turned = false;                // from, to, spin and dt hold a step
  btMatrix3x3 inertiaBasis, inertia;  // the inverse inertia in the world at a basis
  btVector3 inertiaLocal{0, 0, 0};
  bool placed = false;  // inertiaBasis, inertia and inertiaLocal hold one
};

// One step of a body left to StepOutside, to the bit as stepSimulation(dt, 0) moves a body that
// is always active and meets nothing: gravity, damping, the solver's set-up and write-back with
// nothing to solve (forces' impulses, the gyroscopic term, zero deltas added), the integration
// and the forces cleared. Bodies built here have no additional damping.
void StepOutside(btRigidBody& body, btScalar dt, const btContactSolverInfo& info,
                 OutsideMemo& memo);

// Off: every body is stepped by Bullet itself (tests compare the two ways).
inline bool stepOutsideBullet = true;

}  // namespace physics_local

struct PhysicsWorld::Impl {
  struct ColliderRec {
    Collider* c = nullptr;
    const Transform* transform = nullptr;  // the collider's own (a component keeps its object)
    WorldShape shape;
    Vec3 centerSeen{0};
    Vec3 scale{1};                 // the transform's scale when the shape was last placed
    Collider::ShapeFields fields;  // the collider's shape fields the shape was last filled from
    uint64_t version = 0;          // the transform version it was last placed at
    bool trigger = false;
    bool configDirty = true;  // shape or trigger switch changed: re-add to the world
    int body = -1;            // the dynamic body whose compound holds it, or -1: standalone
    int child = -1;           // its index in that compound
    bool inWorld = false;
    bool boundsSet = false;  // fatMin/fatMax hold the broadphase box given last
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};
    uint64_t poseStamp = 0;  // new whenever the pose or shape of object changes
    // ShapeAabb's box of object at boxStamp (the pose stamp it was worked out at).
    btVector3 boxLo{0, 0, 0}, boxHi{0, 0, 0};
    uint64_t boxStamp = ~uint64_t(0);
    const btVector3& BoxLo() {
      if (boxStamp != poseStamp) {
        physics_local::ShapeAabb(*btShape, object.getWorldTransform(), boxLo, boxHi);
        boxStamp = poseStamp;
      }
      return boxLo;
    }
    const btVector3& BoxHi() {
      BoxLo();
      return boxHi;
    }
    std::unique_ptr<btCollisionShape> btShape;
    physics_local::QuickBounds quick;  // btShape's, for UpdateBounds
    // A trigger's broadphase neighbours (the leaves its box meets), found at nearbyStamp; kept
    // while its pose and the leaves around it stay.
    std::vector<const btCollisionObject*> nearby;
    uint64_t nearbyStamp = 0;
    bool nearbyKept = false;
    btCollisionObject object;  // standalone: in the world; member: a probe for exact tests
  };
  struct BodyRec {
    Rigidbody* b = nullptr;
    bool kinematic = false;
    bool dirty = true;  // compound or mass to rebuild
    uint64_t version = 0;
    float mass = 0;
    std::vector<int> members;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool outside = false;  // in the world, but stepped by StepOutside
    physics_local::OutsideMemo memo;
    // The settings PushBodies last gave the body (float fields as bits), which it keeps until
    // given others: nothing else sets its damping, and only a new mass its gravity.
    struct Pushed {
      uint32_t drag = 0, angularDrag = 0, dt = 0;
      bool damped = false;
      uint32_t gravity[3] = {0, 0, 0};
      bool useGravity = false;
      bool weighed = false;
    } pushed;
  };
  struct TriggerPair {
    Collider* a;
    Collider* b;
    bool entered = false;
  };
  using PairKey = std::pair<uint64_t, uint64_t>;
  // The exact test of a trigger pair, valid while both sides keep the poses it saw.
  struct PairTest {
    uint64_t stampA = 0, stampB = 0;  // in key order
    bool touching = false;
  };

  // Bullet's default pools make 4,096 contact manifolds and collision algorithms up front
  // (3.6 MB); a scene needs a few hundred, and a pool that runs out falls back to the heap.
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  physics_local::ColliderBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_local::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<int> freeColliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<int> triggersInWorld;  // the standalone triggers, in the order of colliders
  std::vector<int> freeBodies;
  // The objects holding registered colliders or bodies, with how many of each they hold.
  struct Held {
    int colliders = 0, bodies = 0;
  };
  std::unordered_map<const SceneObject*, Held> posed;
  void Posed(const SceneObject& o, int colliders, int bodies) {
    Held& h = posed[&o];
    h.colliders += colliders;
    h.bodies += bodies;
    if (h.colliders <= 0 && h.bodies <= 0) posed.erase(&o);
  }
  // Colliders RebuildStructure must place anew (new, changed, or let go by a body), and the body
  // owners it last placed colliders by (those whose objects hold colliders).
  std::vector<int> pendingColliders;
  std::vector<std::pair<const SceneObject*, int>> ownersPlaced;
  bool structureDirty = true;
  uint64_t versionSeen = 0;
  std::map<PairKey, TriggerPair> triggerPairs;
  std::vector<PairKey> contactPairs;  // solid pairs touching, in key order
  // The exact tests of the last step, in key order.
  std::vector<std::pair<PairKey, PairTest>> pairTests;
  uint64_t stampCounter = 0;

  // Working lists of a step, kept so each step reuses their storage.
  struct PairCandidate {
    PairKey key;
    int order;       // met as the order-th candidate of the step
    ColliderRec* a;  // the trigger that met it
    ColliderRec* b;
  };
  struct ContactTouch {
    PairKey key;
    Collider* a;
    Collider* b;
    Vec3 point, normal;  // normal from b towards a
    bool first;          // the pair's first touch of the step
  };
  struct ContactBegin {
    Ref<Collider> a, b;
    Vec3 point, normal;  // normal from b towards a
  };
  std::vector<std::vector<int>> bodyMembers;  // RebuildStructure: each body's colliders
  std::vector<std::pair<const SceneObject*, int>> bodyOwners;  // RebuildStructure: object, body
  std::vector<PairCandidate> pairCandidates;
  std::vector<std::pair<PairKey, PairTest>> stepTests;    // becomes pairTests
  std::vector<std::pair<PairKey, TriggerPair>> overlaps;  // pairs touching now, in key order
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exitList;
  std::vector<PairKey> enterList;
  std::vector<ContactTouch> touches;
  std::vector<std::pair<PairKey, size_t>> touchOrder;
  std::vector<PairKey> touchPairs;  // becomes contactPairs
  std::vector<ContactBegin> begunList;
  std::vector<RayCastHit> rayHits;          // RayCast's
  std::vector<const btDbvtNode*> rayStack;  // the walks of CollectRayHits and of triggers

  Impl();
  ~Impl();

  ColliderRec* Rec(const Collider& c) {
    return c.proxy_ >= 0 ? colliders[static_cast<size_t>(c.proxy_)].get() : nullptr;
  }

  // Colliders that a broadphase proxy stands for.
  template <class Fn>
  void ForProxy(const btCollisionObject* o, Fn&& fn) {
    if (o->getUserIndex2() == physics_local::kColliderTag) {
      fn(*colliders[static_cast<size_t>(o->getUserIndex())]);
    } else if (o->getUserIndex2() == physics_local::kBodyTag) {
      for (int m : bodies[static_cast<size_t>(o->getUserIndex())]->members)
        fn(*colliders[static_cast<size_t>(m)]);
    }
  }
  // The collider of a collision object; of a body, its compound's child (the first if unknown).
  ColliderRec* MemberOf(const btCollisionObject* o, int child) {
    if (o->getUserIndex2() == physics_local::kColliderTag)
      return colliders[static_cast<size_t>(o->getUserIndex())].get();
    if (o->getUserIndex2() != physics_local::kBodyTag) return nullptr;
    auto& members = bodies[static_cast<size_t>(o->getUserIndex())]->members;
    if (members.empty()) return nullptr;
    if (child < 0 || child >= static_cast<int>(members.size())) child = 0;
    return colliders[static_cast<size_t>(members[static_cast<size_t>(child)])].get();
  }

  // Structure and sync (physics_world.cpp).
  void Detach(ColliderRec& r);
  void AttachStandalone(ColliderRec& r, int index);
  void UpdateBounds(ColliderRec& r);
  void DetachBody(BodyRec& b);
  void BuildBody(BodyRec& br, int index);
  void RebuildStructure();
  static int OwnerOf(const std::vector<std::pair<const SceneObject*, int>>& owners,
                     const SceneObject& o);
  void Sync(bool shapes);
  bool PlaceMoved(ColliderRec& r, uint64_t version, bool shapes);
  // Every collider by Sync's general path and Bullet's own box rules: tests hold the quick ways
  // to it.
  bool plainSync = false;
  bool AnyBodyInWorld() const {
    return std::any_of(bodies.begin(), bodies.end(),
                       [](auto& b) { return b && b->body && b->inWorld; });
  }
  // Queries see objects where they are now: synced first when anything moved or changed.
  void SyncForQuery() {
    if (structureDirty || versionSeen != Transform::LatestVersion()) Sync(false);
  }

  // Queries (physics_world_queries.cpp).
  void CollectRayHits(Vec3 origin, Vec3 direction, float length, LayerMask mask,
                      std::vector<RayCastHit>& hits);
  // The colliders along the ray (synced first), each with its hit, to `hit` until it returns true
  // (then true).
  template <class Fn>
  bool WalkRayHits(Vec3 origin, Vec3 direction, float length, LayerMask mask, Fn&& hit);

  // Stepping (physics_world_step.cpp).
  void PushBodies(float dt, Vec3 gravity);
  void ApplyPush(btRigidBody& body, const Rigidbody::Push& p, float dt);
  void StepBodiesOutside(float dt);
  void PullBodies();
  bool CarriesColliders(const SceneObject& o, bool below) const;
  bool pulledColliders = false;  // the last PullBodies moved a body that carries colliders

  // Trigger and contact events (physics_world_events.cpp).
  static PairKey KeyOf(const Collider& a, const Collider& b);
  bool Touching(ColliderRec& a, ColliderRec& b, const PairKey& key);
  static bool BoundsMeet(ColliderRec& a, ColliderRec& b);
  bool Touching(ColliderRec& a, ColliderRec& b);
  void FindTriggerOverlaps();
  // Off: every trigger walks the broadphase anew each step (tests compare the two ways).
  bool keepNeighbours = true;
  void DispatchTriggers();
  static void SendTrigger(Collider& a, Collider& b, bool enter);
  void EndPairsOf(Collider& c);
  void DispatchContacts();
  static void SendContact(const Ref<Collider>& self, const Ref<Collider>& other, Vec3 point,
                          Vec3 normal);
};

}  // namespace ff
