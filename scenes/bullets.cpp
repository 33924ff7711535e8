#include "scenes/bullets.h"

#include "platform/physics/rigidbody.h"
#include "platform/render/particle_emitter.h"
#include "play/bullet_kit.h"
#include "scenes/kit/shapes.h"
#include "scenes/kit/synth.h"

namespace ff {

namespace {
Template Burst(const char* name, ParticleKind kind, int particles) {
  return Template(name, [name, kind, particles]() -> SceneObject& {
    SceneObject& o = SceneObject::Create(name);
    ParticleEmitter& p = o.Add<ParticleEmitter>(kind);
    p.rate = 0;
    p.burstOnStart = particles;
    p.direction = {0, 0, 1};  // the effect is turned to look along the hit normal
    return o;
  });
}
}  // namespace

Template BulletTemplate() {
  static const Template bullet("Bullet", []() -> SceneObject& {
    SceneObject& o = SceneObject::Create("Bullet");
    o.SetTag("Bullet");
    SceneObject& streak = kit::Shape("Streak", &o, Mesh::Box({0.02f, 0.02f, 1.2f}), kit::Rgb(255, 230, 140), {0, 0, -0.6f});
    streak.Get<MeshRenderer>()->unlit = true;
    streak.Get<MeshRenderer>()->visible = false;  // shown when the bullet comes to life
    Rigidbody& body = o.Add<Rigidbody>();
    body.useGravity = false;
    AS_Bullet& b = o.Add<AS_Bullet>();
    b.DestroyWhenHit = false;  // through the zombies in line; scenery stops it
    b.ParticleHit = SparksEffect();
    return o;
  });
  return bullet;
}

Template SparksEffect() {
  static const Template t = Burst("HitSparks", ParticleKind::Sparks, 14);
  return t;
}

Template BloodEffect() {
  static const Template t = Burst("HitBlood", ParticleKind::Blood, 18);
  return t;
}

Template BloodDecay() {
  static const Template t = Burst("BloodDecay", ParticleKind::Blood, 8);
  return t;
}

SoundRef FleshHitSound(int variant) {
  static const SoundRef sounds[] = {kit::NoiseBurst("fleshhit0", 0.12f, 0.25f, 0.6f, 21),
                                    kit::NoiseBurst("fleshhit1", 0.16f, 0.15f, 0.6f, 22)};
  return sounds[variant & 1];
}

}  // namespace ff
