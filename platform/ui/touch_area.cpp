/*
 * Stores drag positions as they arrive and derives a direction from them on each UpdateDrag, so
 * several moves between two calls add up to one movement.
 */
#include "platform/ui/touch_area.h"

#include "platform/core/inspector.h"

namespace ff {

void TouchArea::UpdateDrag() {
  direction_ = dragging_ ? position_ - previous_ : Vec2{0, 0};
  previous_ = position_;
}

void TouchArea::OnBeginDrag(const DragEvent& e) {
  dragging_ = true;
  // The three start equal, so an update before the first move yields no direction.
  start_ = position_ = previous_ = e.pressPosition;
}

void TouchArea::OnDrag(const DragEvent& e) {
  if (dragging_) position_ = e.position;
}

void TouchArea::OnEndDrag(const DragEvent& e) {
  if (dragging_) position_ = e.position;
  dragging_ = false;
}

void TouchArea::OnDisable() {
  dragging_ = false;
  direction_ = {0, 0};
}

void TouchArea::Describe(Inspector& out) const {
  out.Field("dragging", dragging_);
  out.Field("direction", direction_);
  out.Field("position", position_);
}

}  // namespace ff
