/*
 * These tests hold track sampling and loop wrapping to the exact bits of plainer calculations: a
 * key search followed by glm::slerp or a lerp, and std::fmod. Fixed seeds mix random inputs with
 * hand-picked edge cases, and floats are mostly compared by their bytes, so a change that only
 * alters rounding fails. The remaining tests cover state carried between calls: the caller's
 * cursor into the keys, and the samples a clip keeps per time. Those follow a fixed order: ask
 * with Kept, fill the slot if it is empty, then hand it back with Keep.
 */
#include "platform/animation/clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace ff {
namespace {

// The plain sampling rule: search for the keys, then glm's slerp (or a lerp).
Vec4 Reference(const Track& track, float time) {
  // Times at or beyond the ends hold the end key, so the search below has a key on both sides. The
  // track must have at least one key.
  if (time <= track.times.front()) return track.values.front();
  if (time >= track.times.back()) return track.values.back();
  // The first key strictly later than the time. With keys at 0, 0.5, 0.5 and 1, time 0.5 gives hi
  // = 3 and lo = 2, so the second of the twin keys wins.
  const size_t hi = static_cast<size_t>(
      std::upper_bound(track.times.begin(), track.times.end(), time) - track.times.begin());
  const size_t lo = hi - 1;
  const float span = track.times[hi] - track.times[lo];
  const float t = span > 0 ? (time - track.times[lo]) / span : 1.0f;
  const Vec4& a = track.values[lo];
  const Vec4& b = track.values[hi];
  // Keep this form of the lerp: a * (1 - t) + b * t can round differently and break the bit
  // comparison.
  if (track.kind != TrackKind::Rotation) return a + (b - a) * t;
  // Quat takes w first, while the track's Vec4 holds it last.
  const Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), t);
  return Vec4{q.x, q.y, q.z, q.w};
}

Quat AsQuatForTest(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}

// Unlike ==, comparing bytes tells -0 from 0.
bool SameBits(const Vec4& a, const Vec4& b) {
  return std::memcmp(&a, &b, sizeof(Vec4)) == 0;
}

struct TrackCase {
  const char* name;
  Clip clip;
};

// Each clip gets a single track, which the test reads as Tracks()[0].
std::vector<TrackCase> Cases() {
  std::vector<TrackCase> cases;
  cases.push_back({"walk-like swing", Clip("a")});
  cases.back().clip.AddEulerRotation(
      "Leg", {{0, {-22, 0, 0}}, {0.3f, {30, 5, 0}}, {0.6f, {22, 0, -4}}, {1.2f, {-22, 0, 0}}});
  cases.push_back({"far side of the sphere", Clip("b")});
  // Neighbouring keys have negative dot products (-0.2 for the first two), so slerp must negate
  // one end to go the short way round.
  cases.back().clip.AddRotation(
      "Arm",
      {{0, Quat(1, 0, 0, 0)}, {1, Quat(-0.2f, 0.9f, 0.1f, 0)}, {2, Quat(0.1f, -0.8f, 0.3f, 0.2f)}});
  cases.push_back({"keys too close for the spherical formula", Clip("c")});
  // The first two keys are so close that their dot product is within float epsilon of 1, where
  // glm::slerp blends linearly. The next pair takes the spherical path.
  cases.back().clip.AddEulerRotation("Head",
                                     {{0, {10, 0, 0}}, {0.5f, {10.0001f, 0, 0}}, {1, {40, 0, 0}}});
  cases.push_back({"two keys at one time", Clip("d")});
  cases.back().clip.AddEulerRotation(
      "Hips", {{0, {0, 0, 0}}, {0.5f, {-80, 0, 0}}, {0.5f, {-20, 0, 0}}, {1, {0, 10, 0}}});
  cases.push_back({"position", Clip("e")});
  cases.back().clip.AddPosition(
      "Hand", {{0, Vec3{0}}, {0.25f, Vec3{1, 2, 3}}, {0.5f, Vec3{1, 2, 3}}, {1, Vec3{-4, 0, 1}}});
  return cases;
}

// Times as a player asks for them: frame steps, the end and back to the start, jumps both ways.
std::vector<float> SampleTimes() {
  std::vector<float> times;
  // Runs to 2.5, past the last key of the longest track at 2.
  for (int i = 0; i <= 150; ++i) times.push_back(static_cast<float>(i) / 60.0f);
  for (float t : {0.0f, 0.5f, 0.49f, 2.5f, -1.0f, 0.9f, 0.1f, 0.5f, 0.5f, 1.9f, 0.25f})
    times.push_back(t);
  // The range overhangs the longest track by 0.2 at both ends, so random jumps also land outside
  // the keys.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-0.2f, 2.2f);
  for (int i = 0; i < 300; ++i) times.push_back(any(random));
  return times;
}

