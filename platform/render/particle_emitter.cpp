#include "platform/render/particle_emitter.h"

#include <atomic>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/inspector.h"
#include "platform/render/render_world.h"

namespace ff {
namespace {
std::atomic<uint32_t> gEmitterSeed{1};
}

const char* ParticleKindName(ParticleKind kind) {
  switch (kind) {
    case ParticleKind::Rain:
      return "rain";
    case ParticleKind::Fire:
      return "fire";
    case ParticleKind::Smoke:
      return "smoke";
    case ParticleKind::Sparks:
      return "sparks";
    case ParticleKind::Blood:
      return "blood";
  }
  return "fire";
}

ParticleEmitter::ParticleEmitter(ParticleKind k) : kind(k), rng_(gEmitterSeed++) {
  direction = {0, 1, 0};
  area = Vec3{0};
  gravity = Vec3{0};
  stretch = false;
  burstOnStart = 0;
  switch (k) {
    case ParticleKind::Rain:
      rate = 900, lifetime = 1.0f, speed = 14, size = 0.025f, endSize = 0.025f;
      color = {0.75f, 0.8f, 0.9f, 0.55f}, endColor = {0.75f, 0.8f, 0.9f, 0.4f};
      direction = {0, -1, 0}, spread = 0.02f, area = {40, 0, 40}, maxParticles = 1500,
      stretch = true;
      break;
    case ParticleKind::Fire:
      rate = 70, lifetime = 0.9f, speed = 1.6f, size = 0.45f, endSize = 0.1f;
      color = {1, 0.75f, 0.25f, 0.95f}, endColor = {0.9f, 0.15f, 0.02f, 0};
      gravity = {0, 1.2f, 0}, spread = 0.18f, area = {0.7f, 0, 0.7f}, maxParticles = 200;
      break;
    case ParticleKind::Smoke:
      rate = 14, lifetime = 3.5f, speed = 0.9f, size = 0.5f, endSize = 1.8f;
      color = {0.35f, 0.35f, 0.35f, 0.55f}, endColor = {0.55f, 0.55f, 0.55f, 0};
      gravity = {0, 0.25f, 0}, spread = 0.25f, area = {0.5f, 0, 0.5f}, maxParticles = 120;
      break;
    case ParticleKind::Sparks:
      rate = 0, lifetime = 0.45f, speed = 6, size = 0.05f, endSize = 0.02f;
      color = {1, 0.95f, 0.5f, 1}, endColor = {1, 0.4f, 0.05f, 0};
      gravity = {0, -9.8f, 0}, spread = 0.8f, maxParticles = 80, stretch = true, burstOnStart = 24;
      break;
    case ParticleKind::Blood:
      rate = 0, lifetime = 0.8f, speed = 3, size = 0.09f, endSize = 0.05f;
      color = {0.6f, 0.02f, 0.02f, 1}, endColor = {0.35f, 0, 0, 0};
      gravity = {0, -9.8f, 0}, spread = 0.6f, area = {0.2f, 0.2f, 0.2f}, maxParticles = 120,
      burstOnStart = 36;
      break;
  }
}

float ParticleEmitter::Unit() {
  return std::uniform_real_distribution<float>(0, 1)(rng_);
}

ParticleEmitter::Launch ParticleEmitter::LaunchNow() const {
  const Transform& t = GetTransform();
  return {t.WorldMatrix(), t.Rotation(), area, direction,   spread,
          speed,           lifetime,     size, maxParticles};
}

void ParticleEmitter::Emit(const Launch& from) {
  if (static_cast<int>(particles_.size()) >= from.maxParticles) return;
  Particle p;
  Vec3 local{(Unit() - 0.5f) * from.area.x, (Unit() - 0.5f) * from.area.y,
             (Unit() - 0.5f) * from.area.z};
  p.position = Vec3(from.world * Vec4(local, 1.0f));  // as Transform::TransformPoint
  // A direction within the spread cone: lerp towards a random unit vector.
  Vec3 randomDir{Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1};
  Vec3 dir = math::Normalized(from.rotation * math::Normalized(from.direction));
  dir = math::Normalized(dir + math::Normalized(randomDir) * from.spread * 2.0f);
  if (dir == Vec3{0}) dir = {0, 1, 0};
  p.velocity = dir * from.speed * (0.75f + 0.5f * Unit());
  p.lifetime = from.lifetime * (0.7f + 0.6f * Unit());
  p.size = from.size;
  particles_.push_back(p);
}

void ParticleEmitter::EmitOwed() {
  for (; owedBurst_ > 0; --owedBurst_) Emit(owedFrom_);
}

void ParticleEmitter::Burst(int n) {
  EmitOwed();
  if (n <= 0) return;
  const Launch from = LaunchNow();
  for (int i = 0; i < n; ++i) Emit(from);
}

void ParticleEmitter::Simulate(float dt) {
  EmitOwed();
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    float k = math::Clamp01(p.age / std::max(p.lifetime, 1e-3f));
    p.size = math::Lerp(size, endSize, k);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_ || rate <= 0) return;
  owed_ += rate * dt;
  int n = static_cast<int>(owed_);
  owed_ -= static_cast<float>(n);
  Burst(n);
}

