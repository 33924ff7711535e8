#pragma once
// Draws the interface widgets with Dear ImGui at their rectangles, in the interface service's
// drawing order, scaled with the window: images (with fills), texts (rich runs, alignment,
// wrapping), buttons, sliders, toggles, drop-downs (and their open lists), input fields, panels'
// opacity, scroll views' clipping and joysticks. Runs inside an open ImGui frame on the GL thread.
#include <memory>

#include "platform/math/math.h"

namespace ff {

class DesktopControls;

class UiPainter {
 public:
  UiPainter();
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Loads the interface font into ImGui's atlas; call after ImGui's context exists.
  void LoadFonts();
  // Draws every widget; tells controls where an open drop-down list is. mouse: window pixels.
  void Paint(Vec2 windowSize, Vec2 mouse, bool mouseDown, DesktopControls& controls);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ff
