// Stepping: forces and switches pushed into the bodies, the Bullet step, the poses and velocities
// pulled back, then the trigger and contact events.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/scene_object.h"
#include "platform/physics/physics_world_local.h"

namespace ff {

using namespace physics_local;

namespace {

// Bullet's damping multiplies velocity by (1 - d)^dt; drag divides it by (1 + drag dt) per step.
float DampingOf(float drag, float dt) {
  if (!(drag > 0) || dt <= 0) return 0;
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

namespace physics_local {

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  bool sweeps = false;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    sweeps = sweeps || m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
  if (sweeps && getDispatchInfo().m_useContinuous) {
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    return;
  }
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    m_nonStaticRigidBodies[i]->setHitFraction(1);
}

bool DynamicsWorld::StepOutsideFromNowOn(btRigidBody& body) {
  if (body.getCcdSquareMotionThreshold() != 0 || body.isStaticOrKinematicObject() ||
      body.getActivationState() != DISABLE_DEACTIVATION)
    return false;
  // The order of this list matters to nothing: each of its bodies is stepped on its own.
  m_nonStaticRigidBodies.remove(&body);
  body.forceActivationState(DISABLE_SIMULATION);
  return true;
}

void DynamicsWorld::Step(btScalar dt) {
  if (m_nonStaticRigidBodies.size() > 0 || m_constraints.size() > 0 || m_actions.size() > 0 ||
      m_broadphasePairCache->getOverlappingPairCache()->getNumOverlappingPairs() > 0) {
    stepSimulation(dt, 0);
    return;
  }
  if (btFuzzyZero(dt)) return;  // no step at all then
  computeOverlappingPairs();
}

void StepOutside(btRigidBody& body, btScalar dt, const btContactSolverInfo& info,
                 OutsideMemo& memo) {
  if (btFuzzyZero(dt)) {  // no step then: the forces are only dropped
    body.clearForces();
    return;
  }
  body.applyGravity();
  // Predicting the motion: damping (by (1 - d)^dt, which is 1 for d = 0: nothing to multiply).
  // The transform it predicts there is overwritten by the integration before anything reads it.
  if (body.getLinearDamping() != 0 || body.getAngularDamping() != 0) body.applyDamping(dt);
  // The solver's set-up: the forces' impulses and the gyroscopic term. With no angular velocity
  // (and a finite pose) that term is a zero vector, and the sum below then comes out the same
  // without it (the write-back's zero delta makes the velocity +0 first). A body without inverse
  // mass (an infinite one) is the solver's fixed body: nothing is set up or written back.
  const btScalar invMass = body.getInvMass();
  if (invMass != 0) {
    const btVector3& w = body.getAngularVelocity();
    const btVector3 forceImpulse = body.getTotalForce() * invMass * dt;
    btVector3 torqueImpulse = body.getTotalTorque() * body.getInvInertiaTensorWorld() * dt;
    const int flags = body.getFlags();
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT)
      torqueImpulse -= body.computeGyroscopicForceExplicit(info.m_maxGyroscopicForce) *
                       body.getInvInertiaTensorWorld() * dt;
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
      torqueImpulse += body.computeGyroscopicImpulseImplicit_World(dt);
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) {
      const btMatrix3x3& b = body.getWorldTransform().getBasis();
      bool still = w.x() == 0 && w.y() == 0 && w.z() == 0;
      for (int i = 0; i < 3 && still; ++i) still = Finite(b[i]);
      if (!still) torqueImpulse += body.computeGyroscopicImpulseImplicit_Body(dt);
    }
    // The write-back: the solver's zero deltas added (which turns -0 into +0), then the impulses.
    const btVector3 zero(0, 0, 0);
    btVector3 linear = body.getLinearVelocity();
    btVector3 angular = w;
    linear += zero;
    angular += zero;
    body.setLinearVelocity(linear + forceImpulse);
    body.setAngularVelocity(angular + torqueImpulse);
  }
  // Integrating the transforms (btTransformUtil::integrateTransform: the origin moved by the
  // velocity; the basis turned, which depends on the basis, spin and step alone), then the
  // forces cleared.
  body.setHitFraction(1);
  const btTransform& current = body.getWorldTransform();
  const btVector3& spin = body.getAngularVelocity();
  btTransform predicted;
  if (memo.turned && std::bit_cast<uint32_t>(memo.dt) == std::bit_cast<uint32_t>(dt) &&
      SameBits(memo.spin, spin) && SameBits(memo.from, current.getBasis())) {
    predicted.setOrigin(current.getOrigin() + body.getLinearVelocity() * dt);
    predicted.setBasis(memo.to);
  } else {
    body.predictIntegratedTransform(dt, predicted);
    memo.from = current.getBasis();
    memo.to = predicted.getBasis();
    memo.spin = spin;
    memo.dt = dt;
    memo.turned = true;
  }
  // proceedToTransform: the interpolation transform and velocities, the transform, then the
  // inverse inertia in the world worked out at the new basis (unless it is there already).
  body.setInterpolationWorldTransform(predicted);
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  body.setWorldTransform(predicted);
  if (!memo.placed || !SameBits(memo.inertiaBasis, predicted.getBasis()) ||
      !SameBits(memo.inertiaLocal, body.getInvInertiaDiagLocal()) ||
      !SameBits(memo.inertia, body.getInvInertiaTensorWorld())) {
    body.updateInertiaTensor();
    memo.inertiaBasis = predicted.getBasis();
    memo.inertiaLocal = body.getInvInertiaDiagLocal();
    memo.inertia = body.getInvInertiaTensorWorld();
    memo.placed = true;
  }
  body.clearForces();
}

}  // namespace physics_local

