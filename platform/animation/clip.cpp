#include "platform/animation/clip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace ff {

const char* WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Default:
      return "Default";
    case WrapMode::Once:
      return "Once";
    case WrapMode::Loop:
      return "Loop";
    case WrapMode::ClampForever:
      return "ClampForever";
  }
  return "Default";
}

Vec4 Track::Sample(float time) const {
  size_t cursor = 0;
  return Sample(time, cursor);
}

namespace {
Quat AsQuat(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}

// glm::slerp with its key-pair part (angle, sine, hemisphere) taken from the arc: the same
// operations in the same order, so the same result to the bit. The blend works on the
// (x, y, z, w) values as they are stored, one component a lane.
__m128 ArcSlerp(__m128 x, __m128 y, float a, const Track::Arc& arc) {
  const __m128 z = arc.flip ? lanes::QuatNegate(y) : y;
  if (arc.linear)  // glm::mix per component: x * (1 - a) + z * a
    return _mm_add_ps(_mm_mul_ps(x, lanes::Splat(1.0f - a)), _mm_mul_ps(z, lanes::Splat(a)));
  const float s0 = std::sin((1.0f - a) * arc.angle), s1 = std::sin(a * arc.angle);
  return _mm_div_ps(_mm_add_ps(_mm_mul_ps(lanes::Splat(s0), x), _mm_mul_ps(lanes::Splat(s1), z)),
                    lanes::Splat(arc.sinAngle));
}
}  // namespace

Vec4 Track::Sample(float time, size_t& cursor) const {
  return lanes::ToVec4(SampleLanes(time, cursor));
}

__m128 Track::SampleLanes(float time, size_t& cursor) const {
  const size_t n = times.size();
  if (n == 0) return _mm_setzero_ps();
  const float* ts = times.data();
  if (time <= ts[0]) return lanes::Load(values.front());
  if (time >= ts[n - 1]) return lanes::Load(values.back());
  // hi is the first key after `time`: the remembered one, the one after it, or a search.
  size_t hi = cursor;
  if (!(hi - 1 < n - 1 && ts[hi - 1] <= time && time < ts[hi])) {
    if (hi < n - 1 && ts[hi] <= time && time < ts[hi + 1])
      ++hi;
    else
      hi = static_cast<size_t>(std::upper_bound(ts, ts + n, time) - ts);
    cursor = hi;
  }
  const size_t lo = hi - 1;
  const float span = ts[hi] - ts[lo];
  const float t = span > 0 ? (time - ts[lo]) / span : 1.0f;
  const Vec4& a = values[lo];
  const Vec4& b = values[hi];
  if (kind == TrackKind::Rotation) {
    if (arcs.size() + 1 == values.size())
      return ArcSlerp(lanes::Load(a), lanes::Load(b), t, arcs[lo]);
    return lanes::Load(glm::slerp(AsQuat(a), AsQuat(b), t));
  }
  // a + (b - a) * t
  const __m128 la = lanes::Load(a);
  return _mm_add_ps(la, _mm_mul_ps(_mm_sub_ps(lanes::Load(b), la), lanes::Splat(t)));
}

Clip::KeptSlot Clip::FirstKept(float time) const {
  const size_t n = tracks_.size();
  if (n == 0) return {};
  keptTimes_.assign(kKeptTimes, kNoTime);
  kept_.assign(kKeptTimes * n, Vec4{0});
  keptTracks_ = n;
  return Kept(time);
}

void Track::PrepareArcs() {
  arcs.clear();
  if (kind != TrackKind::Rotation) return;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    // As glm::slerp works it out for every sample.
    const Quat x = AsQuat(values[i]), y = AsQuat(values[i + 1]);
    Arc& arc = arcs.emplace_back();
    float cosTheta = glm::dot(x, y);
    if (cosTheta < 0.0f) {
      arc.flip = true;
      cosTheta = -cosTheta;
    }
    arc.linear = cosTheta > 1.0f - glm::epsilon<float>();
    if (!arc.linear) {
      arc.angle = std::acos(cosTheta);
      arc.sinAngle = std::sin(arc.angle);
    }
  }
}

