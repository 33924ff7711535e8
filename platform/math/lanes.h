#pragma once
// Per-component sums and products of Vec4 and quaternion maths (animation, physics), four
// components at once in SSE lanes. Each lane does exactly the scalar operation glm does for that
// component (IEEE single precision, no fused multiply-add), and the horizontal sums keep glm's
// order, so every result has glm's bits.
#include <xmmintrin.h>

#include <cstddef>

#include "platform/math/math.h"

namespace ff::lanes {

// Vec4 and glm's quaternion both keep (x, y, z, w) in memory.
static_assert(offsetof(Quat, x) == 0 && offsetof(Quat, y) == 4 && offsetof(Quat, z) == 8 &&
              offsetof(Quat, w) == 12);
inline __m128 Load(const Vec4& v) {
  return _mm_loadu_ps(&v.x);
}
inline __m128 Load(const Quat& q) {
  return _mm_loadu_ps(&q.x);
}
inline Vec4 ToVec4(__m128 m) {
  Vec4 v;
  _mm_storeu_ps(&v.x, m);
  return v;
}
inline Quat ToQuat(__m128 m) {
  Quat q;
  _mm_storeu_ps(&q.x, m);
  return q;
}
// One 16-byte store, so a load of the same value right after is forwarded from it.
inline void Store(Vec4& v, __m128 m) {
  _mm_storeu_ps(&v.x, m);
}
inline void Store(Quat& q, __m128 m) {
  _mm_storeu_ps(&q.x, m);
}
inline __m128 Splat(float f) {
  return _mm_set1_ps(f);
}

// glm's unary minus of a Vec4: 0 - v (so +0 stays +0).
inline __m128 VecNegate(__m128 v) {
  return _mm_sub_ps(_mm_setzero_ps(), v);
}
// glm's unary minus of a quaternion: the sign of every component turned.
inline __m128 QuatNegate(__m128 q) {
  return _mm_xor_ps(q, _mm_set1_ps(-0.0f));
}

// glm::dot of two Vec4: (x + y) + (z + w) of the products.
inline float VecDot(__m128 a, __m128 b) {
  const __m128 p = _mm_mul_ps(a, b);
  const __m128 pairs = _mm_add_ps(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}
// glm::dot of two quaternions: (w + x) + (y + z) of the products.
inline float QuatDot(__m128 a, __m128 b) {
  const __m128 p = _mm_mul_ps(a, b);
  // Lane 0: x + w, lane 1: y + z.
  const __m128 pairs = _mm_add_ps(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 1, 2, 3)));
  return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
}

// Every component equal (==: +0 equals -0, NaN equals nothing), as glm's operator==.
inline bool Equal(__m128 a, __m128 b) {
  return _mm_movemask_ps(_mm_cmpeq_ps(a, b)) == 0xF;
}

// glm::normalize of a quaternion: identity for a length of 0 or less.
inline __m128 QuatNormalize(__m128 q) {
  const float len = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(QuatDot(q, q))));
  if (len <= 0) return _mm_setr_ps(0, 0, 0, 1);
  const float oneOverLen = 1.0f / len;
  return _mm_mul_ps(q, Splat(oneOverLen));
}

// A blended pose v (x, y, z, w) as the bone's rotation: glm::normalize(q / glm::length(q)) of
// the quaternion q with v's components. false, and nothing written, for a length not above 0.
inline bool PoseRotation(__m128 v, Quat& rotation) {
  const float len = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(QuatDot(v, v))));
  if (!(len > 0)) return false;
  rotation = ToQuat(QuatNormalize(_mm_div_ps(v, Splat(len))));
  return true;
}

}  // namespace ff::lanes
