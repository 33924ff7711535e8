#pragma once
// The bullet kit: a bullet that a gun copies into the scene flies straight as a rigid body, casts
// one ray when it is fired and one for each physics step of its flight, and applies its hits to
// the colliders along each ray nearest first: a push, an impact effect and the hit operation of
// the collider's hit receiver. The game's rules inside each ray live in play/health.
//
// To fire: Copy(bulletTemplate, muzzlePosition, rotationLookingAlongTheShot); the bullet leaves
// along its forward direction at ForceShoot units a second when it starts (the next frame). Set
// ForceShoot on the copy's AS_Bullet first for another speed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/finders.h"
#include "platform/core/ref.h"
#include "platform/math/math.h"

namespace ff {

class AS_Bullet;
class AS_ActionPreset;
class Collider;
class Rigidbody;
class SoundSource;
struct RayCastHit;

// A hit receiver on a target's collider. Receivers override OnHit; this one is the standard hit
// handling (the decay effect at the hit point).
class AS_BulletHiter : public Component {
 public:
  Template ParticleHit;         // impact effect copied where a bullet hits
  Ref<SceneObject> RootObject;  // the object the receiver belongs to; its own root when unset
  Template DecayFX;             // left at the hit point for DecayDuration seconds
  float DecayDuration = 5;
  std::vector<SoundRef> Sounds;  // hit sounds

  virtual void OnHit(const RayCastHit& hit, AS_Bullet& bullet);
  // A hit sound at a point (whatever the sound switch says).
  void AddAudio(Vec3 point);

  void OnCreate() override;
  void Describe(Inspector& out) const override;
};

// Plays the hit sound, then the standard hit handling.
class Hit_Normal : public AS_BulletHiter {
 public:
  void OnHit(const RayCastHit& hit, AS_Bullet& bullet) override;
};

// A short-lived hit sound at the pitch of the time scale.
class AS_SoundOnHit : public Component {
 public:
  std::vector<SoundRef> Sounds;
  void OnStart() override;
  void OnFrame() override;

 private:
  ComponentLookup<SoundSource> source_;
};

class AS_Bullet : public Component {
 public:
  Template ParticleHit;  // impact effect for targets without a hit receiver
  float ForceShoot = 1500;
  int32_t LifeTime = 3;  // seconds
  int32_t HitForce = 3000;
  int32_t HitCountMax = 10;
  bool DestroyWhenHit = true;
  float FirstRaylength = 20;
  float RunningRaylength = 40;
  float DetectorLength = 2000;
  std::vector<std::string> IgnoreTag{"Player"};
  std::vector<std::string> DestroyerTag{"scene"};
  int32_t Damage = 10;    // not used by the hit handling
  Template lineRenderer;  // a trace of each ray, when set

  Vec3 initialPosition{0}, initialDirection{0, 0, 1}, initialVelocity{0};
  Vec3 pointShoot{0}, latestPosition{0};
  float runningmMagnitude = 0;
  float runningLength = 0;
  std::vector<Ref<Collider>> hittedList;
  int32_t hitcount = 0;
  int32_t shot = 0;  // the game's shot that fired it; 0 when no gun did
  bool hited = false, firsthited = false, detected = false, destroyed = false, hitedaction = false;
  Ref<AS_ActionPreset> actionPreset;

  // One ray: the first (at firing) or a flight ray; true when a hit was applied.
  bool RayShoot(bool first);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void Describe(Inspector& out) const override;

 private:
  bool Passes(const SceneObject& o) const;  // the tag tests
  Rigidbody* Body();                        // its own body, looked up once
  ComponentLookup<Rigidbody> body_;
  void LookAhead(float length);
  void DrawTrace(Vec3 origin, Vec3 direction, float length);  // with a lineRenderer
};

}  // namespace ff