void PhysicsWorld::Impl::StepBodiesOutside(float dt) {
  for (auto& bp : bodies)
    if (bp && bp->outside) StepOutside(*bp->body, dt, world.getSolverInfo(), bp->memo);
}

size_t PhysicsWorld::BodiesSteppedOutside() const {
  return static_cast<size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                           [](auto& b) { return b && b->outside; }));
}

void PhysicsWorld::Impl::PushBodies(float dt, Vec3 gravity) {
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
      bp->pushed.weighed = false;  // the new mass weighs the gravity anew
    }
    Impl::BodyRec::Pushed& pushed = bp->pushed;
    const uint32_t drag = std::bit_cast<uint32_t>(rb.drag);
    const uint32_t angularDrag = std::bit_cast<uint32_t>(rb.angularDrag);
    const uint32_t step = std::bit_cast<uint32_t>(dt);
    if (!pushed.damped || pushed.drag != drag || pushed.angularDrag != angularDrag ||
        pushed.dt != step) {
      body.setDamping(DampingOf(rb.drag, dt), DampingOf(rb.angularDrag, dt));
      pushed.drag = drag;
      pushed.angularDrag = angularDrag;
      pushed.dt = step;
      pushed.damped = true;
    }
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const uint32_t g[3] = {std::bit_cast<uint32_t>(gravity.x), std::bit_cast<uint32_t>(gravity.y),
                           std::bit_cast<uint32_t>(gravity.z)};
    if (!pushed.weighed || pushed.useGravity != rb.useGravity ||
        (rb.useGravity && !std::equal(g, g + 3, pushed.gravity))) {
      body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
      std::copy(g, g + 3, pushed.gravity);
      pushed.useGravity = rb.useGravity;
      pushed.weighed = true;
    }
    if (rb.velocity != rb.stepVelocity_) body.setLinearVelocity(ToBt(rb.velocity));
    if (rb.angularVelocity != rb.stepAngularVelocity_)
      body.setAngularVelocity(ToBt(rb.angularVelocity));
    for (const Rigidbody::Push& p : rb.pushes_) ApplyPush(body, p, dt);
    rb.pushes_.clear();
  }
}

inline void PhysicsWorld::Impl::ApplyPush(btRigidBody& body, const Rigidbody::Push& p, float dt) {
  btVector3 a = ToBt(p.amount);
  float m = bodies[static_cast<size_t>(body.getUserIndex())]->mass;
  if (!p.torque) {
    switch (p.mode) {
      case ForceMode::Force:
        body.applyCentralForce(a);
        break;
      case ForceMode::Acceleration:
        body.applyCentralForce(a * m);
        break;
      case ForceMode::Impulse:
        body.applyCentralImpulse(a);
        break;
      case ForceMode::VelocityChange:
        body.applyCentralImpulse(a * m);
        break;
    }
    return;
  }
  switch (p.mode) {
    case ForceMode::Force:
      body.applyTorque(a);
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(a);
      break;
    case ForceMode::Acceleration:
      body.setAngularVelocity(body.getAngularVelocity() + a * dt);
      break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + a);
      break;
  }
}

// True when moving the object moves what the world keeps a pose of besides the body on it: a
// registered collider on it or below it, or another registered body below it.
bool PhysicsWorld::Impl::CarriesColliders(const SceneObject& o, bool below) const {
  if (auto it = posed.find(&o); it != posed.end()) {
    const Held& h = it->second;
    if (h.colliders > 0 || h.bodies > (below ? 0 : 1)) return true;
  }
  for (const SceneObject* child : o.GetTransform().Children())
    if (CarriesColliders(*child, true)) return true;
  return false;
}

void PhysicsWorld::Impl::PullBodies() {
  pulledColliders = false;
  for (auto& bp : bodies) {
    if (!bp || !bp->body) continue;
    Rigidbody& rb = *bp->b;
    const btTransform& x = bp->body->getWorldTransform();
    Transform& t = rb.GetTransform();
    pulledColliders = pulledColliders || CarriesColliders(rb.Object(), false);
    t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
    bp->version = t.Version();
    rb.velocity = rb.stepVelocity_ = FromBt(bp->body->getLinearVelocity());
    rb.angularVelocity = rb.stepAngularVelocity_ = FromBt(bp->body->getAngularVelocity());
  }
}

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& m = *impl_;
  m.Sync(true);
  m.PushBodies(dt, gravity_);
  // Without a body Bullet has nothing to move and no contact to find: colliders without bodies
  // make no pairs among themselves.
  if (m.AnyBodyInWorld()) {
    if (stepOutsideBullet)
      m.world.Step(dt);
    else
      m.world.stepSimulation(dt, 0);
    m.StepBodiesOutside(dt);
  }
  m.PullBodies();
  // Colliders follow the bodies that moved (nothing else ran since the sync). Bodies that carry
  // none (bullets) moved alone: their new poses are taken already, nothing is left to place.
  if (m.pulledColliders || m.structureDirty)
    m.SyncForQuery();
  else
    m.versionSeen = Transform::LatestVersion();
  m.DispatchTriggers();
  m.DispatchContacts();
}

}  // namespace ff
