#pragma once
// An axis-aligned rectangle. On a canvas y runs up and (x, y) is the lower-left corner; on the
// screen and in the immediate-mode interface y runs down and (x, y) is the top-left corner.
#include "platform/math/math.h"

namespace ff {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 Size() const { return {width, height}; }
  // Half-open on the far edges, so rectangles that touch never both contain a point.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ff