double LoopRemainder(double time, float length) {
  const double l = length;
  if (!(time >= 0 && time < l * 0x1p28 && l < std::numeric_limits<double>::infinity()))
    return std::fmod(time, l);
  // The true remainder time - n * l is a double, and so is n * l while n stays below 2^28 (l has
  // a float's bits): the subtraction is exact. Should the quotient round across a whole number,
  // n is one off; the last step puts that right, again exactly.
  const double n = static_cast<double>(static_cast<int64_t>(time / l));
  double r = time - n * l;
  if (r < 0)
    r += l;
  else if (r >= l)
    r -= l;
  return r;
}

Clip::Clip(std::string name, float length, WrapMode wrapMode)
    : name_(std::move(name)),
      length_(length),
      wrapMode_(wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode) {}

float Clip::Length() const {
  if (length_ > 0) return length_;
  float last = 0;
  for (const Track& t : tracks_)
    if (!t.times.empty()) last = std::max(last, t.times.back());
  return last;
}

Clip& Clip::SetWrapMode(WrapMode mode) {
  wrapMode_ = mode == WrapMode::Default ? WrapMode::Once : mode;
  return *this;
}

Track& Clip::NewTrack(std::string path, TrackKind kind, std::string property) {
  keptTracks_ = 0;  // kept samples have a track too few
  keptAsked_ = keptFound_ = keptPaused_ = 0;
  keptTimes_.clear();
  kept_.clear();
  Track& t = tracks_.emplace_back();
  t.path = std::move(path);
  t.kind = kind;
  t.property = std::move(property);
  return t;
}

namespace {
template <class T, class Convert>
void FillKeys(Track& track, std::vector<Key<T>> keys, Convert convert) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key<T>& a, const Key<T>& b) { return a.time < b.time; });
  for (const Key<T>& k : keys) {
    track.times.push_back(std::max(0.0f, k.time));
    track.values.push_back(convert(k.value));
  }
  track.PrepareArcs();
}
}  // namespace

Clip& Clip::AddPosition(std::string path, std::vector<Key<Vec3>> keys) {
  FillKeys(NewTrack(std::move(path), TrackKind::Position, {}), std::move(keys), [](Vec3 v) {
    return Vec4{v, 0};
  });
  return *this;
}

Clip& Clip::AddRotation(std::string path, std::vector<Key<Quat>> keys) {
  FillKeys(NewTrack(std::move(path), TrackKind::Rotation, {}), std::move(keys), [](Quat q) {
    q = glm::normalize(q);
    return Vec4{q.x, q.y, q.z, q.w};
  });
  return *this;
}

Clip& Clip::AddEulerRotation(std::string path, std::vector<Key<Vec3>> degrees) {
  std::vector<Key<Quat>> keys;
  keys.reserve(degrees.size());
  for (const Key<Vec3>& k : degrees) keys.push_back({k.time, math::Euler(k.value)});
  return AddRotation(std::move(path), std::move(keys));
}

Clip& Clip::AddScale(std::string path, std::vector<Key<Vec3>> keys) {
  FillKeys(NewTrack(std::move(path), TrackKind::Scale, {}), std::move(keys), [](Vec3 v) {
    return Vec4{v, 0};
  });
  return *this;
}

Clip& Clip::AddProperty(std::string path, std::string property, std::vector<Key<float>> keys) {
  FillKeys(NewTrack(std::move(path), TrackKind::Property, std::move(property)), std::move(keys),
           [](float f) {
             return Vec4{f, 0, 0, 0};
           });
  return *this;
}

ClipRef MakePropertyClip(std::string name, std::string property, float from, float to,
                         float seconds) {
  auto clip = std::make_shared<Clip>(std::move(name), seconds);
  clip->AddProperty("", std::move(property), {{0, from}, {seconds, to}});
  return clip;
}

}  // namespace ff
