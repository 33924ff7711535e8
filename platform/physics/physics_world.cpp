#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace ff {
namespace {

// Broadphase groups: bodies meet bodies and solid colliders; solid colliders meet only bodies;
// triggers make no broadphase pairs (their overlaps are queried after each step).
constexpr int kGroupBody = 1;
constexpr int kGroupSolid = 2;
constexpr int kGroupTrigger = 4;
constexpr float kMaxRayLength = 1e6f;
constexpr float kTouchDistance = 1e-3f;  // contact points closer than this count as touching
constexpr int kColliderTag = 1;          // btCollisionObject user index 2: what user index 1 names
constexpr int kBodyTag = 2;
// A standalone collider's broadphase box is this much larger than its shape, so small moves (a
// walk, an animated bone) leave the broadphase as it is; exact tests use the shape's real pose.
constexpr float kBoundsSlack = 0.3f;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform Pose(Vec3 p, Quat r) { return btTransform(ToBt(r), ToBt(p)); }

bool SameDimensions(const WorldShape& a, const WorldShape& b) {
  return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
         a.halfSegment == b.halfSegment && a.axis == b.axis;
}

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      Vec3 h = glm::max(s.halfExtents, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    case ShapeKind::Capsule: {
      float r = std::max(s.radius, 1e-4f), h = 2 * s.halfSegment;
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

// Bullet's damping multiplies velocity by (1 - d)^dt; drag divides it by (1 + drag dt) per step.
float DampingOf(float drag, float dt) {
  if (!(drag > 0) || dt <= 0) return 0;
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

uint64_t KeyOf(Handle h) { return (uint64_t(h.generation) << 32) | h.index; }

// The collider's centre, rotation and scale in the world in one walk up its ancestors: the centre
// goes through each local scale, rotation and position in turn (what the world matrix does, without
// building one per ancestor); rotation and scale compose as Transform::Rotation and LossyScale do.
void PlaceCentre(const Transform& leaf, Vec3 centre, WorldShape& s, Vec3& scale) {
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
  s.position = p;
  s.rotation = glm::normalize(r);
}

}  // namespace

struct PhysicsWorld::Impl {
  struct ColliderRec {
    Collider* c = nullptr;
    WorldShape shape;
    Vec3 centerSeen{0};
    Vec3 scale{1};          // the transform's scale when the shape was last placed
    uint64_t version = 0;   // the transform version it was last placed at
    bool trigger = false;
    bool configDirty = true;  // shape or trigger switch changed: re-add to the world
    int body = -1;   // the dynamic body whose compound holds it, or -1: standalone
    int child = -1;  // its index in that compound
    bool inWorld = false;
    bool boundsSet = false;         // fatMin/fatMax hold the broadphase box given last
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};
    uint64_t poseStamp = 0;         // new whenever the pose or shape of object changes
    std::unique_ptr<btCollisionShape> btShape;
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

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<int> freeColliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<int> freeBodies;
  bool structureDirty = true;
  uint64_t versionSeen = 0;
  std::map<PairKey, TriggerPair> triggerPairs;
  std::set<PairKey> contactPairs;
  std::map<PairKey, PairTest> pairTests;  // the exact tests of the last step
  uint64_t stampCounter = 0;

  Impl() {
    world.setForceUpdateAllAabbs(false);
    // Moved boxes look for new pairs when the world steps, not at every move: moving colliders
    // without bodies (a crowd of zombies) would otherwise search the tree on each box update,
    // though those pairs matter only to a step, which doesn't run while there are no bodies.
    broadphase.m_deferedcollide = true;
  }
  ~Impl() {
    for (auto& r : colliders)
      if (r && r->inWorld) world.removeCollisionObject(&r->object);
    for (auto& b : bodies)
      if (b && b->inWorld) world.removeRigidBody(b->body.get());
  }

  ColliderRec* Rec(const Collider& c) {
    return c.proxy_ >= 0 ? colliders[static_cast<size_t>(c.proxy_)].get() : nullptr;
  }

  // Colliders that a broadphase proxy stands for.
  template <class Fn>
  void ForProxy(const btCollisionObject* o, Fn&& fn) {
    if (o->getUserIndex2() == kColliderTag) {
      fn(*colliders[static_cast<size_t>(o->getUserIndex())]);
    } else if (o->getUserIndex2() == kBodyTag) {
      for (int m : bodies[static_cast<size_t>(o->getUserIndex())]->members)
        fn(*colliders[static_cast<size_t>(m)]);
    }
  }
  ColliderRec* MemberOf(const btCollisionObject* o, int child) {
    if (o->getUserIndex2() == kColliderTag) return colliders[static_cast<size_t>(o->getUserIndex())].get();
    if (o->getUserIndex2() != kBodyTag) return nullptr;
    auto& members = bodies[static_cast<size_t>(o->getUserIndex())]->members;
    if (members.empty()) return nullptr;
    if (child < 0 || child >= static_cast<int>(members.size())) child = 0;
    return colliders[static_cast<size_t>(members[static_cast<size_t>(child)])].get();
  }

  // ------------------------------------------------------------ structure

  void Detach(ColliderRec& r) {
    if (r.inWorld) world.removeCollisionObject(&r.object);
    r.inWorld = false;
  }
  void AttachStandalone(ColliderRec& r, int index) {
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
  }

  // Keeps the broadphase box of a standalone collider around its shape, moving it only when the
  // shape leaves it (the box Bullet itself would set, plus slack).
  void UpdateBounds(ColliderRec& r) {
    btVector3 lo, hi;
    r.btShape->getAabb(r.object.getWorldTransform(), lo, hi);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= pad;
    hi += pad;
    if (r.boundsSet && r.fatMin.x() <= lo.x() && r.fatMin.y() <= lo.y() && r.fatMin.z() <= lo.z() &&
        hi.x() <= r.fatMax.x() && hi.y() <= r.fatMax.y() && hi.z() <= r.fatMax.z())
      return;
    const btVector3 slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
    r.fatMin = lo - slack;
    r.fatMax = hi + slack;
    r.boundsSet = true;
    broadphase.setAabb(r.object.getBroadphaseHandle(), r.fatMin, r.fatMax, &dispatcher);
  }

  void DetachBody(BodyRec& b) {
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  // Rebuilds a dynamic body around its member colliders, keeping its pose and velocities.
  void BuildBody(BodyRec& br, int index) {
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
    br.body->setUserIndex(index);
    br.body->setUserIndex2(kBodyTag);
    br.body->setActivationState(DISABLE_DEACTIVATION);
    br.body->setLinearVelocity(lin);
    br.body->setAngularVelocity(ang);
    if (br.members.empty())
      br.body->setCollisionFlags(br.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addRigidBody(br.body.get(), br.members.empty() ? 0 : kGroupBody,
                       br.members.empty() ? 0 : (kGroupBody | kGroupSolid));
    br.inWorld = true;
    br.version = t.Version();
    br.dirty = false;
  }

  // Puts each collider where it belongs (standalone, or in its dynamic body's compound) and
  // rebuilds the bodies whose members or switches changed. Untouched colliders stay as they are.
  void RebuildStructure() {
    structureDirty = false;
    std::vector<std::vector<int>> members(bodies.size());
    for (size_t i = 0; i < colliders.size(); ++i) {
      ColliderRec* r = colliders[i].get();
      if (!r) continue;
      int want = -1;
      Rigidbody* rb = r->c->isTrigger ? nullptr : r->c->Object().Get<Rigidbody>();
      if (rb && rb->proxy_ >= 0 && !rb->isKinematic) want = rb->proxy_;
      bool change = want != r->body || r->configDirty || (want < 0 && !r->inWorld);
      if (change) {
        Detach(*r);
        r->trigger = r->c->isTrigger;
        r->configDirty = false;
        if (r->body >= 0 && bodies[static_cast<size_t>(r->body)]) bodies[static_cast<size_t>(r->body)]->dirty = true;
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
      if (b->kinematic != b->b->isKinematic || b->members != members[i]) b->dirty = true;
      b->kinematic = b->b->isKinematic;
      b->members = members[i];
      if (b->kinematic) {
        DetachBody(*b);
        b->body.reset();
      } else if (b->dirty || !b->body) {
        BuildBody(*b, static_cast<int>(i));
      }
    }
  }

  // Copies moved transforms and changed shape fields into the world.
  void Sync() {
    for (auto& b : bodies)
      if (b && b->b->isKinematic != b->kinematic) structureDirty = true;
    for (auto& r : colliders) {
      if (!r) continue;
      const Transform& t = r->c->GetTransform();
      const uint64_t version = t.Version();
      WorldShape s = r->shape;
      if (version != r->version || r->c->center != r->centerSeen || !r->btShape) {
        s.kind = r->c->Kind();
        PlaceCentre(t, r->c->center, s, r->scale);
        r->c->FillShape(s, r->scale);
        r->version = version;
      } else {
        r->c->FillShape(s, r->scale);  // unmoved: only the shape fields may have changed
      }
      if (!r->btShape || !SameDimensions(s, r->shape) || r->c->isTrigger != r->trigger) {
        r->shape = s;
        r->btShape = MakeShape(s);
        r->configDirty = true;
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

  bool AnyBodyInWorld() const {
    return std::any_of(bodies.begin(), bodies.end(), [](auto& b) { return b && b->body && b->inWorld; });
  }

  void SyncForQuery() {
    if (structureDirty || versionSeen != Transform::LatestVersion()) Sync();
  }

  // ------------------------------------------------------------ stepping

  void PushBodies(float dt, Vec3 gravity) {
    for (auto& bp : bodies) {
      if (!bp) continue;
      Rigidbody& rb = *bp->b;
      if (!bp->body) {
        rb.pushes_.clear();
        continue;
      }
      btRigidBody& body = *bp->body;
      if (std::max(rb.mass, 1e-4f) != bp->mass) {
        bp->mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(1, 1, 1);
        body.getCollisionShape()->calculateLocalInertia(bp->mass, inertia);
        body.setMassProps(bp->mass, inertia);
        body.updateInertiaTensor();
      }
      body.setDamping(DampingOf(rb.drag, dt), DampingOf(rb.angularDrag, dt));
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
      if (rb.velocity != rb.stepVelocity_) body.setLinearVelocity(ToBt(rb.velocity));
      if (rb.angularVelocity != rb.stepAngularVelocity_) body.setAngularVelocity(ToBt(rb.angularVelocity));
      for (const Rigidbody::Push& p : rb.pushes_) ApplyPush(body, p, dt);
      rb.pushes_.clear();
    }
  }

  void ApplyPush(btRigidBody& body, const Rigidbody::Push& p, float dt) {
    btVector3 a = ToBt(p.amount);
    float m = bodies[static_cast<size_t>(body.getUserIndex())]->mass;
    if (!p.torque) {
      switch (p.mode) {
        case ForceMode::Force: body.applyCentralForce(a); break;
        case ForceMode::Acceleration: body.applyCentralForce(a * m); break;
        case ForceMode::Impulse: body.applyCentralImpulse(a); break;
        case ForceMode::VelocityChange: body.applyCentralImpulse(a * m); break;
      }
      return;
    }
    switch (p.mode) {
      case ForceMode::Force: body.applyTorque(a); break;
      case ForceMode::Impulse: body.applyTorqueImpulse(a); break;
      case ForceMode::Acceleration: body.setAngularVelocity(body.getAngularVelocity() + a * dt); break;
      case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + a); break;
    }
  }

  void PullBodies() {
    for (auto& bp : bodies) {
      if (!bp || !bp->body) continue;
      Rigidbody& rb = *bp->b;
      const btTransform& x = bp->body->getWorldTransform();
      Transform& t = rb.GetTransform();
      t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
      bp->version = t.Version();
      rb.velocity = rb.stepVelocity_ = FromBt(bp->body->getLinearVelocity());
      rb.angularVelocity = rb.stepAngularVelocity_ = FromBt(bp->body->getAngularVelocity());
    }
  }

  // ------------------------------------------------------------ triggers

  static PairKey KeyOf(const Collider& a, const Collider& b) {
    uint64_t ka = ff::KeyOf(a.GetHandle()), kb = ff::KeyOf(b.GetHandle());
    return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
  }

  // The exact test, repeated only when either side moved or changed since it was last made.
  bool Touching(ColliderRec& a, ColliderRec& b, const PairKey& key, std::map<PairKey, PairTest>& tests) {
    const bool aFirst = ff::KeyOf(a.c->GetHandle()) == key.first;
    const uint64_t stampA = aFirst ? a.poseStamp : b.poseStamp, stampB = aFirst ? b.poseStamp : a.poseStamp;
    const PairTest* seen = nullptr;  // this step's (triggers meeting triggers come twice), or the last
    if (auto it = tests.find(key); it != tests.end()) {
      seen = &it->second;
    } else if (auto last = pairTests.find(key); last != pairTests.end()) {
      seen = &last->second;
    }
    const bool touching = seen && seen->stampA == stampA && seen->stampB == stampB ? seen->touching : Touching(a, b);
    tests[key] = PairTest{stampA, stampB, touching};
    return touching;
  }

  // Shapes whose boxes (padded like Bullet's own) are apart cannot touch.
  static bool BoundsMeet(ColliderRec& a, ColliderRec& b) {
    btVector3 aLo, aHi, bLo, bHi;
    a.btShape->getAabb(a.object.getWorldTransform(), aLo, aHi);
    b.btShape->getAabb(b.object.getWorldTransform(), bLo, bHi);
    const btScalar pad = 2 * gContactBreakingThreshold;
    for (int i = 0; i < 3; ++i)
      if (aLo[i] > bHi[i] + pad || bLo[i] > aHi[i] + pad) return false;
    return true;
  }

  bool Touching(ColliderRec& a, ColliderRec& b) {
    struct Cb : btCollisionWorld::ContactResultCallback {
      bool touching = false;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                               const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= kTouchDistance) touching = true;
        return 0;
      }
    } cb;
    world.contactPairTest(&a.object, &b.object, cb);
    return cb.touching;
  }

  static bool SameBody(const Collider& a, const Collider& b) {
    if (&a.Object() == &b.Object()) return true;
    Rigidbody* ra = a.AttachedRigidbody();
    return ra && ra == b.AttachedRigidbody();
  }

  std::map<PairKey, TriggerPair> FindTriggerOverlaps() {
    std::map<PairKey, TriggerPair> found;
    std::map<PairKey, PairTest> tests;
    for (auto& tp : colliders) {
      if (!tp || !tp->trigger || !tp->inWorld) continue;
      ColliderRec& t = *tp;
      struct Cb : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> hits;
        bool process(const btBroadphaseProxy* p) override {
          hits.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
          return true;
        }
      } cb;
      btVector3 lo, hi;
      t.object.getCollisionShape()->getAabb(t.object.getWorldTransform(), lo, hi);
      broadphase.aabbTest(lo, hi, cb);
      for (const btCollisionObject* o : cb.hits) {
        ForProxy(o, [&](ColliderRec& other) {
          if (&other == &t || &t.c->Object() == &other.c->Object() || !BoundsMeet(t, other)) return;
          PairKey key = KeyOf(*t.c, *other.c);
          if (found.count(key) || SameBody(*t.c, *other.c) || !Touching(t, other, key, tests)) return;
          found.emplace(key, TriggerPair{t.c, other.c});
        });
      }
    }
    pairTests = std::move(tests);
    return found;
  }

  void DispatchTriggers() {
    std::map<PairKey, TriggerPair> found = FindTriggerOverlaps();
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
      if (found.count(it->first)) {
        ++it;
        continue;
      }
      if (it->second.entered) exits.emplace_back(it->second.a, it->second.b);
      it = triggerPairs.erase(it);
    }
    std::vector<PairKey> enters;
    for (auto& [key, pair] : found)
      if (triggerPairs.emplace(key, pair).second) enters.push_back(key);
    for (auto& [a, b] : exits)
      if (a && b) SendTrigger(*a, *b, false);
    for (const PairKey& key : enters) {
      auto it = triggerPairs.find(key);  // a handler may have ended the pair already
      if (it == triggerPairs.end() || it->second.entered) continue;
      it->second.entered = true;
      SendTrigger(*it->second.a, *it->second.b, true);
    }
  }

  // Tells every component of each side's object about the other side.
  static void SendTrigger(Collider& a, Collider& b, bool enter) {
    Ref<Collider> ra(a), rb(b);
    auto tell = [enter](SceneObject& to, const Ref<Collider>& other) {
      if (to.Removed() || !to.ActiveInHierarchy()) return;
      std::vector<Ref<Component>> targets;
      for (auto& c : to.Components()) targets.emplace_back(c.get());
      for (auto& target : targets) {
        Component* c = target.Get();
        Collider* o = other.Get();
        if (!c || !o || !c->IsActiveAndEnabled() || c->Object().Removed()) continue;
        if (enter) {
          c->OnTriggerEnter(*o);
        } else {
          c->OnTriggerExit(*o);
        }
      }
    };
    tell(a.Object(), rb);
    if (Collider* bb = rb.Get()) tell(bb->Object(), ra);
  }

  void EndPairsOf(Collider& c) {
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
      if (it->second.a != &c && it->second.b != &c) {
        ++it;
        continue;
      }
      if (it->second.entered) exits.emplace_back(it->second.a, it->second.b);
      it = triggerPairs.erase(it);
    }
    for (auto& [a, b] : exits)
      if (a && b) SendTrigger(*a, *b, false);
  }

  // ------------------------------------------------------------ contacts

  void DispatchContacts() {
    struct Touch {
      Ref<Collider> a, b;
      Vec3 point, normal;  // normal from b towards a
    };
    std::set<PairKey> now;
    std::vector<Touch> begun;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btManifoldPoint* deepest = nullptr;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& cp = m->getContactPoint(p);
        if (cp.getDistance() <= kTouchDistance && (!deepest || cp.getDistance() < deepest->getDistance()))
          deepest = &cp;
      }
      if (!deepest) continue;
      ColliderRec* a = MemberOf(m->getBody0(), deepest->m_index0);
      ColliderRec* b = MemberOf(m->getBody1(), deepest->m_index1);
      if (!a || !b || a->trigger || b->trigger) continue;
      PairKey key = KeyOf(*a->c, *b->c);
      if (!now.insert(key).second || contactPairs.count(key)) continue;
      begun.push_back({a->c, b->c, FromBt(deepest->getPositionWorldOnB()), FromBt(deepest->m_normalWorldOnB)});
    }
    contactPairs = std::move(now);
    for (Touch& t : begun) {
      SendContact(t.a, t.b, t.point, t.normal);
      SendContact(t.b, t.a, t.point, -t.normal);
    }
  }

  static void SendContact(const Ref<Collider>& self, const Ref<Collider>& other, Vec3 point, Vec3 normal) {
    Collider* s = self.Get();
    Collider* o = other.Get();
    if (!s || !o || s->Object().Removed() || !s->Object().ActiveInHierarchy()) return;
    Contact contact;
    contact.thisCollider = s;
    contact.collider = o;
    contact.rigidbody = o->AttachedRigidbody();
    contact.point = point;
    contact.normal = normal;
    Rigidbody* mine = s->AttachedRigidbody();
    contact.relativeVelocity = (mine ? mine->velocity : Vec3(0)) -
                               (contact.rigidbody ? contact.rigidbody->velocity : Vec3(0));
    std::vector<Ref<Component>> targets;
    for (auto& c : s->Object().Components()) targets.emplace_back(c.get());
    for (auto& target : targets) {
      Component* c = target.Get();
      if (c && c->IsActiveAndEnabled() && !c->Object().Removed()) c->OnContact(contact);
    }
  }
};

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
  m.colliders[static_cast<size_t>(index)] = std::move(rec);
  c.proxy_ = index;
  c.world_ = this;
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
  std::erase_if(m.contactPairs, [key](const Impl::PairKey& p) { return p.first == key || p.second == key; });
  m.colliders[static_cast<size_t>(index)].reset();
  m.freeColliders.push_back(index);
  c.proxy_ = -1;
  c.world_ = nullptr;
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
  m.structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  Impl& m = *impl_;
  if (b.proxy_ < 0) return;
  auto& rec = m.bodies[static_cast<size_t>(b.proxy_)];
  m.DetachBody(*rec);
  for (int member : rec->members) m.colliders[static_cast<size_t>(member)]->body = -1;
  rec.reset();
  m.freeBodies.push_back(b.proxy_);
  b.proxy_ = -1;
  m.structureDirty = true;
}

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& m = *impl_;
  m.Sync();
  m.PushBodies(dt, gravity_);
  // Without a body Bullet has nothing to move and no contact to find: colliders without bodies
  // make no pairs among themselves.
  if (m.AnyBodyInWorld()) m.world.stepSimulation(dt, 0);
  m.PullBodies();
  m.SyncForQuery();  // colliders follow the bodies that moved (nothing else ran since the sync)
  m.DispatchTriggers();
  m.DispatchContacts();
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

