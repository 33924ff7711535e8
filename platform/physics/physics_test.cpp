#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_with.h"
#include "platform/core/finders.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_local.h"

namespace ff {

// The world's own records, for tests that hold its quick paths to its plain ones.
struct PhysicsWorldInternals {
  using Impl = PhysicsWorld::Impl;
  static Impl& Of(PhysicsWorld& w) { return *w.impl_; }
};

namespace {

constexpr double kStep = Clock::kPhysicsStep;

SceneObject& Box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0,
                 bool trigger = false) {
  SceneObject& o = SceneObject::Create(name);
  o.GetTransform().SetPosition(pos);
  o.SetLayer(layer);
  auto& c = o.Add<BoxCollider>();
  c.size = size;
  c.isTrigger = trigger;
  return o;
}

SceneObject& Ball(const std::string& name, Vec3 pos, float radius, bool trigger = false) {
  SceneObject& o = SceneObject::Create(name);
  o.GetTransform().SetPosition(pos);
  auto& c = o.Add<SphereCollider>();
  c.radius = radius;
  c.isTrigger = trigger;
  return o;
}

std::vector<std::string> Names(const std::vector<RayCastHit>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.collider->Object().Name());
  return out;
}

// ------------------------------------------------------------------ ray casts

class RayCastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Along +Z from the origin: a box face at z=4.5, a sphere surface at z=9, a capsule at z=14.5.
    Box("Box", {0, 0, 5}, {1, 1, 1}, 0);
    Ball("Ball", {0, 0, 10}, 1);
    SceneObject& cap = SceneObject::Create("Capsule");
    cap.GetTransform().SetPosition({0, 0, 15});
    cap.SetLayer(8);
    auto& c = cap.Add<CapsuleCollider>();
    c.radius = 0.5f;
    c.height = 3;
  }
  EngineWith<PhysicsWorld> engine;
};

TEST_F(RayCastTest, AllReturnsEveryColliderNearestFirstWithDistances) {
  auto hits = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Box", "Ball", "Capsule"}));
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4);
  EXPECT_NEAR(hits[1].distance, 9.0f, 1e-4);
  EXPECT_NEAR(hits[2].distance, 14.5f, 1e-4);
  for (auto& h : hits) {
    EXPECT_NEAR(h.normal.z, -1, 1e-4) << h.collider->Object().Name();
    EXPECT_NEAR(h.point.z, h.distance, 1e-4);
    EXPECT_FALSE(h.rigidbody);
  }
}

// Hits equally near: the nearest ray cast answers the hit that every-collider cast puts first,
// with few ties and with enough to be sorted beyond small-list order.
TEST_F(RayCastTest, NearestOfEquallyNearHitsIsTheFirstOfAll) {
  for (int ties : {2, 24}) {
    SCOPED_TRACE(testing::Message() << "ties=" << ties);
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < ties; ++i)
      boxes.push_back(&Box("Tie" + std::to_string(i), {0, 0, 2.5f}, {1, 1, 1}));
    auto all = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll);
    auto nearest = Physics::RayCast({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll);
    ASSERT_EQ(all.size(), static_cast<size_t>(ties) + 3);
    ASSERT_TRUE(nearest);
    EXPECT_NEAR(nearest->distance, 2.0f, 1e-4);
    EXPECT_EQ(nearest->collider, all.front().collider.Get());
    EXPECT_EQ(nearest->distance, all.front().distance);
    for (SceneObject* b : boxes) Remove(*b);
    engine.Frame(kStep);
  }
}

TEST_F(RayCastTest, MaskedLayerIsSkipped) {
  auto hits = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::AllExcept({8}));
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Box", "Ball"}));
  hits = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::Bit(8));
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Capsule"}));
}

TEST_F(RayCastTest, LengthDirectionAndOriginLimitTheHits) {
  struct Case {
    Vec3 origin, direction;
    float length;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 9.5f, {"Box", "Ball"}},
      {{0, 0, 0}, {0, 0, 3}, 4.4f, {}},  // short of the box; direction is normalised
      {{0, 0, 5}, {0, 0, 1}, 100, {"Ball", "Capsule"}},  // starts inside the box
      {{0, 0, 20}, {0, 0, -1}, 100, {"Capsule", "Ball", "Box"}},
      {{0, 3, 0}, {0, 0, 1}, 100, {}},  // passes above everything
      {{0, 0, 0}, {0, 0, 0}, 100, {}},  // no direction
      {{0, 0, 0}, {0, 0, 1}, -1, {}},   // negative length
  };
  for (const Case& c : cases)
    EXPECT_EQ(Names(Physics::RayCastAll(c.origin, c.direction, c.length, Layers::kAll)), c.expected)
        << c.origin.z << " " << c.direction.z << " " << c.length;
}

TEST_F(RayCastTest, NearestAndDefaultMaskSkipIgnoreRaycast) {
  auto hit = Physics::RayCast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "Box");
  Find("Box")->SetLayer(Layers::kIgnoreRaycast);
  hit = Physics::RayCast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "Ball");
  EXPECT_FALSE(Physics::RayCast({0, 0, 0}, {0, 0, -1}));
}

TEST_F(RayCastTest, SeesMovesDisablingTriggersAndScaleAtOnce) {
  Find("Box")->GetTransform().SetPosition({0, 0, 12});
  Find("Ball")->Get<Collider>()->isTrigger = true;
  Find("Capsule")->SetActive(false);
  auto hits = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Ball", "Box"}));
  EXPECT_NEAR(hits[1].distance, 11.5f, 1e-4);
  Find("Box")->GetTransform().SetLocalScale({4, 4, 4});  // now 4 wide: face at 10
  hits = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Ball", "Box"}));
  EXPECT_NEAR(hits[1].distance, 10.0f, 1e-4);
  Find("Box")->Get<Collider>()->SetEnabled(false);
  EXPECT_EQ(Names(Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll)),
            (std::vector<std::string>{"Ball"}));
  // A shape field changed on a collider that has not moved counts from the next step.
  Find("Ball")->Get<SphereCollider>()->radius = 2;
  engine.Frame(kStep);
  hits = Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, 8.0f, 1e-4);
}

// Each kind's shape fields, changed on an unmoved collider, count from the next step: the ray
// from below along +y meets the new shape's bottom.
TEST(ColliderTest, EveryShapeFieldCountsFromTheNextStep) {
  struct Case {
    const char* what;
    std::function<Collider&(SceneObject&)> make;
    std::function<void(Collider&)> change;
    float before, after;  // the bottom's height, the object at y=0
  };
  const Case cases[] = {
      {"box size", [](SceneObject& o) -> Collider& { return o.Add<BoxCollider>(); },
       [](Collider& c) {
         static_cast<BoxCollider&>(c).size = {1, 3, 1};
       },
       -0.5f, -1.5f},
      {"sphere radius", [](SceneObject& o) -> Collider& { return o.Add<SphereCollider>(); },
       [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1; }, -0.5f, -1},
      {"capsule height", [](SceneObject& o) -> Collider& { return o.Add<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 4; }, -1, -2},
      {"capsule direction", [](SceneObject& o) -> Collider& { return o.Add<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 0; }, -1, -0.5f},
      {"controller radius",
       [](SceneObject& o) -> Collider& { return o.Add<CharacterController>(); },
       [](Collider& c) { static_cast<CharacterController&>(c).radius = 1.5f; }, -1, -1.5f},
      {"controller height",
       [](SceneObject& o) -> Collider& { return o.Add<CharacterController>(); },
       [](Collider& c) { static_cast<CharacterController&>(c).height = 3; }, -1, -1.5f},
  };
  for (const Case& k : cases) {
    for (bool moved : {false, true}) {  // the object still, or moved a little along with it
      SCOPED_TRACE(testing::Message() << k.what << (moved ? ", moved" : ""));
      EngineWith<PhysicsWorld> engine;
      SceneObject& o = SceneObject::Create("Shape");
      Collider& c = k.make(o);
      engine.Frame(kStep);
      auto bottom = [] {
        auto hit = Physics::RayCast({0, -10, 0}, {0, 1, 0}, 20, Layers::kAll);
        return hit ? hit->point.y : 99.0f;
      };
      EXPECT_NEAR(bottom(), k.before, 1e-4f);
      k.change(c);
      if (moved) o.GetTransform().SetPosition({0, 0, 0.01f});
      engine.Frame(kStep);
      EXPECT_NEAR(bottom(), k.after, 1e-3f);
    }
  }
}

TEST_F(RayCastTest, ChildCollidersFollowTheirParentAndRotation) {
  SceneObject& parent = SceneObject::Create("Parent");
  SceneObject& child = SceneObject::Create("Child", &parent);
  child.GetTransform().SetLocalPosition({0, 0, 2});
  auto& box = child.Add<BoxCollider>();
  box.size = {1, 1, 4};  // long along its local z
  parent.GetTransform().SetPosition({0, 0, -10});
  parent.GetTransform().SetRotation(math::Euler(0, 90, 0));  // child's z now points along +x
  auto hit = Physics::RayCast({-10, 0, -10}, {1, 0, 0}, 100, Layers::kAll);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "Child");
  EXPECT_NEAR(hit->distance, 10.0f, 1e-3);  // child centre x=2, half length 2: face at x=0
  EXPECT_NEAR(hit->normal.x, -1, 1e-4);
}

