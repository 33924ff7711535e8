#pragma once
// A touch area: tracks a drag over it. UpdateDrag, called once a frame by its user, turns the
// movement since the previous call into the drag direction.
#include "platform/math/math.h"
#include "platform/ui/drag.h"
#include "platform/ui/selectable.h"

namespace ff {

class TouchArea : public Selectable, public DragReceiver {
 public:
  bool Dragging() const { return dragging_; }
  Vec2 StartPosition() const { return start_; }
  Vec2 Position() const { return position_; }
  Vec2 Direction() const { return direction_; }  // movement between the last two updates
  Vec2 TotalMovement() const { return dragging_ ? position_ - start_ : Vec2{0, 0}; }
  void UpdateDrag();

  void OnBeginDrag(const DragEvent& e) override;
  void OnDrag(const DragEvent& e) override;
  void OnEndDrag(const DragEvent& e) override;
  void OnDisable() override;
  void Describe(Inspector& out) const override;

 private:
  bool dragging_ = false;
  Vec2 start_{0, 0};
  Vec2 position_{0, 0};
  Vec2 previous_{0, 0};
  Vec2 direction_{0, 0};
};

}  // namespace ff
