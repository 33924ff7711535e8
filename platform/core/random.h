#pragma once
// One seeded generator for the whole game, so a run with a given seed repeats.
#include <cstdint>

#include "platform/math/math.h"

namespace ff::Random {
void Seed(uint64_t seed);
// Whole number from min (inclusive) to max (exclusive); min when max <= min.
int Range(int min, int max);
// Number from min to max, both included.
float Range(float min, float max);
float Value();  // 0 to 1, both included
Vec3 InsideUnitSphere();
Vec2 InsideUnitCircle();
}  // namespace ff::Random
