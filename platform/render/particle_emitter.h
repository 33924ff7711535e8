#pragma once
// Simple particle effects (rain, fire, smoke, hit sparks, blood and death bursts), simulated on
// game time in world space, so a paused game freezes them. Each emitter has its own random
// generator: effects never draw from the game's seeded sequence.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace ff {

enum class ParticleKind { Rain, Fire, Smoke, Sparks, Blood };
const char* ParticleKindName(ParticleKind kind);

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
};

class ParticleEmitter : public Component {
 public:
  // Sets every field to the kind's look; change fields after for variations.
  explicit ParticleEmitter(ParticleKind kind = ParticleKind::Fire);

  // Seconds each particle lives. The unseen time an emitter keeps is capped by it, so a write
  // settles the time owed so far under the old cap and wakes an emitter that stopped counting
  // frames at the cap.
  class Lifetime {
   public:
    explicit Lifetime(ParticleEmitter& owner) : owner_(owner) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime& other) { return *this = static_cast<float>(other); }
    Lifetime& operator=(float seconds) {
      owner_.TakeOwedFrames();
      seconds_ = seconds;
      owner_.WakeFrames();
      return *this;
    }
    operator float() const { return seconds_; }

   private:
    ParticleEmitter& owner_;
    float seconds_ = 1;
  };

  ParticleKind kind;
  float rate;  // particles a second while playing
  Lifetime lifetime{*this};
  float speed;     // initial speed, metres a second
  float size;      // metres across at birth
  float endSize;   // metres across at death
  Color color;     // at birth
  Color endColor;  // at death (blended over its life)
  Vec3 gravity;    // metres a second squared, world space
  Vec3 direction;  // object space, the way particles leave
  float spread;    // 0: straight along direction; 1: any direction
  Vec3 area;       // box the particles are born in (object space, full size)
  int maxParticles;
  bool playOnStart = true;
  int burstOnStart;  // particles emitted at once when it starts (hit and death effects)
  bool stretch;      // drawn as streaks along the velocity (rain, sparks)

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }  // living particles finish their lives
  void Clear() {
    EmitOwed();
    particles_.clear();
  }
  bool IsPlaying() const { return playing_; }
  // Emits n particles at once, playing or not.
  void Burst(int n);
  // Starts its random sequence again from seed (effects that must look the same every run).
  void Seed(uint32_t seed) { rng_.seed(seed); }
  // True while playing or while any particle lives.
  bool IsAlive() const { return playing_ || !Particles().empty(); }
  // The living particles. The simulation runs when they are looked at: each frame only adds its
  // game time, so a run without a window spends nothing on effects nobody sees.
  const std::vector<Particle>& Particles() const;
  // Advances the simulation by dt game seconds.
  void Simulate(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;
  bool OnFramesOwed(std::span<const float> frameTimes) override;
  void Describe(Inspector& out) const override;

 private:
  friend class RenderWorld;
  size_t renderSlot_ = static_cast<size_t>(-1);  // its place in the render world's list
  // Where and how particles leave: the emitter's world pose and look at the moment they are due.
  struct Launch {
    Mat4 world{1};
    Quat rotation{1, 0, 0, 0};
    Vec3 area{0}, direction{0};
    float spread = 0, speed = 0, lifetime = 0, size = 0;
    int maxParticles = 0;
  };
  Launch LaunchNow() const;
  void Emit(const Launch& from);
  // The start burst is made when its particles are first looked at (or the emitter is touched),
  // from the pose and look it had at the start, so an effect nobody sees costs nothing more.
  void EmitOwed();
  float Unit();  // 0..1
  // Adds a frame's game time to the time owed, up to the cap; false once at the cap.
  bool CountFrame(float dt);
  Launch owedFrom_;
  int owedBurst_ = 0;
  std::vector<Particle> particles_;
  float pending_ = 0;  // game time not yet simulated
  std::minstd_rand rng_;
  float owed_ = 0;  // fraction of a particle carried to the next frame
  bool playing_ = false;
};

}  // namespace ff
