// Stepping: forces and switches pushed into the bodies, the Bullet step, the poses and velocities
// pulled back, then the trigger and contact events.

#include <algorithm>
#include <cmath>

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

}  // namespace physics_local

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
    }
    body.setDamping(DampingOf(rb.drag, dt), DampingOf(rb.angularDrag, dt));
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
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
  if (m.AnyBodyInWorld()) m.world.stepSimulation(dt, 0);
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
