#pragma once
// Math vocabulary of the engine: glm with Y up, +Z forward, +X right (left-handed); angles in
// degrees at the API.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ff {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// Rotation from Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) {
  return Euler(Vec3{x, y, z});
}
// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of Euler.
Vec3 EulerAngles(Quat q);
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation that looks along forward with up as near as possible to up; identity for a zero vector.
inline Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Spherical interpolation with t clamped to [0, 1].
inline Quat Slerp(Quat a, Quat b, float t);
// Rotates from a towards b by at most maxDegrees.
Quat RotateTowards(Quat a, Quat b, float maxDegrees);
// Angle in degrees between two rotations / two vectors.
float Angle(Quat a, Quat b);
float Angle(Vec3 a, Vec3 b);
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 Project(Vec3 v, Vec3 onNormal);
float Distance(Vec3 a, Vec3 b);
// Vector scaled to length 1; the zero vector stays zero.
inline Vec3 Normalized(Vec3 v);
float Lerp(float a, float b, float t);  // t clamped
Vec3 Lerp(Vec3 a, Vec3 b, float t);     // t clamped
inline float Clamp(float v, float lo, float hi);
inline float Clamp01(float v);
float InverseLerp(float a, float b, float v);
float DeltaAngle(float current, float target);  // shortest signed difference in degrees
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

// Inline, as the walkers turn with them every frame: a quaternion passed to or returned from a
// call travels in two halves that are stored and read back as one (a stalled load).
inline float Clamp(float v, float lo, float hi) {
  return std::max(lo, std::min(hi, v));
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
inline Vec3 Normalized(Vec3 v) {
  float len = glm::length(v);
  return len > 1e-9f ? v / len : Vec3{0};
}
inline Quat LookRotation(Vec3 forward, Vec3 up) {
  if (glm::dot(forward, forward) < 1e-12f) return kIdentity;
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Forward parallel to up: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistance || len < 1e-9f) return target;
  return current + d / len * maxDistance;
}
inline Quat Slerp(Quat a, Quat b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

}  // namespace math
}  // namespace ff