// Between steps a query re-places only what moved: each of a chain's levels moved alone (the
// leaf under unmoved ancestors, a middle link, the root) is seen by the very next cast, and so are
// the unmoved colliders beside it, after a step and after other queries; an ancestor's scale
// resizes the shape at once.
TEST_F(RayCastTest, QueriesBetweenStepsSeeMovesAtEveryLevelOfAHierarchy) {
  SceneObject& root = SceneObject::Create("Root");
  SceneObject& mid = SceneObject::Create("Mid", &root);
  SceneObject& leaf = SceneObject::Create("Leaf", &mid);
  leaf.Add<SphereCollider>().radius = 0.5f;
  root.GetTransform().SetPosition({0, 0, -20});
  engine.Frame(kStep);
  // Where the ray along +x at z, from x=-50, meets the leaf's surface.
  auto leafSurface = [](float z) -> std::optional<float> {
    for (const RayCastHit& h : Physics::RayCastAll({-50, 0, z}, {1, 0, 0}, 100, Layers::kAll))
      if (h.collider->Object().Name() == "Leaf") return h.distance - 50;
    return std::nullopt;
  };
  struct Move {
    const char* what;
    SceneObject* object;
    Vec3 localPosition;
    float surfaceX, z;
  };
  const Move moves[] = {
      {"leaf under unmoved parents", &leaf, {3, 0, 0}, 2.5f, -20},
      {"middle link", &mid, {0, 0, 4}, 2.5f, -16},
      {"root", &root, {-2, 0, -30}, 0.5f, -26},
      {"leaf again", &leaf, {-1, 0, 0}, -3.5f, -26},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.object->GetTransform().SetLocalPosition(m.localPosition);
    auto x = leafSurface(m.z);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, m.surfaceX, 1e-4f);
    EXPECT_EQ(Names(Physics::RayCastAll({0, 0, 0}, {0, 0, 1}, 100, Layers::kAll)),
              (std::vector<std::string>{"Box", "Ball", "Capsule"}));
    engine.Frame(kStep);
    x = leafSurface(m.z);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, m.surfaceX, 1e-4f);
  }
  // Rotating the middle link swings the leaf (at local x=-1) round to the other side of it.
  mid.GetTransform().SetLocalRotation(math::Euler(0, 180, 0));
  auto x = leafSurface(-26);
  ASSERT_TRUE(x);
  EXPECT_NEAR(*x, -1.5f, 1e-4f);
  // Doubling the root: the leaf twice as far from it (centre x=0, z=-22) and twice as big.
  root.GetTransform().SetLocalScale({2, 2, 2});
  x = leafSurface(-22);
  ASSERT_TRUE(x);
  EXPECT_NEAR(*x, -1, 1e-4f);
}

// A shape's pose is glm's own composition up its ancestors, to the bit (seeded runs depend on it):
// the centre through each local scale, rotation and position, the rotations multiplied leaf first.
TEST_F(RayCastTest, ShapesArePlacedExactlyAsGlmComposesTheirAncestors) {
  std::mt19937 random(5);
  auto number = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    SceneObject* parent = nullptr;
    const int depth = 1 + trial % 7;
    for (int level = 0; level < depth; ++level) {
      SceneObject& o = SceneObject::Create("Link", parent);
      Transform& t = o.GetTransform();
      t.SetLocalPosition({number(-9, 9), number(-9, 9), number(-9, 9)});
      t.SetLocalRotation(Quat(number(-1, 1), number(-1, 1), number(-1, 1), number(-1, 1)));
      if (trial % 3 == 0) t.SetLocalScale({number(-2, 2), number(0.1f, 3), number(0.5f, 1.5f)});
      parent = &o;
    }
    auto& ball = parent->Add<SphereCollider>();
    ball.center = {number(-1, 1), number(-1, 1), number(-1, 1)};
    Vec3 p = ball.center;
    Quat r{1, 0, 0, 0};
    for (const Transform* t = &parent->GetTransform(); t; t = t->Parent()) {
      p = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * p);
      r = t->LocalRotation() * r;
    }
    r = glm::normalize(r);
    const WorldShape* placed = world.CachedShape(ball);
    ASSERT_TRUE(placed);
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(bits(placed->position[i]), bits(p[i])) << "position " << i;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(bits(placed->rotation[i]), bits(r[i])) << "rotation " << i;
  }
}

// A random scene of colliders on chains of transforms (one of twenty links) that move, scale,
// change their shape fields, centres and trigger switches and are moved under other parents, with
// queries between steps: every bit the world keeps of each
// collider (its shape, pose stamp, broadphase box, Bullet pose) and every ray's hits, one entry
// per query or step.
std::vector<uint32_t> ColliderWorldTrace(bool plain) {
  EngineWith<PhysicsWorld> engine;
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  PhysicsWorldInternals::Impl& impl = PhysicsWorldInternals::Of(world);
  impl.plainSync = plain;
  std::mt19937 random(23);
  auto number = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::vector<SceneObject*> links;
  std::vector<Collider*> colliders;
  // Roots that links are moved under now and then (and only links: no loops).
  std::vector<SceneObject*> holders;
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = SceneObject::Create("Holder");
    o.GetTransform().SetLocalPosition({number(-3, 3), number(-3, 3), number(-3, 3)});
    o.GetTransform().SetLocalRotation(
        Quat(number(-1, 1), number(-1, 1), number(-1, 1), number(-1, 1)));
    holders.push_back(&o);
  }
  for (int chain = 0; chain < 24; ++chain) {
    SceneObject* parent = nullptr;
    const int depth = chain == 5 ? 20 : 1 + chain % 4;
    for (int level = 0; level < depth; ++level) {
      SceneObject& o = SceneObject::Create("Link", parent);
      o.GetTransform().SetLocalPosition({number(-3, 3), number(-3, 3), number(-3, 3)});
      o.GetTransform().SetLocalRotation(
          Quat(number(-1, 1), number(-1, 1), number(-1, 1), number(-1, 1)));
      links.push_back(&o);
      parent = &o;
    }
    Collider* c = nullptr;
    switch (chain % 3) {
      case 0: {
        auto& capsule = parent->Add<CapsuleCollider>();
        capsule.radius = number(0.1f, 0.5f);
        capsule.height = number(0.5f, 2);
        capsule.direction = chain % 4 == 0 ? 1 : static_cast<int>(pick(3));
        c = &capsule;
        break;
      }
      case 1:
        c = &parent->Add<SphereCollider>();
        static_cast<SphereCollider*>(c)->radius = number(0.1f, 0.6f);
        break;
      default:
        c = &parent->Add<BoxCollider>();
        static_cast<BoxCollider*>(c)->size = {number(0.2f, 1), number(0.2f, 1), number(0.2f, 1)};
    }
    c->center = {number(-0.5f, 0.5f), number(-0.5f, 0.5f), number(-0.5f, 0.5f)};
    c->isTrigger = chain % 5 == 0;
    colliders.push_back(c);
  }
  std::vector<uint32_t> trace;
  auto put = [&](float f) { trace.push_back(std::bit_cast<uint32_t>(f)); };
  auto record = [&] {
    for (auto& r : impl.colliders) {
      if (!r) continue;
      const WorldShape& s = r->shape;
      for (int i = 0; i < 3; ++i) put(s.position[i]);
      for (int i = 0; i < 4; ++i) put(s.rotation[i]);
      for (int i = 0; i < 3; ++i) put(s.halfExtents[i]);
      put(s.radius);
      put(s.halfSegment);
      trace.push_back(static_cast<uint32_t>(s.axis));
      trace.push_back(static_cast<uint32_t>(r->poseStamp));
      trace.push_back(r->boundsSet);
      for (int i = 0; i < 3; ++i) {
        put(r->fatMin[i]);
        put(r->fatMax[i]);
      }
      const btTransform& t = r->object.getWorldTransform();
      for (int i = 0; i < 3; ++i) {
        put(t.getOrigin()[i]);
        for (int j = 0; j < 3; ++j) put(t.getBasis()[i][j]);
      }
      // The box kept for trigger tests is the one the pose gives now.
      btVector3 lo, hi;
      physics_local::ShapeAabb(*r->btShape, t, lo, hi);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(r->BoxLo()[i]), std::bit_cast<uint32_t>(lo[i]));
        EXPECT_EQ(std::bit_cast<uint32_t>(r->BoxHi()[i]), std::bit_cast<uint32_t>(hi[i]));
      }
      if (const btBroadphaseProxy* p = r->object.getBroadphaseHandle())
        for (int i = 0; i < 3; ++i) {
          put(p->m_aabbMin[i]);
          put(p->m_aabbMax[i]);
        }
    }
  };
  for (int frame = 0; frame < 240; ++frame) {
    // Most frames move a few links a little (inside their slack), some far, some not at all.
    for (int m = 0; m < 8; ++m) {
      Transform& t = links[pick(links.size())]->GetTransform();
      const float reach = frame % 7 == 0 ? 2.0f : 0.03f;
      t.SetLocalPosition(t.LocalPosition() +
                         Vec3{number(-reach, reach), number(-reach, reach), number(-reach, reach)});
      t.SetLocalRotation(t.LocalRotation() * Quat(1, number(-0.05f, 0.05f), number(-0.05f, 0.05f),
                                                  number(-0.05f, 0.05f)));
    }
    if (frame % 11 == 0)
      links[pick(links.size())]->GetTransform().SetLocalScale(
          {number(0.5f, 1.5f), number(0.5f, 1.5f), number(0.5f, 1.5f)});
    if (frame % 13 == 0) {
      Collider* c = colliders[pick(colliders.size())];
      if (auto* ball = dynamic_cast<SphereCollider*>(c)) ball->radius = number(0.1f, 0.6f);
      if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) capsule->height = number(0.5f, 2);
    }
    if (frame % 17 == 0) colliders[pick(colliders.size())]->center.x += 0.1f;
    if (frame % 19 == 0) {
      Collider* c = colliders[pick(colliders.size())];
      c->isTrigger = !c->isTrigger;
    }
    if (frame % 5 == 0) {
      // Moved under a holder, or to the roots, keeping its world pose or its local one.
      const size_t to = pick(holders.size() + 1);
      links[pick(links.size())]->GetTransform().SetParent(
          to < holders.size() ? &holders[to]->GetTransform() : nullptr, frame % 2 == 0);
    }
    if (frame % 3 != 0) {
      const Vec3 origin{number(-6, 6), number(-6, 6), -8};
      for (const RayCastHit& h :
           world.RayCastAll(origin, {number(-0.3f, 0.3f), 0, 1}, 16, Layers::kAll)) {
        trace.push_back(static_cast<uint32_t>(h.collider->GetHandle().index));
        put(h.distance);
      }
      record();
    }
    engine.Frame(kStep);
    record();
  }
  return trace;
}

