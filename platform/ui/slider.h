#pragma once
// A slider between a minimum and a maximum; a change of its value calls its listeners.
#include "platform/ui/callbacks.h"
#include "platform/ui/selectable.h"

namespace ff {

class Slider : public Selectable {
 public:
  Callbacks<float> onValueChanged;
  bool wholeNumbers = false;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  // A reversed range is put in order; the value is clamped into the new range.
  void SetRange(float min, float max);
  float Value() const { return value_; }
  // Clamped into the range (and rounded for whole numbers); listeners run only on a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float NormalizedValue() const;  // 0 at the minimum, 1 at the maximum
  void SetNormalizedValue(float t);

  void Describe(Inspector& out) const override;

 private:
  float Constrain(float value) const;
  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};

}  // namespace ff