TEST(TrackSampleTest, RememberedKeysAndPreparedArcsGiveTheSameBitsAsASearchAndSlerp) {
  for (const TrackCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Track& track = c.clip.Tracks()[0];
    if (track.kind == TrackKind::Rotation) {
      // One arc per gap between neighbouring keys: four keys need three arcs.
      EXPECT_EQ(track.arcs.size() + 1, track.values.size());
    }
    // A track without arcs must still sample to the same bits. It has its own cursor, so neither
    // run starts from a position the other left.
    Track unprepared = track;
    unprepared.arcs.clear();
    size_t cursor = 0, unpreparedCursor = 0;
    for (float time : SampleTimes()) {
      SCOPED_TRACE(time);
      const Vec4 expected = Reference(track, time);
      EXPECT_TRUE(SameBits(track.Sample(time, cursor), expected));
      EXPECT_TRUE(SameBits(track.Sample(time), expected));
      EXPECT_TRUE(SameBits(unprepared.Sample(time, unpreparedCursor), expected));
    }
  }
}

// Key pairs of every kind: far apart, across the hemisphere (the flip), a hair apart (glm's
// lerp branch), equal, opposite, and with zero components of either sign.
TEST(TrackSampleTest, PreparedArcsBlendAnyKeyPairToTheBitsOfGlmSlerp) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const auto randomQuat = [&] {
    return glm::normalize(Quat(unit(random), unit(random), unit(random), unit(random)));
  };
  std::vector<std::pair<Quat, Quat>> pairs = {
      {Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)},
      {Quat(1, 0, 0, 0), Quat(-1, 0, 0, 0)},
      {Quat(1, -0.0f, 0, 0), Quat(-0.6f, 0.0f, -0.8f, -0.0f)},
      {Quat(0.6f, 0.8f, 0, 0), Quat(0.6f, 0.8f, 0, 1e-4f)},
      {math::Euler({10, 0, 0}), math::Euler({10.0001f, 0, 0})},
      {math::Euler({-22, 0, 0}), math::Euler({22, 0, 0})},
  };
  // The remainder picks the kind of pair: 0 leaves two unrelated rotations, 1 puts b within about
  // 1e-4 of a, 2 negates b, 3 zeroes one component.
  for (int i = 0; i < 200; ++i) {
    const Quat a = randomQuat();
    Quat b = randomQuat();
    if (i % 4 == 1) b = glm::normalize(a + Quat(unit(random), unit(random), 0, 0) * 1e-4f);
    if (i % 4 == 2) b = -b;
    if (i % 4 == 3) b[i % 3] = 0.0f;
    // Zeroing a component shortens b, so it is brought back to unit length.
    pairs.push_back({a, glm::normalize(b)});
  }
  size_t lerps = 0, flips = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    Clip clip("pair");
    clip.AddRotation("", {{0, pairs[i].first}, {1, pairs[i].second}});
    const Track& track = clip.Tracks()[0];
    ASSERT_EQ(track.arcs.size(), 1u);
    lerps += track.arcs[0].linear;
    flips += track.arcs[0].flip;
    // The expected blend starts from the keys as the track stores them, so any rounding on the way
    // in affects both sides alike.
    const Quat x = AsQuatForTest(track.values[0]), y = AsQuatForTest(track.values[1]);
    // The keys sit at 0 and 1, so the time is also the blend factor. All values lie strictly
    // between, so no sample is just an end key.
    for (float t : {1e-7f, 0.001f, 0.25f, 0.5f, 0.3333333f, 0.75f, 0.999f, 0.9999999f}) {
      SCOPED_TRACE(t);
      const Quat q = glm::slerp(x, y, t);
      EXPECT_TRUE(SameBits(track.Sample(t), Vec4{q.x, q.y, q.z, q.w}));
    }
  }
  // Guards the test itself: without these counts it could pass with the linear and flipped
  // branches hardly reached.
  EXPECT_GT(lerps, 10u);
  EXPECT_GT(flips, 10u);
}

TEST(TrackSampleTest, AStaleCursorStillFindsTheRightKeys) {
  Clip clip("swing");
  clip.AddPosition("", {{0, Vec3{0}}, {1, Vec3{10, 0, 0}}, {2, Vec3{0}}, {3, Vec3{30, 0, 0}}});
  const Track& track = clip.Tracks()[0];
  // The track has keys 0 to 3, so 4 and 99 point outside it and must not be used as an index.
  for (size_t stale : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{99}}) {
    SCOPED_TRACE(stale);
    size_t cursor = stale;
    EXPECT_FLOAT_EQ(track.Sample(0.5f, cursor).x, 5.0f);
    // Sample moves the cursor, so the stale value is put back before each call.
    cursor = stale;
    EXPECT_FLOAT_EQ(track.Sample(2.5f, cursor).x, 15.0f);
    // The cursor is left on the later key of the pair: 2.5 lies between keys 2 and 3.
    EXPECT_EQ(cursor, 3u);
    cursor = stale;
    EXPECT_FLOAT_EQ(track.Sample(1.5f, cursor).x, 5.0f);
  }
}