// RayHitsAny answers what RayCastAll's hits would (layers, triggers and a body's several colliders
// included), and asks no further once a collider is taken.
TEST(RayHitsAnyTest, AgreesWithEveryHitOfRayCastAll) {
  EngineWith<PhysicsWorld> engine;
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  std::mt19937 random(41);
  auto number = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  for (int i = 0; i < 60; ++i) {
    const Vec3 at{number(-8, 8), number(-2, 2), number(-8, 8)};
    SceneObject& o = i % 2 ? Ball("Ball", at, number(0.2f, 1), i % 7 == 0)
                           : Box("Box", at, Vec3{number(0.2f, 2)}, i % 3, i % 11 == 0);
    o.SetTag(i % 4 == 0 ? "Taken" : "Untagged");
  }
  SceneObject& crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
  crate.SetTag("Taken");
  SceneObject& lid = Box("Lid", {0, 0.8f, 0}, {1, 0.2f, 1});
  lid.GetTransform().SetParent(&crate.GetTransform());
  crate.Add<Rigidbody>().useGravity = false;
  engine.Frame(kStep);
  struct Asked {  // counted through the const context the query hands back
    mutable int calls = 0, afterTaken = 0;
    mutable bool taken = false;
  };
  auto accept = [](const Collider& c, const void* context) {
    const auto& asked = *static_cast<const Asked*>(context);
    ++asked.calls;
    if (asked.taken) ++asked.afterTaken;
    asked.taken = asked.taken || c.Object().Tag() == "Taken";
    return c.Object().Tag() == "Taken";
  };
  int yes = 0, no = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const Vec3 origin{number(-10, 10), number(-3, 3), number(-10, 10)};
    const Vec3 direction{number(-1, 1), number(-0.3f, 0.3f), number(-1, 1)};
    const float length = number(1, 25);
    const LayerMask mask = trial % 3 ? Layers::kAll : Layers::Bit(0) | Layers::Bit(1);
    const std::vector<RayCastHit> hits = world.RayCastAll(origin, direction, length, mask);
    const bool expected = std::any_of(hits.begin(), hits.end(), [](const RayCastHit& h) {
      return h.collider->Object().Tag() == "Taken";
    });
    Asked asked;
    EXPECT_EQ(world.RayHitsAny(origin, direction, length, mask, accept, &asked), expected);
    EXPECT_EQ(asked.afterTaken, 0);
    EXPECT_LE(asked.calls, static_cast<int>(hits.size()));
    if (!expected) {
      EXPECT_EQ(asked.calls, static_cast<int>(hits.size()));
    }
    (expected ? yes : no) += 1;
  }
  EXPECT_GT(yes, 15);  // both answers were asked for many times
  EXPECT_GT(no, 15);
}

// The ray and box walks meet the broadphase leaves Bullet's own rayTest and aabbTest meet, in
// their order (the order of RayCastAll's equally near hits rests on it), in both trees: colliders
// moving in the fixed one, a body's in the moving one.
TEST(BroadphaseWalkTest, MeetsBulletsLeavesInBulletsOrder) {
  EngineWith<PhysicsWorld> engine;
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  PhysicsWorldInternals::Impl& impl = PhysicsWorldInternals::Of(world);
  std::mt19937 random(31);
  auto number = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  std::vector<SceneObject*> balls;
  for (int i = 0; i < 150; ++i)
    balls.push_back(&Ball("Ball", {number(-10, 10), number(-2, 2), number(-10, 10)},
                          number(0.1f, 1.5f), i % 9 == 0));
  SceneObject& crate = Box("Crate", {0, 1, 0}, {1, 1, 1});
  crate.Add<Rigidbody>().useGravity = false;
  struct Recorder : btBroadphaseRayCallback {
    std::vector<const btBroadphaseProxy*> met;
    bool process(const btBroadphaseProxy* p) override {
      met.push_back(p);
      return true;
    }
  };
  std::vector<const btDbvtNode*> stack;
  size_t leaves = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    if (trial % 10 == 0) {
      for (SceneObject* b : balls)
        b->GetTransform().SetPosition(b->GetTransform().Position() +
                                      Vec3{number(-1, 1), 0, number(-1, 1)});
      engine.Frame(kStep);
    }
    Vec3 direction{number(-1, 1), number(-1, 1), number(-1, 1)};
    if (trial % 7 == 0) direction.y = 0;  // a zero component: Bullet's large inverse
    direction = math::Normalized(direction);
    const float length = trial % 5 == 0 ? 40.0f : number(0.5f, 4);
    const Vec3 origin{number(-12, 12), number(-3, 3), number(-12, 12)};
    world.RayCastAll(origin, direction, length, Layers::kAll);  // synced as any query is
    physics_local::RayWalk ray;
    ray.from = physics_local::ToBt(origin);
    Recorder bullet;
    for (int i = 0; i < 3; ++i) {
      ray.inverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
      ray.signs[i] = ray.inverse[i] < 0;
      bullet.m_rayDirectionInverse[i] = ray.inverse[i];
      bullet.m_signs[i] = ray.signs[i];
    }
    ray.lambdaMax = bullet.m_lambda_max = length;
    impl.broadphase.rayTest(ray.from, physics_local::ToBt(origin + direction * length), bullet);
    std::vector<const btBroadphaseProxy*> walked;
    physics_local::WalkRay(impl.broadphase, ray, stack, [&](const btDbvtNode* leaf) {
      walked.push_back(static_cast<const btBroadphaseProxy*>(leaf->data));
    });
    ASSERT_EQ(walked, bullet.met);
    leaves += walked.size();
    // A box about the ray's start meets the leaves Bullet's box test meets, in its order.
    struct BoxRecorder : btBroadphaseAabbCallback {
      std::vector<const btBroadphaseProxy*> met;
      bool process(const btBroadphaseProxy* p) override {
        met.push_back(p);
        return true;
      }
    } bulletBox;
    const btVector3 lo = ray.from - btVector3(1, 1, 1) * number(0, 3);
    const btVector3 hi = ray.from + btVector3(1, 1, 1) * number(0, 3);
    impl.broadphase.aabbTest(lo, hi, bulletBox);
    walked.clear();
    physics_local::WalkBox(impl.broadphase, lo, hi, stack, [&](const btDbvtNode* leaf) {
      walked.push_back(static_cast<const btBroadphaseProxy*>(leaf->data));
    });
    ASSERT_EQ(walked, bulletBox.met);
    leaves += walked.size();
  }
  EXPECT_GT(leaves, 400u);  // the rays met many leaves, not just empty space
  EXPECT_NE(impl.broadphase.m_sets[0].m_root, nullptr);  // the body's tree was walked too
}

TEST(ColliderSyncTest, QuickPathsKeepEveryBitOfThePlainOnes) {
  const std::vector<uint32_t> quick = ColliderWorldTrace(false);
  const std::vector<uint32_t> plain = ColliderWorldTrace(true);
  ASSERT_GT(plain.size(), 10000u);
  ASSERT_EQ(quick.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(quick[i], plain[i]) << "entry " << i;
}

// The broadphase boxes of moving colliders are worked out inline rather than by Bullet's virtual
// getAabb; they must be Bullet's to the bit, or the broadphase (and so the order of hits and
// contacts) would drift from what it was.
TEST(ShapeAabbTest, GivesBulletsOwnBoxesToTheBit) {
  std::mt19937 random(11);
  auto number = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  btCapsuleShape capsuleY(0.27f, 1.5f);
  btCapsuleShapeX capsuleX(0.1f, 0.6f);
  btCapsuleShapeZ capsuleZ(0.35f, 0.01f);
  btSphereShape sphere(0.14f);
  btBoxShape box(btVector3(0.5f, 1, 2));
  const btCollisionShape* shapes[] = {&capsuleY, &capsuleX, &capsuleZ, &sphere, &box};
  auto bits = [](btScalar f) { return std::bit_cast<uint32_t>(f); };
  for (int trial = 0; trial < 500; ++trial) {
    SCOPED_TRACE(trial);
    btQuaternion q(number(-1, 1), number(-1, 1), number(-1, 1), number(-1, 1));
    q.normalize();
    const btTransform pose(q, btVector3(number(-300, 300), number(-5, 50), number(-300, 300)));
    for (const btCollisionShape* shape : shapes) {
      btVector3 lo, hi, bulletLo, bulletHi;
      physics_local::ShapeAabb(*shape, pose, lo, hi);
      shape->getAabb(pose, bulletLo, bulletHi);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bits(lo[i]), bits(bulletLo[i])) << shape->getName() << " min " << i;
        EXPECT_EQ(bits(hi[i]), bits(bulletHi[i])) << shape->getName() << " max " << i;
      }
#if defined(__SSE2__)
      // The quick form, padded: Bullet's box with the pad taken off and put on.
      physics_local::QuickBounds quick;
      quick.Remember(*shape);
      __m128 quickLo, quickHi;
      const float pad = number(0, 0.1f);
      quick.Padded(*shape, pose, pad, quickLo, quickHi);
      alignas(16) float out[2][4];
      _mm_store_ps(out[0], quickLo);
      _mm_store_ps(out[1], quickHi);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bits(out[0][i]), bits(bulletLo[i] - pad)) << shape->getName() << " min " << i;
        EXPECT_EQ(bits(out[1][i]), bits(bulletHi[i] + pad)) << shape->getName() << " max " << i;
      }
