#pragma once
// An on-screen joystick: a two-dimensional offset within the unit circle. A drag moves the knob
// up to its radius from the centre; letting go brings it back. Code (and the driver) may hold an
// offset with SetOffset until it is changed.
#include "platform/core/ref.h"
#include "platform/math/math.h"
#include "platform/ui/drag.h"
#include "platform/ui/selectable.h"

namespace ff {

class UiRect;

class Joystick : public Selectable, public DragReceiver {
 public:
  float radius = 60;  // canvas units of knob travel for a full offset
  Ref<UiRect> knob;   // moved to show the offset
  bool returnToCentre = true;

  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);  // kept within the unit circle; not a number counts as 0
  bool Held() const { return dragging_; }

  void OnBeginDrag(const DragEvent& e) override;
  void OnDrag(const DragEvent& e) override;
  void OnEndDrag(const DragEvent& e) override;
  void OnDisable() override;
  void Describe(Inspector& out) const override;

 private:
  Vec2 offset_{0, 0};
  Vec2 drag_{0, 0};  // knob travel in canvas units during a drag
  bool dragging_ = false;
};

}  // namespace ff
