/*
 * Works out where widgets land on the canvas and the screen. Resolve climbs from one object to its
 * canvas and places it on the way back, while ForEachPlaced walks down from a canvas and hands
 * each parent's placement to its children, which spares a climb for every object. Both lay out
 * without scales and carry the scales along as a separate map, applied only when canvas
 * coordinates are wanted.
 */
#include "platform/ui/ui_rect.h"

#include <functional>

#include "platform/core/inspector.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_service.h"

namespace ff {
namespace {

// p -> p * s + t: where a rectangle's own coordinates land on the canvas.
struct Affine {
  Vec2 s{1, 1};
  Vec2 t{0, 0};
  Vec2 Apply(Vec2 p) const { return p * s + t; }
  Rect Apply(const Rect& r) const {
    Vec2 a = Apply(r.Min());
    Vec2 b = Apply(r.Max());
    // A negative scale swaps the corners; sorting them keeps the width and height from turning
    // negative.
    Vec2 lo = glm::min(a, b);
    Vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  // This map after a scale by k about c.
  Affine ScaledAbout(Vec2 c, Vec2 k) const { return {k * s, (c - c * k) * s + t}; }
};

// Children lay out against the unscaled rectangle and inherit the map, so scaling a panel does not
// change the sizes computed inside it.
struct Placement {
  Rect rect;  // in the coordinates of its own frame (before its own and its ancestors' scales)
  Affine map;
};

const Canvas* NearestCanvas(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (const Canvas* c = p->Get<Canvas>()) return c;
  return nullptr;
}

Vec2 CanvasSizeFor(const SceneObject& o, Vec2 windowSize) {
  if (const Canvas* c = NearestCanvas(o)) return c->CanvasSize(windowSize);
  // With no canvas above the object, a default-constructed one supplies the size.
  return Canvas{}.CanvasSize(windowSize);
}

// The placement of a rectangle inside its parent's placement.
Placement Place(const Placement& parent, const UiRect& r) {
  const Rect& pr = parent.rect;
  // Along one axis, in a parent from 0 to 200 with anchors 0 and 1, sizeDelta -20, pivot 0.5 and
  // position 0: the size is 180, the pivot point 100 and the lower edge 10.
  Vec2 aMin = pr.Min() + r.anchorMin * pr.Size();
  Vec2 aMax = pr.Min() + r.anchorMax * pr.Size();
  Vec2 size = (aMax - aMin) + r.sizeDelta;
  Vec2 pivotPoint = aMin + (aMax - aMin) * r.pivot + r.anchoredPosition;
  Vec2 lo = pivotPoint - r.pivot * size;
  // The pivot point stays put under the scale: about 10 with scale 2 and an identity parent map, t
  // is -10, so 10 stays at 10 and 12 goes to 14.
  return {{lo.x, lo.y, size.x, size.y}, parent.map.ScaledAbout(pivotPoint, r.scale)};
}

Placement Resolve(const SceneObject& o, Vec2 canvasSize) {
  const UiRect* r = o.Get<UiRect>();
  const bool canvas = o.Get<Canvas>() != nullptr;
  // A canvas, or an object outside any rectangle, spans the whole canvas.
  if (canvas || !r) {
    const SceneObject* parent = o.Parent();
    // An object without a rectangle passes on its parent's placement, so widgets under a plain
    // grouping object lay out against the next rectangle above.
    if (!canvas && parent) return Resolve(*parent, canvasSize);
    return {{0, 0, canvasSize.x, canvasSize.y}, {}};
  }
  Placement parent = o.Parent() ? Resolve(*o.Parent(), canvasSize)
                                : Placement{{0, 0, canvasSize.x, canvasSize.y}, {}};
  return Place(parent, *r);
}

void VisitPlaced(SceneObject& o, const Placement& parent, const Canvas& canvas, Vec2 windowSize,
                 const std::function<void(SceneObject&, const Rect&)>& fn) {
  // Ends the walk for the whole subtree, not just for this object.
  if (o.Removed() || !o.ActiveInHierarchy()) return;
  const UiRect* r = o.Get<UiRect>();
  Placement p = r ? Place(parent, *r) : parent;
  // The parent is visited before its children, so they come later in the order and lie on top of
  // it.
  fn(o, canvas.CanvasToScreen(p.map.Apply(p.rect), windowSize));
  for (SceneObject* child : o.GetTransform().Children())
    VisitPlaced(*child, p, canvas, windowSize, fn);
}

}  // namespace

UiRect& UiRect::Place(Vec2 position, Vec2 size) {
  // Anchors that meet in one point span nothing, so sizeDelta is the whole size.
  anchorMin = anchorMax = pivot = {0.5f, 0.5f};
  anchoredPosition = position;
  sizeDelta = size;
  return *this;
}

UiRect& UiRect::Stretch(Vec2 insetMin, Vec2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // In a parent 200 wide, insets of 10 and 30 give sizeDelta -40 and position -10: a width of 160
  // centred at 90, with edges at 10 and 170.
  sizeDelta = -(insetMin + insetMax);
  anchoredPosition = (insetMin - insetMax) * 0.5f;
  return *this;
}

Vec2 UiRect::Size() const {
  Vec2 window = UiService::Current().ScreenSize();
  // Nothing is cached: each call climbs the ancestors again, so a changed anchor or screen size
  // shows at once.
  return Resolve(Object(), CanvasSizeFor(Object(), window)).rect.Size();
}

Rect UiRect::LocalRect() const {
  Vec2 s = Size();
  // With a width of 100 and a pivot of 0.25, the left edge lies at -25.
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect UiRect::CanvasRect() const {
  return CanvasRectOf(Object(), UiService::Current().ScreenSize());
}

Rect UiRect::ScreenRect(Vec2 windowSize) const {
  return ScreenRectOf(Object(), windowSize);
}

Canvas* UiRect::GetCanvas() const {
  return const_cast<Canvas*>(NearestCanvas(Object()));
}

void UiRect::Describe(Inspector& out) const {
  out.Field("anchorMin", anchorMin);
  out.Field("anchorMax", anchorMax);
  out.Field("pivot", pivot);
  out.Field("anchoredPosition", anchoredPosition);
  out.Field("sizeDelta", sizeDelta);
  out.Field("scale", scale);
}

UiRect& RectOf(SceneObject& object) {
  if (UiRect* r = object.Get<UiRect>()) return *r;
  return object.Add<UiRect>();
}

Rect CanvasRectOf(const SceneObject& object, Vec2 windowSize) {
  // Resolve would answer with the parent's placement for such an object, so it is stopped here.
  if (!object.Get<UiRect>() && !object.Get<Canvas>()) return {};
  Placement p = Resolve(object, CanvasSizeFor(object, windowSize));
  return p.map.Apply(p.rect);
}

void ForEachPlaced(SceneObject& canvasObject, Vec2 windowSize,
                   const std::function<void(SceneObject&, const Rect&)>& fn) {
  const Canvas* canvas = canvasObject.Get<Canvas>();
  if (!canvas) return;
  Vec2 size = canvas->CanvasSize(windowSize);
  // The canvas spans its full size under an identity map whatever rectangle its object carries, as
  // in Resolve.
  Placement root{{0, 0, size.x, size.y}, {}};
  if (canvasObject.Removed() || !canvasObject.ActiveInHierarchy()) return;
  fn(canvasObject, canvas->CanvasToScreen(root.rect, windowSize));
  for (SceneObject* child : canvasObject.GetTransform().Children())
    VisitPlaced(*child, root, *canvas, windowSize, fn);
}

Rect ScreenRectOf(const SceneObject& object, Vec2 windowSize) {
  Rect r = CanvasRectOf(object, windowSize);
  if (const Canvas* c = NearestCanvas(object)) return c->CanvasToScreen(r, windowSize);
  return Canvas{}.CanvasToScreen(r, windowSize);
}

}  // namespace ff