#endif
    }
  }
}

// The world skips Bullet's predictive contacts while no body asks for sweeps: a fast body still
// stops at a thin wall when it does ask; when it does not, it passes through and its hit fraction
// is put back to 1, as Bullet's own pass does.
TEST(DynamicsWorldTest, PredictiveContactsOnlyForBodiesThatSweep) {
  for (const bool sweeps : {true, false}) {
    SCOPED_TRACE(sweeps ? "sweeps" : "no sweeps");
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_local::DynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    btBoxShape wallShape(btVector3(0.05f, 2, 2));
    btCollisionObject wall;
    wall.setCollisionShape(&wallShape);
    wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1, 0, 0)));
    world.addCollisionObject(&wall);
    btSphereShape ballShape(0.05f);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1, inertia);
    btRigidBody ball(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &ballShape, inertia));
    ball.setLinearVelocity(btVector3(300, 0, 0));
    if (sweeps) {
      ball.setCcdMotionThreshold(1e-3f);
      ball.setCcdSweptSphereRadius(0.05f);
    }
    world.addRigidBody(&ball);
    ball.setHitFraction(0.5f);
    world.stepSimulation(1.0f / 60, 0);
    if (sweeps) {
      // The predictive contact slows it in the solver to what closes the gap in one step (motion
      // clamping alone would stop it there at its full speed).
      EXPECT_LT(ball.getWorldTransform().getOrigin().x(), 1.0f);
      EXPECT_LT(ball.getLinearVelocity().x(), 100.0f);
    } else {
      EXPECT_GT(ball.getWorldTransform().getOrigin().x(), 4.0f);
      EXPECT_EQ(ball.getHitFraction(), 1.0f);
    }
    world.removeRigidBody(&ball);
    world.removeCollisionObject(&wall);
  }
}

// The bits of a body's state that carry into its next steps and into the scene.
std::vector<uint32_t> BodyBits(const btRigidBody& b) {
  std::vector<uint32_t> out;
  auto add = [&](const btVector3& v) {
    for (int i = 0; i < 3; ++i) out.push_back(std::bit_cast<uint32_t>(v[i]));
  };
  const btTransform& t = b.getWorldTransform();
  add(t.getOrigin());
  for (int i = 0; i < 3; ++i) add(t.getBasis()[i]);
  add(b.getLinearVelocity());
  add(b.getAngularVelocity());
  for (int i = 0; i < 3; ++i) add(b.getInvInertiaTensorWorld()[i]);
  add(b.getTotalForce());
  add(b.getTotalTorque());
  add(b.getInterpolationLinearVelocity());
  add(b.getInterpolationAngularVelocity());
  add(b.getInterpolationWorldTransform().getOrigin());
  return out;
}

// Twin bodies, one stepped by Bullet and one by StepOutside, given the same settings, pushes and
// velocity writes at every step, keep the same state to the bit.
TEST(DynamicsWorldTest, BodiesSteppedOutsideMoveAsBulletStepsThem) {
  struct Case {
    const char* name;
    float mass;
    btVector3 gravity;
    float linearDamping, angularDamping;
    btVector3 velocity, spin;
    btQuaternion rotation;
    btVector3 position;
    bool pushes;  // random forces, impulses and torques each step
    float dt;
  };
  const btQuaternion turned(btVector3(0.3f, -1, 0.2f).normalized(), 2.1f);
  // clang-format off
  const Case cases[] = {
      {"bullet", 1, {0, 0, 0}, 0, 0, {3, -0.0f, 150}, {0, -0.0f, 0}, turned, {1, 1.6f, -4}, false,
       1.0f / 60},
      {"shell", 0.02f, {0, -9.81f, 0}, 0.0017f, 0.05f, {-1.5f, 2, 0.4f}, {0, 0, 0}, turned,
       {0, 2, 0}, false, 0.02f},
      {"spinning with pushes", 2, {0, -9.81f, 0}, 0.1f, 0.3f, {1, 0, -2}, {5, -3, 2},
       btQuaternion::getIdentity(), {0, 0, 0}, true, 0.02f},
      {"spin beyond the clamp", 1, {0, 0, 0}, 0, 0, {0, 0, 0}, {200, 0, 50}, turned, {0, 0, 0},
       false, 1.0f / 60},
      {"slow spin", 0.5f, {0, 0, 0}, 0, 0.02f, {0, 0, 1}, {1e-4f, 0, -2e-4f}, turned, {0, 0, 0},
       false, 0.02f},
      {"still with pushes", 0.0001f, {0, 0, 0}, 0, 0, {0, 0, 0}, {0, 0, 0}, turned, {0, 0, 0},
       true, 0.02f},
      {"far away", 3, {0, -9.81f, 0}, 0.5f, 0.5f, {40, 0, -7}, {0.5f, 0.1f, 0}, turned,
       {1e5f, -3e4f, 7e5f}, true, 1.0f / 30},
      {"no time", 1, {0, -9.81f, 0}, 0.1f, 0.1f, {1, 2, 3}, {1, 0, 0}, turned, {0, 0, 0}, true,
       0},
      {"infinite mass", INFINITY, {0, -9.81f, 0}, 0.1f, 0.1f, {1, 2, 3}, {1, 0, 0}, turned,
       {0, 0, 0}, false, 0.02f},
      {"a negative step, nothing pushing", 1, {0, 0, 0}, 0, 0, {1, -0.0f, -0.0f}, {-0.0f, 0, 0},
       turned, {0, 0, 0}, false, -0.02f},
      {"a negative step", 1, {0, -9.81f, 0}, 0.1f, 0.1f, {1, 2, 3}, {1, 0, 0}, turned, {0, 0, 0},
       true, -0.02f},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_local::DynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    btSphereShape shape(0.01f);
    auto make = [&] {
      btRigidBody::btRigidBodyConstructionInfo info(c.mass, nullptr, &shape,
                                                    btVector3(1, 1, 1) * (0.1f * c.mass));
      info.m_startWorldTransform = btTransform(c.rotation, c.position);
      auto body = std::make_unique<btRigidBody>(info);
      body->setActivationState(DISABLE_DEACTIVATION);
      body->setLinearVelocity(c.velocity);
      body->setAngularVelocity(c.spin);
      body->setCollisionFlags(body->getCollisionFlags() |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
      world.addRigidBody(body.get(), 0, 0);
      return body;
    };
    auto inside = make();
    auto outside = make();
    ASSERT_TRUE(world.StepOutsideFromNowOn(*outside));
    ASSERT_EQ(world.getNonStaticRigidBodies().size(), 1);
    physics_local::OutsideMemo memo;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> push(-3, 3);
    for (int step = 0; step < 240; ++step) {
      const btVector3 force(push(rng), push(rng), push(rng)), impulse(push(rng), 0, push(rng));
      const btVector3 torque(push(rng), push(rng), 0), twist(0, push(rng) * 0.1f, push(rng));
      const bool write = step % 50 == 49;
      const btVector3 written(push(rng) * 10, -0.0f, push(rng));
      for (btRigidBody* b : {inside.get(), outside.get()}) {
        if (step == 100) {  // a mass change, as the world makes it
          btVector3 inertia;
          shape.calculateLocalInertia(c.mass * 3, inertia);
          b->setMassProps(c.mass * 3, inertia);
          b->updateInertiaTensor();
        }
        if (step == 150) {  // moved by its transform, as the world moves it (no new inertia)
          b->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), c.position));
          b->setInterpolationWorldTransform(b->getWorldTransform());
        }
        b->setDamping(c.linearDamping, c.angularDamping);
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(c.gravity);
        if (write) b->setLinearVelocity(written);
        if (c.pushes) {
          b->applyCentralForce(force);
          b->applyCentralImpulse(impulse * 0.01f);
          b->applyTorque(torque);
          b->applyTorqueImpulse(twist * 0.01f);
        }
      }
      world.stepSimulation(c.dt, 0);
      physics_local::StepOutside(*outside, c.dt, world.getSolverInfo(), memo);
      ASSERT_EQ(BodyBits(*inside), BodyBits(*outside)) << "after step " << step;
    }
    // Bullet moved the one inside at all (this compares two motions, not two bodies at rest).
    if (c.dt != 0) {
      EXPECT_NE(inside->getWorldTransform().getOrigin(), c.position);
    }
    world.removeRigidBody(outside.get());
    world.removeRigidBody(inside.get());
  }
}

TEST_F(RayCastTest, SphereCastStopsWhereTheSphereTouches) {
  auto hit = Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, Layers::kAll);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "Box");
  EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
  EXPECT_NEAR(hit->point.z, 4.5f, 0.02f);
  // Passes beside the box's edge by 0.1 (ray would miss; the sphere does not).
  hit = Physics::SphereCast({0.6f, 0, 0}, 0.5f, {0, 0, 1}, 100, Layers::kAll);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "Box");
  EXPECT_FALSE(Physics::SphereCast({3, 0, 0}, 0.5f, {0, 0, 1}, 100, Layers::kAll));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3, Layers::kAll));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0, {0, 0, 1}, 100, Layers::kAll));
}

// ------------------------------------------------------------------ layers

