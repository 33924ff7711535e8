// Trigger enter / exit (once per pair, judged on the exact shapes) and the beginning of solid
// contacts, dispatched after each step; trigger exits also when a collider leaves the world.

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_local.h"

namespace ff {

using namespace physics_local;

// ---------------------------------------------------------------- triggers

inline PhysicsWorld::Impl::PairKey PhysicsWorld::Impl::KeyOf(const Collider& a, const Collider& b) {
  uint64_t ka = physics_local::KeyOf(a.GetHandle()), kb = physics_local::KeyOf(b.GetHandle());
  return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

// The exact test, repeated only when either side moved or changed since it was last made. Called
// once a pair in key order, so this step's tests stay sorted for the lookup of the next step.
inline bool PhysicsWorld::Impl::Touching(ColliderRec& a, ColliderRec& b, const PairKey& key) {
  const bool aFirst = physics_local::KeyOf(a.c->GetHandle()) == key.first;
  const uint64_t stampA = aFirst ? a.poseStamp : b.poseStamp,
                 stampB = aFirst ? b.poseStamp : a.poseStamp;
  const PairTest* seen = nullptr;  // the last step's
  auto last = std::lower_bound(pairTests.begin(), pairTests.end(), key,
                               [](const auto& test, const PairKey& k) { return test.first < k; });
  if (last != pairTests.end() && last->first == key) seen = &last->second;
  const bool touching =
      seen && seen->stampA == stampA && seen->stampB == stampB ? seen->touching : Touching(a, b);
  stepTests.emplace_back(key, PairTest{stampA, stampB, touching});
  return touching;
}

// Shapes whose boxes (padded like Bullet's own) are apart cannot touch.
inline bool PhysicsWorld::Impl::BoundsMeet(ColliderRec& a, ColliderRec& b) {
  const btVector3 &aLo = a.BoxLo(), &aHi = a.BoxHi(), &bLo = b.BoxLo(), &bHi = b.BoxHi();
  const btScalar pad = 2 * gContactBreakingThreshold;
  for (int i = 0; i < 3; ++i)
    if (aLo[i] > bHi[i] + pad || bLo[i] > aHi[i] + pad) return false;
  return true;
}

inline bool PhysicsWorld::Impl::Touching(ColliderRec& a, ColliderRec& b) {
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

// The trigger pairs touching now, in key order, into overlaps. A pair of two triggers is met from
// both sides; the side met first (colliders in order) is the pair's first collider and the one its
// exact test is made from.
//
// The neighbours a trigger's walk finds are the leaves whose boxes meet its box, whatever the
// tree's shape; their order changes nothing here (candidates are sorted, and of two met from both
// sides the first is the one earlier among the colliders). So a trigger whose box stayed keeps its
// last neighbours unless a leaf box that changed since (old or new) meets its box.
void PhysicsWorld::Impl::FindTriggerOverlaps() {
  pairCandidates.clear();
  const std::span<const btDbvtVolume> changes = broadphase.Changes();
  const bool treesChanged = !keepNeighbours || broadphase.manyChanged || broadphase.unordered ||
                            broadphase.m_sets[0].m_leaves > 0;
  for (int i : triggersInWorld) {
    ColliderRec& t = *colliders[static_cast<size_t>(i)];
    const btVector3 &lo = t.BoxLo(), &hi = t.BoxHi();
    bool kept = t.nearbyKept && t.nearbyStamp == t.poseStamp && !treesChanged;
    if (kept) {
      const ATTRIBUTE_ALIGNED16(btDbvtVolume) box = btDbvtVolume::FromMM(lo, hi);
      for (const btDbvtVolume& changed : changes)
        if (Intersect(changed, box)) {
          kept = false;
          break;
        }
    }
    if (!kept) {
      t.nearby.clear();
      WalkBox(broadphase, lo, hi, rayStack, [&](const btDbvtNode* leaf) {
        t.nearby.push_back(static_cast<const btCollisionObject*>(
            static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject));
      });
      t.nearbyStamp = t.poseStamp;
      t.nearbyKept = true;
    }
    // Shapes of one object or one body make no pair. The trigger's body is looked for once, when
    // the first candidate needs it.
    bool bodySought = false;
    Rigidbody* body = nullptr;
    for (const btCollisionObject* o : t.nearby) {
      ForProxy(o, [&](ColliderRec& other) {
        if (&other == &t || &t.c->Object() == &other.c->Object() || !BoundsMeet(t, other)) return;
        if (!bodySought) {
          body = t.c->AttachedRigidbody();
          bodySought = true;
        }
        if (body && body == other.c->AttachedRigidbody()) return;
        const int order = static_cast<int>(pairCandidates.size());
        pairCandidates.push_back({KeyOf(*t.c, *other.c), order, &t, &other});
      });
    }
  }
  broadphase.ChangesSeen();
  // Key order, then the order met: the first of each key is the side that met it first.
  std::sort(pairCandidates.begin(), pairCandidates.end(),
            [](const PairCandidate& x, const PairCandidate& y) {
              return x.key != y.key ? x.key < y.key : x.order < y.order;
            });
  stepTests.clear();
  overlaps.clear();
  for (size_t i = 0; i < pairCandidates.size(); ++i) {
    const PairCandidate& p = pairCandidates[i];
    if (i > 0 && pairCandidates[i - 1].key == p.key) continue;
    if (Touching(*p.a, *p.b, p.key)) overlaps.emplace_back(p.key, TriggerPair{p.a->c, p.b->c});
  }
  pairTests.swap(stepTests);
}

void PhysicsWorld::Impl::DispatchTriggers() {
  FindTriggerOverlaps();
  // The event lists are walked while handlers run; a handler that steps the world again finds the
  // kept ones taken and makes its own.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
  std::vector<PairKey> enters;
  exits.swap(exitList);
  enters.swap(enterList);
  auto overlap = overlaps.begin();  // both in key order
  for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
    while (overlap != overlaps.end() && overlap->first < it->first) ++overlap;
    if (overlap != overlaps.end() && overlap->first == it->first) {
      ++it;
      continue;
    }
    if (it->second.entered) exits.emplace_back(it->second.a, it->second.b);
    it = triggerPairs.erase(it);
  }
  for (auto& [key, pair] : overlaps)
    if (triggerPairs.emplace(key, pair).second) enters.push_back(key);
  for (auto& [a, b] : exits)
    if (a && b) SendTrigger(*a, *b, false);
  for (const PairKey& key : enters) {
    auto it = triggerPairs.find(key);  // a handler may have ended the pair already
    if (it == triggerPairs.end() || it->second.entered) continue;
    it->second.entered = true;
    SendTrigger(*it->second.a, *it->second.b, true);
  }
  exits.clear();
  enters.clear();
  exitList.swap(exits);
  enterList.swap(enters);
}

// Tells every component of each side's object about the other side.
void PhysicsWorld::Impl::SendTrigger(Collider& a, Collider& b, bool enter) {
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

void PhysicsWorld::Impl::EndPairsOf(Collider& c) {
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

// ---------------------------------------------------------------- contacts

void PhysicsWorld::Impl::DispatchContacts() {
  touches.clear();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btManifoldPoint* deepest = nullptr;
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& cp = m->getContactPoint(p);
      if (cp.getDistance() <= kTouchDistance &&
          (!deepest || cp.getDistance() < deepest->getDistance()))
        deepest = &cp;
    }
    if (!deepest) continue;
    ColliderRec* a = MemberOf(m->getBody0(), deepest->m_index0);
    ColliderRec* b = MemberOf(m->getBody1(), deepest->m_index1);
    if (!a || !b || a->trigger || b->trigger) continue;
    touches.push_back({KeyOf(*a->c, *b->c), a->c, b->c, FromBt(deepest->getPositionWorldOnB()),
                       FromBt(deepest->m_normalWorldOnB), false});
  }
  // A pair touching in several manifolds (children of a compound) counts where it comes first.
  touchOrder.clear();
  for (size_t i = 0; i < touches.size(); ++i) touchOrder.emplace_back(touches[i].key, i);
  std::sort(touchOrder.begin(), touchOrder.end());
  touchPairs.clear();
  for (auto& [key, i] : touchOrder) {
    if (!touchPairs.empty() && touchPairs.back() == key) continue;
    touchPairs.push_back(key);
    touches[i].first = true;
  }
  std::vector<ContactBegin> begun;  // walked while handlers run: see DispatchTriggers
  begun.swap(begunList);
  for (const ContactTouch& t : touches)
    if (t.first && !std::binary_search(contactPairs.begin(), contactPairs.end(), t.key))
      begun.push_back({t.a, t.b, t.point, t.normal});
  contactPairs.swap(touchPairs);
  for (ContactBegin& t : begun) {
    SendContact(t.a, t.b, t.point, t.normal);
    SendContact(t.b, t.a, t.point, -t.normal);
  }
  begun.clear();
  begunList.swap(begun);
}

void PhysicsWorld::Impl::SendContact(const Ref<Collider>& self, const Ref<Collider>& other,
                                     Vec3 point, Vec3 normal) {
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

}  // namespace ff
