#pragma once
// Drag notifications: a component that implements DragReceiver hears the drags aimed at its
// object (a scroll view, a page scroller beside it, a joystick, a touch area). Positions and
// movements are in canvas units, y up.
#include "platform/math/math.h"

namespace ff {

struct DragEvent {
  Vec2 position{0, 0};       // where the pointer is now
  Vec2 delta{0, 0};          // movement since the last notification
  Vec2 pressPosition{0, 0};  // where the drag began
};

class DragReceiver {
 public:
  virtual ~DragReceiver() = default;
  virtual void OnBeginDrag(const DragEvent&) {}
  virtual void OnDrag(const DragEvent&) {}
  virtual void OnEndDrag(const DragEvent&) {}
};

}  // namespace ff