TEST(LayersTest, NamesAndMasks) {
  EngineWith<PhysicsWorld> engine;
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(Layers::NameToLayer("Zombies"), -1);
  EXPECT_EQ(Layers::NameToLayer(""), -1);
  Layers::SetName(9, "Zombies");
  EXPECT_EQ(Layers::NameToLayer("Zombies"), 9);
  EXPECT_EQ(Layers::Name(9), "Zombies");
  EXPECT_EQ(Layers::Name(40), "");
  EXPECT_EQ(Layers::Mask({"Default", "Zombies"}), (1u << 0) | (1u << 9));
  EXPECT_EQ(Layers::Mask({"Nothing"}), 0u);
  EXPECT_TRUE(Log::Book().Contains("Layer 'Nothing' is not defined"));
  Layers::SetName(32, "Bad");
  EXPECT_TRUE(Log::Book().Contains("Layer 32 can't be named: layers are 0 to 31"));
  EXPECT_EQ(Layers::AllExcept({2, 4, 26, 27, 29}) & Layers::Bit(26), 0u);
  EXPECT_EQ(Layers::AllExcept({2, 4, 26, 27, 29}) & Layers::Bit(25), Layers::Bit(25));
}

// ------------------------------------------------------------------ triggers

struct TriggerLog : Component {
  int enters = 0;
  int exits = 0;
  int* entersSeen = nullptr;  // outlives the component
  std::vector<std::string> others;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    if (entersSeen) ++*entersSeen;
    others.push_back("+" + other.Object().Name());
  }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    others.push_back("-" + other.Object().Name());
  }
};

class TriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zone = &Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    zoneLog = &zone->Add<TriggerLog>();
    walker = &Ball("Walker", {-5, 0, 0}, 0.5f);
    walkerLog = &walker->Add<TriggerLog>();
    engine.Frame(kStep);
  }
  void StepTo(Vec3 p) {
    walker->GetTransform().SetPosition(p);
    engine.Frame(kStep);
  }
  EngineWith<PhysicsWorld> engine;
  SceneObject* zone = nullptr;
  SceneObject* walker = nullptr;
  TriggerLog* zoneLog = nullptr;
  TriggerLog* walkerLog = nullptr;
};

TEST_F(TriggerTest, EnterAndExitOncePerContactOnBothSides) {
  for (float x = -5; x <= 5.01f; x += 0.25f) StepTo({x, 0, 0});
  EXPECT_EQ(zoneLog->others, (std::vector<std::string>{"+Walker", "-Walker"}));
  EXPECT_EQ(walkerLog->others, (std::vector<std::string>{"+Zone", "-Zone"}));
  for (float x = 5; x >= -5.01f; x -= 0.25f) StepTo({x, 0, 0});  // and back through
  EXPECT_EQ(zoneLog->enters, 2);
  EXPECT_EQ(zoneLog->exits, 2);
}

TEST_F(TriggerTest, BoundingBoxOverlapAloneIsNoContact) {
  // Near the zone's corner: the ball's box overlaps the zone, the ball does not.
  StepTo({1.3f, 1.3f, 1.3f});
  StepTo({1.3f, 1.3f, 1.3f});
  EXPECT_EQ(zoneLog->enters, 0);
  StepTo({1.3f, 1.3f, 0});  // 0.3 beyond two faces: distance 0.42 < 0.5
  EXPECT_EQ(zoneLog->enters, 1);
}

TEST_F(TriggerTest, RemovingOneSideSendsOneExit) {
  StepTo({0, 0, 0});
  ASSERT_EQ(zoneLog->enters, 1);
  Remove(*walker);
  engine.Frame(kStep);
  engine.Frame(kStep);
  EXPECT_EQ(zoneLog->others, (std::vector<std::string>{"+Walker", "-Walker"}));
  EXPECT_EQ(engine.Service<PhysicsWorld>().TriggerPairCount(), 0u);
}

TEST_F(TriggerTest, RemovingTheTriggerTellsTheOtherSide) {
  StepTo({0, 0, 0});
  Remove(*zone);
  engine.Frame(kStep);
  engine.Frame(kStep);
  EXPECT_EQ(walkerLog->others, (std::vector<std::string>{"+Zone", "-Zone"}));
}

TEST_F(TriggerTest, DisablingSendsExitAndReenablingEntersAgain) {
  StepTo({0, 0, 0});
  walker->Get<Collider>()->SetEnabled(false);
  EXPECT_EQ(zoneLog->others, (std::vector<std::string>{"+Walker", "-Walker"}));
  EXPECT_EQ(walkerLog->exits, 1);  // its object is still active
  engine.Frame(kStep);
  EXPECT_EQ(zoneLog->enters, 1);
  walker->Get<Collider>()->SetEnabled(true);
  engine.Frame(kStep);
  EXPECT_EQ(zoneLog->enters, 2);
  walker->SetActive(false);  // the inactive side hears nothing
  EXPECT_EQ(zoneLog->exits, 2);
  EXPECT_EQ(walkerLog->exits, 1);
}

// A handler that removes the object it met, as a zombie contact does.
struct RemoveOnEnter : Component {
  int enters = 0;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    Remove(other.Object());
  }
};

TEST_F(TriggerTest, HandlersMayRemoveAndDisableDuringDispatch) {
  zone->Add<RemoveOnEnter>();
  SceneObject& second = Ball("Second", {0.2f, 0, 0}, 0.3f);
  int walkerEnters = 0, secondEnters = 0;
  walkerLog->entersSeen = &walkerEnters;
  second.Add<TriggerLog>().entersSeen = &secondEnters;
  StepTo({0, 0, 0});
  EXPECT_EQ(zoneLog->enters, 2);
  // Both were marked for removal before their own turn came: they hear nothing more.
  EXPECT_EQ(walkerEnters, 0);
  EXPECT_EQ(secondEnters, 0);
  engine.Frame(kStep);
  EXPECT_EQ(zoneLog->exits, 2);
  EXPECT_EQ(engine.Service<PhysicsWorld>().ColliderCount(), 1u);
}

TEST_F(TriggerTest, TriggersMeetTriggersAndIgnoreTheirOwnObject) {
  auto& inner = zone->Add<SphereCollider>();  // a second shape on the zone itself
  inner.radius = 0.5f;
  Ball("Sensor", {0, 0, 0}, 0.2f, true);
  engine.Frame(kStep);
  EXPECT_EQ(zoneLog->others, (std::vector<std::string>{"+Sensor", "+Sensor"}));
}

// Small moves (an animated bone, a walk) as well as large ones: the pair is judged where both
// sides are now, whichever side moves, and enters and exits once.
TEST_F(TriggerTest, SmallAndLargeMovesOfEitherSideEnterAndExitWhereTheShapesMeet) {
  struct Case {
    bool moveZone;
    float step;
  };
  for (Case c : {Case{false, 0.01f}, Case{false, 0.07f}, Case{false, 1.0f}, Case{true, 0.01f},
                 Case{true, 0.3f}}) {
    SCOPED_TRACE(testing::Message() << "moveZone=" << c.moveZone << " step=" << c.step);
    SceneObject& mover = c.moveZone ? *zone : *walker;
    zone->GetTransform().SetPosition({0, 0, 0});
    walker->GetTransform().SetPosition({0, 0, 0});
    mover.GetTransform().SetPosition({-4, 0, 0});
    engine.Frame(kStep);
    const int enters = zoneLog->enters, exits = zoneLog->exits;
    ASSERT_EQ(enters, exits);
    float enteredAt = 99, exitedAt = 99;
    for (int i = 1; i * c.step <= 8.0f; ++i) {
      const float x = -4 + static_cast<float>(i) * c.step;
      mover.GetTransform().SetPosition({x, 0, 0});
      engine.Frame(kStep);
      engine.Frame(kStep);  // unmoved: nothing new
      if (zoneLog->enters > enters && enteredAt == 99) enteredAt = x;
      if (zoneLog->exits > exits && exitedAt == 99) exitedAt = x;
    }
    // Centres 1.5 apart (half the box plus the radius) is where they meet.
    EXPECT_EQ(zoneLog->enters - enters, 1);
    EXPECT_EQ(zoneLog->exits - exits, 1);
    EXPECT_EQ(walkerLog->enters, zoneLog->enters);
    EXPECT_GE(enteredAt, -1.5f - 2e-3f);
    EXPECT_LT(enteredAt, -1.5f + c.step + 2e-3f);
    EXPECT_GT(exitedAt, 1.5f - 2e-3f);
    EXPECT_LE(exitedAt, 1.5f + c.step + 2e-3f);
  }
}

// A crowd of balls and capsules walking (most moves inside their broadphase slack, some jumps,
// some removed and made anew) through fixed and moving trigger zones: every trigger event, in
// order, one entry per step. Kept neighbours must give what fresh walks of the tree give.
std::vector<std::string> TriggerCrowdTrace(bool keepNeighbours) {
  EngineWith<PhysicsWorld> engine;
  PhysicsWorldInternals::Of(engine.Service<PhysicsWorld>()).keepNeighbours = keepNeighbours;
  std::mt19937 random(41);
  auto number = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  std::vector<std::string> trace;
  struct Log : Component {
    std::vector<std::string>* trace = nullptr;
    void OnTriggerEnter(Collider& other) override {
      trace->push_back(Object().Name() + "+" + other.Object().Name());
    }
    void OnTriggerExit(Collider& other) override {
      trace->push_back(Object().Name() + "-" + other.Object().Name());
    }
  };
  std::vector<SceneObject*> zones;
  for (int i = 0; i < 4; ++i) {
    SceneObject& z =
        i % 2
            ? Box("Zone" + std::to_string(i), {number(-6, 6), 0, number(-6, 6)}, {3, 2, 3}, 0, true)
            : Ball("Zone" + std::to_string(i), {number(-6, 6), 0, number(-6, 6)}, 1.5f, true);
    z.Add<Log>().trace = &trace;
    zones.push_back(&z);
  }
  int made = 0;
  auto walker = [&]() -> SceneObject* {
    const std::string name = "W" + std::to_string(made++);
    const Vec3 at{number(-8, 8), number(-0.5f, 0.5f), number(-8, 8)};
    if (made % 2) return &Ball(name, at, number(0.2f, 0.5f));
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(at);
    auto& capsule = o.Add<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.6f;
    return &o;
  };
  std::vector<SceneObject*> walkers;
  for (int i = 0; i < 40; ++i) walkers.push_back(walker());
  for (int step = 0; step < 400; ++step) {
    for (SceneObject* w : walkers) {
      Transform& t = w->GetTransform();
      const float reach = step % 37 == 0 ? 3.0f : 0.05f;
      t.SetPosition(t.Position() + Vec3{number(-reach, reach), 0, number(-reach, reach)});
      t.SetRotation(t.Rotation() * Quat(1, 0, number(-0.1f, 0.1f), 0));
    }
    if (step % 5 == 0) {
      SceneObject* z = zones[static_cast<size_t>(step / 5) % zones.size()];
      z->GetTransform().SetPosition(z->GetTransform().Position() + Vec3{number(-1, 1), 0, 0});
    }
    if (step % 23 == 0) {
      const size_t i = static_cast<size_t>(random() % walkers.size());
      Remove(*walkers[i]);
      walkers[i] = walker();
    }
    engine.Frame(kStep);
    trace.push_back("step " + std::to_string(step));
  }
  return trace;
}

