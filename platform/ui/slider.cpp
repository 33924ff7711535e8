/*
 * Holds a value within a range and reports its changes. Range changes and normalised input both
 * end in SetValue, so they notify by the same rule: only when the constrained value differs from
 * the stored one.
 */
#include "platform/ui/slider.h"

#include <cmath>
#include <utility>

#include "platform/core/inspector.h"
#include "platform/math/math.h"

namespace ff {

float Slider::Constrain(float value) const {
  // NaN and infinity give back the current value, so SetValue sees no change and calls nobody.
  if (!std::isfinite(value)) return value_;
  value = math::Clamp(value, min_, max_);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  if (max < min) std::swap(min, max);
  min_ = min;
  max_ = max;
  // Runs after both bounds are stored, as it clamps against them: a value of 5 under a new range
  // of 0 to 3 becomes 3 and listeners are called.
  SetValue(value_);
}

void Slider::SetValue(float value) {
  float v = Constrain(value);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Constrain(value);
}

float Slider::NormalizedValue() const {
  return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(min_ + (max_ - min_) * math::Clamp01(t));
}

void Slider::Describe(Inspector& out) const {
  out.Field("value", value_);
  out.Field("minValue", min_);
  out.Field("maxValue", max_);
  out.Field("wholeNumbers", wholeNumbers);
  out.Field("interactable", interactable);
}

}  // namespace ff
