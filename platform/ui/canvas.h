#pragma once
// The root of an interface: widgets are laid out in its reference resolution (canvas units, y up,
// origin at the lower left) and scaled to the window, matching its width, its height or a blend.
#include "platform/core/component.h"
#include "platform/math/math.h"
#include "platform/ui/rect.h"

namespace ff {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
  int sortingOrder = 0;             // higher canvases draw over lower ones and take input first

  // Pixels per canvas unit in a window of this size.
  float ScaleFactor(Vec2 windowSize) const;
  // The canvas's extent in canvas units in a window of this size.
  Vec2 CanvasSize(Vec2 windowSize) const;
  // Screen pixels (top-left origin, y down) to canvas units (lower-left origin, y up), and back.
  Vec2 ScreenToCanvas(Vec2 screen, Vec2 windowSize) const;
  Vec2 CanvasToScreen(Vec2 point, Vec2 windowSize) const;
  Rect CanvasToScreen(const Rect& r, Vec2 windowSize) const;

  void Describe(Inspector& out) const override;
};

}  // namespace ff