TEST(TriggerCrowdTest, KeptNeighboursGiveTheEventsOfFreshWalks) {
  const std::vector<std::string> kept = TriggerCrowdTrace(true);
  const std::vector<std::string> fresh = TriggerCrowdTrace(false);
  ASSERT_GT(fresh.size(), 400u + 100u);  // many events besides the step marks
  EXPECT_EQ(kept, fresh);
}

// ------------------------------------------------------------------ rigid bodies

TEST(RigidbodyTest, BulletWithoutGravityFliesStraightAtItsVelocity) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& bullet = Ball("Bullet", {0, 1, 0}, 0.05f);
  auto& rb = bullet.Add<Rigidbody>();
  rb.useGravity = false;
  rb.drag = 0;
  rb.velocity = {0, 0, 150};
  bullet.GetTransform().SetRotation(math::Euler(0, 0, 0));
  for (int i = 0; i < 50; ++i) engine.Frame(kStep);
  Vec3 p = bullet.GetTransform().Position();
  EXPECT_NEAR(p.z, 150.0f, 0.01f);
  EXPECT_NEAR(p.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.y, 1.0f, 1e-4f);
  EXPECT_NEAR(rb.velocity.z, 150.0f, 1e-3f);
  // Ray casts find it where it is now.
  auto hit = Physics::RayCast({0, 1, 140}, {0, 0, 1}, 20, Layers::kAll);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody.Get(), &rb);
}

// A scene of bodies run for 200 steps, every body's pose and velocities after each step as bits:
// bodies without colliders given every kind of push, velocity writes, teleports, a mass change,
// a switch to kinematic and back, a collider added and taken away, switched off and on, made and
// ended mid-run, beside a crate that lands on the ground and is ended later. Posts move by small
// and large steps each frame; what a ray through them hits, in order, is kept too.
std::vector<uint32_t> BodiesRun(bool outside, size_t& steppedOutside) {
  physics_local::stepOutsideBullet = outside;
  std::vector<uint32_t> bits;
  {
    EngineWith<PhysicsWorld> engine;
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<Rigidbody*> bodies;
    auto body = [&](const std::string& name, Vec3 at) -> Rigidbody& {
      SceneObject& o = SceneObject::Create(name);
      o.GetTransform().SetPositionAndRotation(at, math::Euler(10.0f * bodies.size(), 33, -5));
      Rigidbody& rb = o.Add<Rigidbody>();
      bodies.push_back(&rb);
      return rb;
    };
    bodies.push_back(&Box("Crate", {0, 3, 0}, {1, 1, 1}).Add<Rigidbody>());
    std::vector<SceneObject*> posts;
    for (int i = 0; i < 12; ++i)
      posts.push_back(&Box("Post" + std::to_string(i), {float(i) - 6, 1, 20}, {0.5f, 2, 0.5f}));
    for (int i = 0; i < 8; ++i) {
      Rigidbody& rb = body("Body" + std::to_string(i), {float(i) * 3 - 10, 2, float(i)});
      rb.mass = 0.5f + 0.75f * float(i);
      rb.drag = i % 3 == 0 ? 0 : 0.1f * float(i);
      rb.angularDrag = i % 2 ? 0 : 0.05f;
      rb.useGravity = i % 2 == 0;
      rb.velocity = {float(i) - 3, 0.5f * float(i), -0.0f};
      rb.angularVelocity = i % 4 == 1 ? Vec3{0.3f * float(i), -1, 2} : Vec3{0};
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> push(-4, 4);
    const ForceMode modes[] = {ForceMode::Force, ForceMode::Impulse, ForceMode::VelocityChange,
                               ForceMode::Acceleration};
    Collider* added = nullptr;
    for (int f = 0; f < 200; ++f) {
      if (f % 7 == 0) {
        for (size_t i = 0; i < bodies.size(); ++i) {
          if (!bodies[i]) continue;
          bodies[i]->AddForce({push(rng), push(rng), push(rng)}, modes[(i + size_t(f)) % 4]);
          bodies[i]->AddTorque({push(rng), 0, push(rng)}, modes[(i + size_t(f) / 7) % 4]);
        }
      }
      if (f == 30) {
        bodies[2]->velocity = {5, 1, -0.0f};
        bodies[2]->angularVelocity = {0, 3, 0};
      }
      if (f == 40)
        bodies[3]->GetTransform().SetPositionAndRotation({1, 8, 1}, math::Euler(0, 90, 45));
      if (f == 50) bodies[4]->mass = 5;
      if (f == 60) bodies[5]->isKinematic = true;
      if (f == 90) bodies[5]->isKinematic = false;
      if (f == 70) added = &bodies[6]->Object().Add<SphereCollider>();
      if (f == 120) added->SetEnabled(false);
      if (f == 100) bodies[7]->SetEnabled(false);
      if (f == 110) bodies[7]->SetEnabled(true);
      if (f == 80) body("Late", {0, 5, -3}).velocity = {0, 0, 30};
      for (size_t i = 0; i < bodies.size(); i += 8) {
        if (f != 130 + int(i)) continue;
        Remove(bodies[i]->Object());
        bodies[i] = nullptr;
      }
      for (size_t i = 0; i < posts.size(); ++i) {
        const float swing = i % 3 == 0 ? 3.0f : 0.05f;
        posts[i]->GetTransform().SetPosition(
            {float(i) - 6 + swing * std::sin(0.1f * float(f + int(i))), 1, 20});
      }
      engine.Frame(kStep);
      for (const RayCastHit& hit : Physics::RayCastAll({-8, 1, 20}, {1, 0, 0}, 16, Layers::kAll)) {
        bits.push_back(
            static_cast<uint32_t>(std::hash<std::string>{}(hit.collider->Object().Name())));
        bits.push_back(std::bit_cast<uint32_t>(hit.distance));
      }
      for (Rigidbody* rb : bodies) {
        if (!rb) continue;
        const Transform& t = rb->GetTransform();
        for (float v :
             {t.Position().x, t.Position().y, t.Position().z, t.Rotation().x, t.Rotation().y,
              t.Rotation().z, t.Rotation().w, rb->velocity.x, rb->velocity.y, rb->velocity.z,
              rb->angularVelocity.x, rb->angularVelocity.y, rb->angularVelocity.z})
          bits.push_back(std::bit_cast<uint32_t>(v));
      }
    }
    steppedOutside = engine.Service<PhysicsWorld>().BodiesSteppedOutside();
  }
  physics_local::stepOutsideBullet = true;
  return bits;
}

TEST(RigidbodyTest, BodiesWithoutCollidersMoveTheSameSteppedOutsideBullet) {
  size_t inBullet = 0, outside = 0;
  const std::vector<uint32_t> a = BodiesRun(false, inBullet);
  const std::vector<uint32_t> b = BodiesRun(true, outside);
  EXPECT_EQ(inBullet, 0u);
  EXPECT_EQ(outside, 8u);  // all left at the end but the crate
  ASSERT_EQ(a.size(), b.size());
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin());
  EXPECT_EQ(ia, a.end()) << "first difference at value " << (ia - a.begin()) << " of " << a.size();
}

TEST(RigidbodyTest, GravityDragForcesAndKinematic) {
  EngineWith<PhysicsWorld> engine;
  struct Case {
    bool gravity;
    float drag;
    bool kinematic;
    ForceMode mode;
    Vec3 push;
  };
  std::vector<Rigidbody*> bodies;
  const Case cases[] = {
      {true, 0, false, ForceMode::Impulse, {0, 0, 0}},
      {false, 0, false, ForceMode::Impulse, {2, 0, 0}},         // mass 2: +1 unit/s
      {false, 0, false, ForceMode::VelocityChange, {2, 0, 0}},  // +2 units/s whatever the mass
      {false, 0, false, ForceMode::Force, {100, 0, 0}},  // 100 N over one 0.02 s step, mass 2: +1
      {false, 1, false, ForceMode::VelocityChange, {2, 0, 0}},  // slowed by drag
      {true, 0, true, ForceMode::Impulse, {2, 0, 0}},           // kinematic: stays put
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SceneObject& o = Ball("Body" + std::to_string(i), {float(i) * 10, 0, 0}, 0.5f);
    auto& rb = o.Add<Rigidbody>();
    rb.mass = 2;
    rb.useGravity = cases[i].gravity;
    rb.drag = cases[i].drag;
    rb.isKinematic = cases[i].kinematic;
    rb.AddForce(cases[i].push, cases[i].mode);
    bodies.push_back(&rb);
  }
  for (int i = 0; i < 50; ++i) engine.Frame(kStep);
  auto pos = [&](int i) {
    return bodies[size_t(i)]->GetTransform().Position() - Vec3(float(i) * 10, 0, 0);
  };
  EXPECT_NEAR(pos(0).y, -0.5f * 9.81f, 0.15f);  // one second of free fall
  EXPECT_NEAR(bodies[1]->velocity.x, 1.0f, 1e-3f);
  EXPECT_NEAR(bodies[2]->velocity.x, 2.0f, 1e-3f);
  EXPECT_NEAR(bodies[3]->velocity.x, 1.0f, 1e-3f);
  EXPECT_LT(bodies[4]->velocity.x, 1.0f);
  EXPECT_GT(bodies[4]->velocity.x, 0.5f);
  EXPECT_EQ(pos(5), Vec3(0));
}