// The kept samples of a time: found again after they are kept, never for a time of other bits
// (not even -0 for 0), never for a NaN, and forgotten when the clip gets another track. Asks
// that seldom find their time pause the asking for a while.
TEST(KeptSamplesTest, ASlotHoldsOneTimesSamplesUntilTheClipChanges) {
  Clip clip("swing");
  clip.AddPosition("", {{0, Vec3{0}}, {1, Vec3{10, 0, 0}}});
  const auto keep = [&](float time, float x) {
    const Clip::KeptSlot slot = clip.Kept(time);
    EXPECT_FALSE(slot.filled) << time;
    // A failed ASSERT leaves only this lambda, not the whole test.
    ASSERT_NE(slot.samples, nullptr);
    for (size_t i = 0; i < clip.Tracks().size(); ++i) slot.samples[i] = Vec4{x, 0, 0, 0};
    clip.Keep(slot, time);
  };
  keep(0.5f, 5);
  keep(0.0f, 7);
  const Clip::KeptSlot again = clip.Kept(0.5f);
  ASSERT_TRUE(again.filled);
  EXPECT_EQ(again.samples[0].x, 5.0f);
  EXPECT_FALSE(clip.Kept(-0.0f).filled);
  EXPECT_FALSE(clip.Kept(std::nextafter(0.5f, 1.0f)).filled);
  EXPECT_EQ(clip.Kept(std::numeric_limits<float>::quiet_NaN()).samples, nullptr);
  EXPECT_EQ(clip.Kept(std::bit_cast<float>(0x7fc00000u)).samples, nullptr);
  // More times than slots: every time asked for again is its own or not there at all. Times
  // that never come back pause the asking, which starts again later.
  std::mt19937 random(9);
  std::uniform_real_distribution<float> any(0.0f, 1.0f);
  int paused = 0, afterPause = 0;
  for (int i = 0; i < 20000; ++i) {
    const float time = any(random);
    const Clip::KeptSlot slot = clip.Kept(time);
    // No samples means there is nothing to fill, so Keep must be skipped too.
    if (!slot.samples) {
      ++paused;
      continue;
    }
    if (paused > 0) ++afterPause;
    if (slot.filled) {
      ASSERT_EQ(slot.samples[0].x, time);
    } else {
      // The sample carries its own time, so a filled slot shows which time it was kept for.
      slot.samples[0] = Vec4{time, 0, 0, 0};
      clip.Keep(slot, time);
    }
  }
  EXPECT_GT(paused, 0);
  EXPECT_GT(afterPause, 0);
  clip.AddPosition("Hand", {{0, Vec3{1}}});
  // The old samples lack the new track, so 0.5 must miss. A slot must also be on offer at once,
  // even if the loop above ended in a pause.
  const Clip::KeptSlot grown = clip.Kept(0.5f);
  EXPECT_FALSE(grown.filled);
  ASSERT_NE(grown.samples, nullptr);
  grown.samples[1] = Vec4{1};  // room for the new track's sample
  clip.Keep(grown, 0.5f);
  EXPECT_TRUE(clip.Kept(0.5f).filled);
}

TEST(LoopRemainderTest, GivesTheBitsOfFmod) {
  // Frame sums as a clip's time gathers them, at several speeds, and edge times.
  std::vector<double> times = {0.0,
                               -0.0,
                               1e-300,
                               -0.25,
                               -7.5,
                               1e9,
                               1e30,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
  for (float speed : {1.0f, 0.6f, 1.37f, 2.5f}) {
    double time = 0;
    for (int frame = 0; frame < 20000; ++frame) {
      // The step is rounded to float before it is widened, and the sum gathers rounding errors, so
      // the times rarely fall on neat multiples of a length.
      time += static_cast<double>(static_cast<float>(1.0 / 60)) * speed;
      times.push_back(time);
    }
  }
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> any(0, 500);
  for (int i = 0; i < 20000; ++i) times.push_back(any(random));
  for (float length : {1.2f, 0.45f, 2.0f, 0.7f, 1.0f / 3, 1e-3f, 250.0f, 1e-40f, 0.0f, -1.2f,
                       std::numeric_limits<float>::infinity()}) {
    const double l = length;
    // Exact multiples and the doubles just below them, where a quotient rounded up to the next
    // whole number would give a wrong remainder. The list keeps growing, so later lengths meet
    // these times too.
    for (double x : {l, 2 * l, 3 * l, 1000 * l, std::nextafter(l, 0.0), std::nextafter(3 * l, 0.0)})
      times.push_back(x);
    for (double time : times) {
      const double expected = std::fmod(time, l), got = LoopRemainder(time, length);
      // An infinite time or a zero length gives NaN, whose bits may differ, so only being NaN is
      // compared.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << time;
        continue;
      }
      // Bits also check the sign of zero: fmod of -0.0 by 1.2 is -0.0.
      ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected))
          << "time " << time << " length " << length;
    }
  }
}

}  // namespace
}  // namespace ff
