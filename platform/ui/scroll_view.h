#pragma once
// A scroll view: its content rectangle follows drags along the allowed directions, then glides on
// with its velocity, which decays by the deceleration rate (real time, so it also runs paused).
#include "platform/core/ref.h"
#include "platform/math/math.h"
#include "platform/ui/drag.h"
#include "platform/ui/selectable.h"

namespace ff {

class UiRect;

class ScrollView : public Selectable, public DragReceiver {
 public:
  Ref<UiRect> content;
  Ref<UiRect> viewport;  // empty: its own rectangle
  bool horizontal = true;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity left after one second
  Vec2 velocity{0, 0};

  bool Dragging() const { return dragging_; }
  // The visible area's rectangle (the viewport's, else its own).
  UiRect* ViewRect() const;

  void OnBeginDrag(const DragEvent& e) override;
  void OnDrag(const DragEvent& e) override;
  void OnEndDrag(const DragEvent& e) override;
  void OnFrame() override;
  void OnDisable() override;
  void Describe(Inspector& out) const override;

 private:
  Vec2 Allowed(Vec2 v) const;
  bool dragging_ = false;
  Vec2 lastPosition_{0, 0};  // content position at the previous frame, for the drag velocity
};

}  // namespace ff
