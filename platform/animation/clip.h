#pragma once
// A keyframed animation clip: tracks of child transforms (position, rotation, scale) addressed by
// a path of names below the animated object, and float property tracks delivered to the
// Animatable components of their object. Clips are immutable once handed to a player and are
// shared between players (ClipRef).
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/lanes.h"
#include "platform/math/math.h"

namespace ff {

enum class WrapMode {
  Default,       // the clip's own mode (on a clip: Once)
  Once,          // stops at the end and rewinds to the start
  Loop,          // starts over at the end
  ClampForever,  // holds the last frame and keeps playing
};

const char* WrapModeName(WrapMode mode);

enum class TrackKind { Position, Rotation, Scale, Property };

template <class T>
struct Key {
  float time;
  T value;
};

// One animated channel. Values are kept as Vec4: position and scale in xyz, a rotation as a
// quaternion (x, y, z, w), a property in x.
struct Track {
  std::string path;  // names below the animated object joined by '/'; empty: the object itself
  TrackKind kind = TrackKind::Position;
  std::string property;      // Property tracks only, e.g. "opacity"
  std::vector<float> times;  // ascending
  std::vector<Vec4> values;
  // Rotation tracks: the fixed part of the spherical blend between each key and the next,
  // filled by the clip as keys are added (a track edited by hand clears it or calls PrepareArcs).
  struct Arc {
    float angle = 0;
    float sinAngle = 1;
    bool flip = false;    // the next key is negated to take the short way round
    bool linear = false;  // keys too close for the spherical formula
  };
  std::vector<Arc> arcs;
  // Linear (rotations spherical) between keys, held before the first and after the last.
  Vec4 Sample(float time) const;
  // The same value; `cursor` keeps the key index from the last call, so times that move on
  // frame by frame find their keys without a search (any other time still searches).
  Vec4 Sample(float time, size_t& cursor) const;
  // The same value in an SSE register (x, y, z, w), for the player's sums.
  __m128 SampleLanes(float time, size_t& cursor) const;
  void PrepareArcs();
};

class Clip {
 public:
  // length <= 0: the time of the last key of any track.
  explicit Clip(std::string name, float length = 0, WrapMode wrapMode = WrapMode::Once);

  const std::string& Name() const { return name_; }
  float Length() const;
  WrapMode GetWrapMode() const { return wrapMode_; }
  Clip& SetWrapMode(WrapMode mode);
  const std::vector<Track>& Tracks() const { return tracks_; }
  // The samples of times asked for lately are kept, a sample per track (as SampleLanes gives
  // it): players that run in step (started together at one speed, or on the same frame steps
  // at different times) ask for the same times. Kept(time) gives the slot of `time`: filled, or
  // emptied for the caller to fill and then mark with Keep. No slot for a NaN time.
  struct KeptSlot {
    Vec4* samples = nullptr;
    bool filled = false;
    size_t index = 0;
  };
  KeptSlot Kept(float time) const;
  void Keep(const KeptSlot& slot, float time) const {
    if (slot.samples) keptTimes_[slot.index] = std::bit_cast<uint32_t>(time);
  }

  Clip& AddPosition(std::string path, std::vector<Key<Vec3>> keys);
  Clip& AddRotation(std::string path, std::vector<Key<Quat>> keys);
  Clip& AddEulerRotation(std::string path, std::vector<Key<Vec3>> degrees);
  Clip& AddScale(std::string path, std::vector<Key<Vec3>> keys);
  Clip& AddProperty(std::string path, std::string property, std::vector<Key<float>> keys);

 private:
  Track& NewTrack(std::string path, TrackKind kind, std::string property);
  std::string name_;
  float length_;
  WrapMode wrapMode_;
  std::vector<Track> tracks_;
  // Kept samples: a slot per time bits (by a hash), each with a sample per track.
  static constexpr size_t kKeptTimes = 1024;
  static constexpr uint32_t kNoTime = 0x7fc00000u;  // a NaN: no time is kept under it
  KeptSlot FirstKept(float time) const;             // makes the slots
  mutable size_t keptTracks_ = 0;                   // the slots' sample count; 0: no slots yet
  // Players rarely in step (e.g. walkers at speeds of their own) do not pay for the slots: a
  // clip whose asks seldom find their time stops asking for a while.
  static constexpr uint32_t kKeptRound = 512, kKeptPause = 8192;
  mutable uint32_t keptAsked_ = 0, keptFound_ = 0, keptPaused_ = 0;
  mutable std::vector<uint32_t> keptTimes_;  // the time of each slot
  mutable std::vector<Vec4> kept_;
};

inline Clip::KeptSlot Clip::Kept(float time) const {
  if (keptPaused_ > 0) {
    --keptPaused_;
    return {};
  }
  if (std::isnan(time)) return {};
  const size_t n = tracks_.size();
  if (keptTracks_ != n || n == 0) return FirstKept(time);
  if (++keptAsked_ == kKeptRound) {
    if (keptFound_ < kKeptRound / 8) keptPaused_ = kKeptPause;
    keptAsked_ = keptFound_ = 0;
  }
  const uint32_t bits = std::bit_cast<uint32_t>(time);
  static_assert(kKeptTimes == 1024);
  const size_t index = (bits * 0x9e3779b1u) >> 22;
  uint32_t& kept = keptTimes_[index];
  Vec4* samples = kept_.data() + index * n;
  if (kept == bits) {
    ++keptFound_;
    return {samples, true, index};
  }
  kept = kNoTime;  // until the caller has filled it
  return {samples, false, index};
}

using ClipRef = std::shared_ptr<const Clip>;

// std::fmod(time, length) to the bit, without its long division for the times of play (0 or
// more and below 2^28 lengths); other times and lengths go to std::fmod.
double LoopRemainder(double time, float length);

// A clip of one property track on the object itself running from `from` to `to` over seconds,
// e.g. a panel's "opacity" fade.
ClipRef MakePropertyClip(std::string name, std::string property, float from, float to,
                         float seconds);

}  // namespace ff