void RenderWorld::Enlist(ParticleEmitter& e) {
  EnlistSlotted(emitters_, e);
}
void RenderWorld::Leave(ParticleEmitter& e) {
  LeaveSlotted(emitters_, e);
}

void ParticleEmitter::OnEnable() {
  Engine::Current().Service<RenderWorld>().Enlist(*this);
}
void ParticleEmitter::OnDisable() {
  Engine::Current().Service<RenderWorld>().Leave(*this);
}

void ParticleEmitter::OnStart() {
  // Its frames only count game time: they are owed, not run (see CountFrame).
  SleepFramesOwingTime();
  if (!playOnStart) return;
  playing_ = true;
  if (kind == ParticleKind::Rain) {
    // Rain is already falling when the scene opens: spread a second's worth over its height.
    int n = std::min(maxParticles, static_cast<int>(rate * lifetime));
    const Launch from = LaunchNow();
    for (int i = 0; i < n; ++i) {
      Emit(from);
      if (particles_.empty()) break;
      Particle& p = particles_.back();
      float a = Unit() * p.lifetime;
      p.age = a;
      p.position += p.velocity * a + 0.5f * gravity * a * a;
      p.velocity += gravity * a;
    }
  }
  if (burstOnStart > 0) {
    owedFrom_ = LaunchNow();
    owedBurst_ = burstOnStart;
  }
}

bool ParticleEmitter::CountFrame(float dt) {
  // Beyond a particle's life the history no longer shows, so the time owed is capped.
  const float cap = std::max(static_cast<float>(lifetime), 0.1f) + 1.0f;
  pending_ = std::min(pending_ + dt, cap);
  return pending_ != cap;
}

// Runs only when woken (switched back on, or its lifetime written): every emitter (each hit
// leaves one for seconds) is otherwise owed its frames, which add up the same.
void ParticleEmitter::OnFrame() {
  // Frame times are never negative: at the cap, frames change nothing until the owed time is
  // simulated (Particles) or the lifetime is written, and both start it counting again.
  if (CountFrame(Engine::Current().GetClock().deltaTime))
    SleepFramesOwingTime();
  else
    SleepFrames();
}

bool ParticleEmitter::OnFramesOwed(std::span<const float> frameTimes) {
  for (const float dt : frameTimes)
    if (!CountFrame(dt)) return false;
  return true;
}

const std::vector<Particle>& ParticleEmitter::Particles() const {
  auto& self = const_cast<ParticleEmitter&>(*this);  // catching up changes no observable state
  self.TakeOwedFrames();
  self.EmitOwed();
  if (pending_ > 0) {
    constexpr float kStep = 1.0f / 30;
    while (self.pending_ > 0) {
      const float dt = std::min(self.pending_, kStep);
      self.pending_ -= dt;
      self.Simulate(dt);
    }
    self.pending_ = 0;
    if (!self.OwesFrames()) self.WakeFrames();  // stopped at the cap: counts its frames again
  }
  return particles_;
}

void ParticleEmitter::Describe(Inspector& out) const {
  out.Field("kind", ParticleKindName(kind));
  out.Field("playing", playing_);
  out.Field("particles", static_cast<int64_t>(Particles().size()));
  out.Field("rate", rate);
}

}  // namespace ff
