/*
 * Moves the content rectangle by drag deltas and lets it glide on after release. Drag events shift
 * the position at once, while OnFrame learns the speed by comparing it with the position of the
 * previous frame, so it has to run during a drag as well. Once the drag ends, the velocity learned
 * that way drives the movement.
 */
#include "platform/ui/scroll_view.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/inspector.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace ff {

UiRect* ScrollView::ViewRect() const {
  if (UiRect* v = viewport.Get()) return v;
  return Object().Get<UiRect>();
}

Vec2 ScrollView::Allowed(Vec2 v) const {
  return {horizontal ? v.x : 0.0f, vertical ? v.y : 0.0f};
}

void ScrollView::OnBeginDrag(const DragEvent&) {
  dragging_ = true;
  velocity = {0, 0};
  if (UiRect* c = content.Get()) lastPosition_ = c->anchoredPosition;
}

void ScrollView::OnDrag(const DragEvent& e) {
  if (!dragging_) return;
  if (UiRect* c = content.Get()) c->anchoredPosition += Allowed(e.delta);
}

void ScrollView::OnEndDrag(const DragEvent&) {
  dragging_ = false;
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity = {0, 0};
}

void ScrollView::OnFrame() {
  UiRect* c = content.Get();
  const float dt = Clock::UnscaledDeltaTime();
  if (!c || dt <= 0) return;
  if (dragging_) {
    // Follow the finger's speed smoothly, as the glide after release starts from it.
    Vec2 now = (c->anchoredPosition - lastPosition_) / dt;
    // A frame of 0.02 s moves the velocity a fifth of the way to the measured one; the cap at 1
    // keeps frames over 0.1 s from overshooting it.
    velocity += (now - velocity) * std::min(1.0f, dt * 10.0f);
  } else if (inertia && velocity != Vec2{0, 0}) {
    // Raising the rate to dt makes the decay independent of the frame rate: two frames of 0.5 s
    // leave the same 0.135 as one of 1 s.
    velocity = Allowed(velocity) * std::pow(decelerationRate, dt);
    if (glm::length(velocity) < 1.0f) velocity = {0, 0};
    c->anchoredPosition += velocity * dt;
  } else if (!inertia) {
    velocity = {0, 0};
  }
  lastPosition_ = c->anchoredPosition;
}

void ScrollView::Describe(Inspector& out) const {
  out.Field("content", content);
  out.Field("horizontal", horizontal);
  out.Field("vertical", vertical);
  out.Field("velocity", velocity);
  out.Field("dragging", dragging_);
}

}  // namespace ff