// Gravity, its switch, drag and mass changed between steps count from the next step.
TEST(RigidbodyTest, SettingsChangedMidFlightCountFromTheNextStep) {
  EngineWith<PhysicsWorld> engine;
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  SceneObject& o = SceneObject::Create("Body");
  Rigidbody& rb = o.Add<Rigidbody>();
  rb.useGravity = false;
  rb.drag = 0;
  rb.angularDrag = 0;
  rb.velocity = {1, 0, 0};
  auto step = [&] {
    const Vec3 before = rb.velocity;
    engine.Frame(kStep);
    return rb.velocity - before;
  };
  EXPECT_EQ(step(), Vec3(0));
  rb.useGravity = true;
  EXPECT_NEAR(step().y, -9.81f * float(kStep), 1e-5f);
  world.SetGravity({0, -20, 0});
  EXPECT_NEAR(step().y, -20 * float(kStep), 1e-5f);
  rb.mass = 4;  // gravity pulls every mass alike
  EXPECT_NEAR(step().y, -20 * float(kStep), 1e-5f);
  rb.useGravity = false;
  EXPECT_EQ(step().y, 0);
  EXPECT_EQ(step().x, 0);
  rb.drag = 2;  // slowed by drag * velocity per second
  EXPECT_LT(step().x, -0.5f * 2 * float(kStep) * rb.velocity.x);
  rb.drag = 0;
  EXPECT_EQ(step().x, 0);
}

struct ContactLog : Component {
  std::vector<std::string> with;
  Vec3 normal{0};
  void OnContact(const Contact& c) override {
    with.push_back(c.collider->Object().Name());
    normal = c.normal;
  }
};

TEST(RigidbodyTest, FallingBodyLandsAndReportsOneContact) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto& groundLog = ground.Add<ContactLog>();
  SceneObject& crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
  crate.Add<Rigidbody>();
  auto& crateLog = crate.Add<ContactLog>();
  for (int i = 0; i < 150; ++i) engine.Frame(kStep);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_EQ(crateLog.with, (std::vector<std::string>{"Ground"}));
  EXPECT_EQ(groundLog.with, (std::vector<std::string>{"Crate"}));
  EXPECT_GT(crateLog.normal.y, 0.9f);  // pushes the crate up
  // Moving its transform teleports the body.
  crate.GetTransform().SetPosition({5, 10, 0});
  engine.Frame(kStep);
  EXPECT_NEAR(crate.GetTransform().Position().x, 5.0f, 1e-3f);
  EXPECT_GT(crate.GetTransform().Position().y, 9.5f);
}

// A body of two shapes landing: each shape's touch begins once, on both sides, and resting on the
// ground begins nothing more.
TEST(RigidbodyTest, BodyOfTwoShapesReportsEachShapesContactOnce) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto& groundLog = ground.Add<ContactLog>();
  SceneObject& crate = SceneObject::Create("Crate");
  crate.GetTransform().SetPosition({0, 3, 0});
  for (float x : {-0.6f, 0.6f}) crate.Add<BoxCollider>().center = {x, 0, 0};
  crate.Add<Rigidbody>();
  auto& crateLog = crate.Add<ContactLog>();
  for (int i = 0; i < 150; ++i) engine.Frame(kStep);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_EQ(groundLog.with, (std::vector<std::string>{"Crate", "Crate"}));
  EXPECT_EQ(crateLog.with, (std::vector<std::string>{"Ground", "Ground"}));
}

TEST(RigidbodyTest, RemovingABodyLeavesItsColliderStanding) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& o = Box("Crate", {0, 3, 0}, {1, 1, 1});
  auto& rb = o.Add<Rigidbody>();
  engine.Frame(kStep);
  rb.SetEnabled(false);
  float y = o.GetTransform().Position().y;
  for (int i = 0; i < 10; ++i) engine.Frame(kStep);
  EXPECT_EQ(o.GetTransform().Position().y, y);
  auto hit = Physics::RayCast({0, 10, 0}, {0, -1, 0}, 20, Layers::kAll);
  ASSERT_TRUE(hit);
  EXPECT_FALSE(hit->rigidbody);
  EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-3f);
}

// While bodies without colliders come and go every step (bullets), colliders added, switched to
// triggers and let go by their body all end up where they belong: posts standalone and
// found by rays, a second box on the crate part of the crate's body, both standing alone again
// once the crate's body is switched off.
TEST(RigidbodyTest, CollidersFindTheirPlaceWhileBodiesComeAndGo) {
  EngineWith<PhysicsWorld> engine;
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  SceneObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  auto& crateBody = crate.Add<Rigidbody>();
  std::vector<SceneObject*> bullets, posts;
  for (int i = 0; i < 8; ++i) {
    SceneObject& bullet = SceneObject::Create("Bullet");
    bullet.GetTransform().SetPosition({float(i), 10, 0});
    bullet.Add<Rigidbody>().useGravity = false;
    bullets.push_back(&bullet);
    if (i >= 2) {
      Remove(*bullets[static_cast<size_t>(i - 2)]);
    }
    posts.push_back(&Box("Post", {2.0f + float(i), 1, 5}, {0.5f, 2, 0.5f}));
    if (i > 0) {
      Collider& last = *posts[static_cast<size_t>(i - 1)]->Get<Collider>();
      last.isTrigger = !last.isTrigger;
    }
    engine.Frame(kStep);
  }
  for (size_t i = 0; i < posts.size(); ++i) {
    auto hit = Physics::RayCast({2.0f + float(i), 10, 5}, {0, -1, 0}, 20, Layers::kAll);
    ASSERT_TRUE(hit) << i;
    EXPECT_EQ(&hit->collider->Object(), posts[i]) << i;
    EXPECT_FALSE(hit->rigidbody) << i;
  }
  auto& lid = crate.Add<BoxCollider>();
  lid.size = {1, 0.2f, 1};
  lid.center = {0, 0.6f, 0};
  for (int i = 0; i < 30; ++i) engine.Frame(kStep);
  auto top = Physics::RayCast({0, 10, 0}, {0, -1, 0}, 20, Layers::kAll);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->collider.Get(), &lid);
  EXPECT_EQ(top->rigidbody.Get(), &crateBody);
  EXPECT_NEAR(top->point.y, 1.2f, 0.02f);  // the crate rests on the ground, lid on top
  crateBody.SetEnabled(false);
  engine.Frame(kStep);
  top = Physics::RayCast({0, 10, 0}, {0, -1, 0}, 20, Layers::kAll);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->collider.Get(), &lid);
  EXPECT_FALSE(top->rigidbody);
  auto side = Physics::RayCast({-5, 0.3f, 0}, {1, 0, 0}, 20, Layers::kAll);
  ASSERT_TRUE(side);
  EXPECT_EQ(&side->collider->Object(), &crate);
  EXPECT_NEAR(side->point.x, -0.5f, 0.02f);
}

// A body without colliders falls through everything and no query finds it; given a collider it
// lands on the ground and rays meet it; without it again it falls on through.
TEST(RigidbodyTest, BodyMeetsTheWorldOnlyWhileItHasColliders) {
  EngineWith<PhysicsWorld> engine;
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& crate = SceneObject::Create("Crate");
  crate.GetTransform().SetPosition({0, 3, 0});
  crate.Add<Rigidbody>();
  for (int i = 0; i < 20; ++i) engine.Frame(kStep);
  const float y = crate.GetTransform().Position().y;
  EXPECT_LT(y, 3.0f);
  EXPECT_FALSE(Physics::RayCast({0, 10, 0}, {0, -1, 0}, 10 - y - 0.01f, Layers::kAll));
  auto& box = crate.Add<BoxCollider>();
  box.size = {1, 1, 1};
  for (int i = 0; i < 150; ++i) engine.Frame(kStep);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
  auto hit = Physics::RayCast({0, 10, 0}, {0, -1, 0}, 20, Layers::kAll);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.Get(), &box);
  box.SetEnabled(false);
  for (int i = 0; i < 30; ++i) engine.Frame(kStep);
  EXPECT_LT(crate.GetTransform().Position().y, -0.5f);
}

namespace {
// A body flying along z at 5 m/s without gravity, for the colliders below it.
SceneObject& FlyingDrone() {
  SceneObject& drone = SceneObject::Create("Drone");
  auto& rb = drone.Add<Rigidbody>();
  rb.useGravity = false;
  rb.velocity = {0, 0, 5};
  return drone;
}

// A ray from above meets o's ball (radius 0.25) on its top; one 0.3 behind it meets nothing.
void ExpectBallFound(const SceneObject& o, int frame) {
  const Vec3 at = o.GetTransform().Position();
  auto hit = Physics::RayCast(at + Vec3(0, 5, 0), {0, -1, 0}, 10, Layers::kAll);
  ASSERT_TRUE(hit) << o.Name() << " frame " << frame;
  EXPECT_NEAR(hit->point.y, at.y + 0.25f, 1e-4f) << o.Name() << " frame " << frame;
  EXPECT_FALSE(Physics::RayCast(at + Vec3(0, 5, -0.3f), {0, -1, 0}, 10, Layers::kAll))
      << o.Name() << " frame " << frame;
}
}  // namespace