// ---------------------------------------------------------------- queries

namespace {
bool RayArguments(Vec3& direction, float& length) {
  direction = math::Normalized(direction);
  if (direction == Vec3(0) || !(length >= 0) || glm::any(glm::isnan(direction))) return false;
  length = std::min(length, kMaxRayLength);
  return true;
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld::RayCastAll(Vec3 origin, Vec3 direction, float length,
                                                 LayerMask mask) {
  std::vector<RaycastHit> hits;
  if (!RayArguments(direction, length)) return hits;
  Impl& m = *impl_;
  m.SyncForQuery();
  struct Cb : btBroadphaseRayCallback {
    Impl* m;
    Vec3 origin, dir;
    float length;
    LayerMask mask;
    std::vector<RaycastHit>* hits;
    bool process(const btBroadphaseProxy* p) override {
      m->ForProxy(static_cast<const btCollisionObject*>(p->m_clientObject), [this](Impl::ColliderRec& r) {
        if (!(Layers::Bit(r.c->Object().Layer()) & mask)) return;
        float d;
        Vec3 n;
        if (!r.shape.Raycast(origin, dir, length, d, n)) return;
        RaycastHit& h = hits->emplace_back();
        h.point = origin + dir * d;
        h.normal = n;
        h.distance = d;
        h.collider = r.c;
        if (r.body >= 0) h.rigidbody = m->bodies[static_cast<size_t>(r.body)]->b;
        else h.rigidbody = r.c->AttachedRigidbody();
      });
      return true;
    }
  } cb;
  cb.m = &m;
  cb.origin = origin;
  cb.dir = direction;
  cb.length = length;
  cb.mask = mask;
  cb.hits = &hits;
  btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
  btVector3 d = ToBt(direction);
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = length;
  m.broadphase.rayTest(from, to, cb);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<RaycastHit> PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float length, LayerMask mask) {
  std::vector<RaycastHit> hits = RayCastAll(origin, direction, length, mask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float length,
                                                   LayerMask mask) {
  if (!(radius > 0)) return std::nullopt;
  WorldShape sphere;
  sphere.kind = ShapeKind::Sphere;
  sphere.position = origin;
  sphere.radius = radius;
  return ShapeCast(sphere, direction, length, mask, nullptr, false, false);
}

std::optional<RaycastHit> PhysicsWorld::ShapeCast(const WorldShape& shape, Vec3 direction, float length,
                                                  LayerMask mask, const Collider* ignore, bool solidOnly,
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
      return r.c != ignore && !(solidOnly && r.trigger) && (Layers::Bit(r.c->Object().Layer()) & mask);
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
      bool any = false;
      m->ForProxy(static_cast<const btCollisionObject*>(p->m_clientObject),
                  [&](Impl::ColliderRec& r) { any = any || Accepts(r); });
      return any;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Impl::ColliderRec* rec = m->MemberOf(r.m_hitCollisionObject, child);
      if (!rec || !Accepts(*rec)) return m_closestHitFraction;
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // A hit at the very start is an overlap the shape began in, unless touches count and the
      // shape moves into the surface.
      if (r.m_hitFraction <= 1e-6f && !(startTouches && n.dot(ToBt(dir)) < 0)) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      best = rec;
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
  std::unique_ptr<btCollisionShape> cast = MakeShape(shape);
  btTransform from = Pose(shape.position, shape.rotation);
  btTransform to = Pose(shape.position + direction * length, shape.rotation);
  m.world.convexSweepTest(static_cast<btConvexShape*>(cast.get()), from, to, cb);
  if (!cb.best) return std::nullopt;
  RaycastHit h;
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
PhysicsWorld& World() { return Engine::Current().Service<PhysicsWorld>(); }
}  // namespace
std::vector<RaycastHit> RayCastAll(Vec3 origin, Vec3 direction, float length, LayerMask layerMask) {
  return World().RayCastAll(origin, direction, length, layerMask);
}
std::optional<RaycastHit> RayCast(Vec3 origin, Vec3 direction, float length, LayerMask layerMask) {
  return World().RayCast(origin, direction, length, layerMask);
}
std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float length,
                                     LayerMask layerMask) {
  return World().SphereCast(origin, radius, direction, length, layerMask);
}
Vec3 Gravity() { return World().Gravity(); }
void SetGravity(Vec3 gravity) { World().SetGravity(gravity); }
}  // namespace Physics

}  // namespace ff
