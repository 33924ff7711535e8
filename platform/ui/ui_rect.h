#pragma once
// The rectangle of a widget, placed inside its parent's rectangle: anchors (fractions of the
// parent), a pivot (fraction of itself), a position of the pivot relative to the anchors and a
// size added to the anchors' span. Canvas units, y up. A scale about the pivot applies to the
// rectangle and everything under it (a panel's animated scale).
#include <functional>

#include "platform/core/component.h"
#include "platform/math/math.h"
#include "platform/ui/rect.h"

namespace ff {

class Canvas;
class SceneObject;

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 scale{1, 1};

  // Anchored at the parent's centre: the pivot (the centre) at position, of this size.
  UiRect& Place(Vec2 position, Vec2 size);
  // Fills the parent, inset from its lower-left and upper-right corners.
  UiRect& Stretch(Vec2 insetMin = {0, 0}, Vec2 insetMax = {0, 0});

  // The rectangle's own size and its extent relative to the pivot, before any scale.
  Vec2 Size() const;
  Rect LocalRect() const;
  // On the canvas (canvas units, after the scales of it and its ancestors), in the current screen
  // size of the interface service.
  Rect CanvasRect() const;
  // On the screen in pixels (top-left origin, y down) for a window of this size.
  Rect ScreenRect(Vec2 windowSize) const;
  Canvas* GetCanvas() const;  // the nearest canvas at or above it; null when there is none

  void Describe(Inspector& out) const override;
};

// The rectangle on an object (added when missing), for scene builders.
UiRect& RectOf(SceneObject& object);
// The canvas-space rectangle of an object with a rectangle, for a window of this size; an object
// without one has an empty rectangle at the origin.
Rect CanvasRectOf(const SceneObject& object, Vec2 windowSize);
Rect ScreenRectOf(const SceneObject& object, Vec2 windowSize);
// Visits a canvas and its active descendants depth-first (drawing order) with each one's screen
// rectangle, placing each from its parent's in one walk (for drawing and hit testing).
void ForEachPlaced(SceneObject& canvasObject, Vec2 windowSize,
                   const std::function<void(SceneObject&, const Rect&)>& fn);

}  // namespace ff