// A collider on a child of a body is not part of it, but follows it: after each step, rays meet
// it where the body has just carried it.
TEST(RigidbodyTest, ChildColliderIsFoundWhereItsBodyJustMoved) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& drone = FlyingDrone();
  SceneObject& pod = SceneObject::Create("Pod", &drone);
  pod.GetTransform().SetLocalPosition({2, 0, 0});
  pod.Add<SphereCollider>().radius = 0.25f;
  for (int i = 0; i < 20; ++i) {
    engine.Frame(kStep);
    ExpectBallFound(pod, i);
  }
  EXPECT_GT(drone.GetTransform().Position().z, 1.0f);
}

// A collider put under a flying body, or taken from under it, between steps (no collider or
// body registering then) is found where the body's step leaves it.
TEST(RigidbodyTest, ColliderParentedUnderAFlyingBodyIsFoundWhereTheBodyTakesIt) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& drone = FlyingDrone();
  SceneObject::Create("Light", &drone);  // a child without colliders
  SceneObject& pod = SceneObject::Create("Pod");
  pod.GetTransform().SetPosition({2, 0, -3});
  pod.Add<SphereCollider>().radius = 0.25f;
  for (int i = 0; i < 30; ++i) {
    if (i == 5) {
      pod.GetTransform().SetParent(&drone.GetTransform(), false);
      pod.GetTransform().SetLocalPosition({2, 0, 0});
    }
    if (i == 20) pod.GetTransform().SetParent(nullptr);
    engine.Frame(kStep);
    ExpectBallFound(pod, i);
  }
  EXPECT_GT(pod.GetTransform().Position().z, 1.0f);  // it flew with the drone for a while
}

// A collider added below a flying body after it has flown a while (to a child it already had, and
// on an object moved in under that child), or taken away again, is found where the body's step
// leaves it.
TEST(RigidbodyTest, ColliderAddedBelowAFlyingBodyIsFoundWhereTheBodyTakesIt) {
  EngineWith<PhysicsWorld> engine;
  SceneObject& drone = FlyingDrone();
  SceneObject& arm = SceneObject::Create("Arm", &drone);
  arm.GetTransform().SetLocalPosition({2, 0, 0});
  SceneObject& tip = SceneObject::Create("Tip");
  SphereCollider* armBall = nullptr;
  for (int i = 0; i < 40; ++i) {
    if (i == 5) {
      armBall = &arm.Add<SphereCollider>();
      armBall->radius = 0.25f;
    }
    if (i == 15) armBall->SetEnabled(false);
    if (i == 20) {
      tip.Add<SphereCollider>().radius = 0.25f;
      engine.Frame(kStep);  // registered while still apart from the drone
    }
    if (i == 25) {
      tip.GetTransform().SetParent(&arm.GetTransform(), false);
      tip.GetTransform().SetLocalPosition({0, 3, 0});
    }
    engine.Frame(kStep);
    if (i >= 5 && i < 15) ExpectBallFound(arm, i);
    if (i >= 25) ExpectBallFound(tip, i);
  }
  EXPECT_GT(tip.GetTransform().Position().z, 3.0f);  // it flew with the drone
}

// Standalone colliders that move (a crowd of them, moved every step) still meet the bodies among
// them: a crate rests on a shelf, falls when the shelf is taken from under it, lands on the shelf
// again once it has been slid back step by step, and the crowd's colliders never meet each other.
TEST(RigidbodyTest, MovingStandaloneCollidersMeetBodiesOnly) {
  EngineWith<PhysicsWorld> engine;
  Box("Floor", {0, -10.5f, 0}, {40, 1, 40});
  SceneObject& shelf = Box("Shelf", {0, 0, 0}, {3, 0.2f, 3});
  std::vector<SceneObject*> crowd;
  for (int i = 0; i < 12; ++i)
    crowd.push_back(&Ball("Walker" + std::to_string(i), {-6 + float(i), -9, 3}, 0.6f));
  SceneObject& crate = Box("Crate", {0, 0.6f, 0}, {0.5f, 0.5f, 0.5f});
  crate.Add<Rigidbody>();
  auto& crateLog = crate.Add<ContactLog>();
  auto& walkerLog = crowd[0]->Add<ContactLog>();
  int frame = 0;
  auto walk = [&](int frames, float shelfDx) {
    for (int f = 0; f < frames; ++f, ++frame) {
      for (SceneObject* walker : crowd)  // overlapping each other, walking to and fro
        walker->GetTransform().Translate({0, 0, (frame / 20) % 2 ? 0.05f : -0.05f});
      shelf.GetTransform().Translate({shelfDx, 0, 0});
      engine.Frame(kStep);
    }
  };
  walk(40, 0);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.35f, 0.03f);
  EXPECT_EQ(crateLog.with, (std::vector<std::string>{"Shelf"}));
  shelf.GetTransform().SetPosition({20, 0, 0});
  walk(100, 0);
  EXPECT_NEAR(crate.GetTransform().Position().y, -10 + 0.25f, 0.03f);
  EXPECT_EQ(crateLog.with, (std::vector<std::string>{"Shelf", "Floor"}));
  shelf.GetTransform().SetPosition({20, -9.2f, 0});  // slid in above the crate, a step at a time
  walk(20, -1);
  crate.GetTransform().SetPosition({0, -8.5f, 0});
  walk(60, 0);
  EXPECT_NEAR(crate.GetTransform().Position().y, -9.2f + 0.1f + 0.25f, 0.03f);
  EXPECT_EQ(crateLog.with, (std::vector<std::string>{"Shelf", "Floor", "Shelf"}));
  EXPECT_TRUE(walkerLog.with.empty());
}

// A collider without a body, moved by its transform in steps small and large: the next ray cast
// finds it where it is now (at its leading edge, not where it was), and a body falling on it
// afterwards lands on it and reports the contact.
TEST(RigidbodyTest, ColliderMovedByItsTransformIsSeenByRaysAndBodies) {
  for (float step : {0.01f, 0.06f, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "step=" << step);
    EngineWith<PhysicsWorld> engine;
    SceneObject& plate = Box("Plate", {-3, 0, 0}, {2, 1, 2});
    auto& plateLog = plate.Add<ContactLog>();
    engine.Frame(kStep);
    for (int i = 1; i * step <= 3.0f + 1e-4f; ++i) {
      const float x = -3 + static_cast<float>(i) * step;
      plate.GetTransform().SetPosition({x, 0.001f * static_cast<float>(i % 7), 0});
      engine.Frame(kStep);
      auto lead = Physics::RayCast({x + 0.99f, 5, 0}, {0, -1, 0}, 10, Layers::kAll);
      ASSERT_TRUE(lead) << "x=" << x;
      EXPECT_NEAR(lead->point.y, 0.5f + 0.001f * static_cast<float>(i % 7), 1e-4f);
      EXPECT_FALSE(Physics::RayCast({x - 1.01f, 5, 0}, {0, -1, 0}, 10, Layers::kAll)) << "x=" << x;
    }
    const Vec3 at = plate.GetTransform().Position();
    SceneObject& crate = Box("Crate", at + Vec3(0, 2, 0), {0.5f, 0.5f, 0.5f});
    crate.Add<Rigidbody>();
    auto& crateLog = crate.Add<ContactLog>();
    for (int i = 0; i < 100; ++i) engine.Frame(kStep);
    EXPECT_NEAR(crate.GetTransform().Position().y, at.y + 0.75f, 0.05f);
    EXPECT_EQ(crateLog.with, (std::vector<std::string>{"Plate"}));
    EXPECT_EQ(plateLog.with, (std::vector<std::string>{"Crate"}));
  }
}

// ------------------------------------------------------------------ character controller

TEST(CharacterControllerTest, CapsuleSweepMeetsTheGround) {
  EngineWith<PhysicsWorld> engine;
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  WorldShape s;
  s.kind = ShapeKind::Capsule;
  s.position = {0, 1.05f, 0};
  s.radius = 0.5f;
  s.halfSegment = 0.5f;
  auto hit =
      engine.Service<PhysicsWorld>().ShapeCast(s, {0, -1, 0}, 1, Layers::kAll, nullptr, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "Ground");
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 0.05f, 0.01f);
  EXPECT_GT(hit->normal.y, 0.9f);
}

TEST(CharacterControllerTest, SlidesAlongWallsAndStandsOnGround) {
  EngineWith<PhysicsWorld> engine;
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  Box("Wall", {0, 1, 5}, {40, 4, 1});
  SceneObject& player = SceneObject::Create("Player");
  player.GetTransform().SetPosition({0, 1.05f, 0});
  auto& cc = player.Add<CharacterController>();
  for (int i = 0; i < 60; ++i) {
    engine.Frame(kStep);
    Clock::State().deltaTime = static_cast<float>(kStep);
    cc.SimpleMove({1, 0, 5});  // into the wall and along it
  }
  Vec3 p = player.GetTransform().Position();
  EXPECT_TRUE(cc.isGrounded);
  EXPECT_NEAR(p.y, 1.0f, 0.06f);
  EXPECT_LT(p.z, 4.5f - 0.5f + 0.01f);  // held off by the wall's face and its own radius
  EXPECT_GT(p.x, 0.8f);                 // slid sideways
  EXPECT_NEAR(cc.velocity.x, 1.0f, 0.05f);
  EXPECT_NEAR(cc.velocity.z, 0.0f, 0.05f);
}

}  // namespace
}  // namespace ff
