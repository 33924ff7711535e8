/*
 * Carries out what a player does to widgets, either named directly or found under a pointer.
 * Pointer input picks its target by hit testing, and the widget actions ask WhyUnreachable before
 * they change anything. PointerDown opens an entry for its pointer id in drags_ or presses_,
 * PointerMove follows it and PointerUp removes it, so several pointers can work at once. Targets
 * are kept as Ref and checked for null at each step, as an object may be gone by then. Typed
 * characters go to the field in focused_, which a click on an input field sets.
 */
#include "platform/ui/ui_service.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/reach.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace ff {
namespace {

// An object can carry several receivers. Inactive ones are left out, so an object whose receivers
// are all disabled takes presses instead of drags.
std::vector<DragReceiver*> ReceiversOf(const SceneObject& o) {
  std::vector<DragReceiver*> out;
  for (const auto& c : o.Components())
    if (auto* r = dynamic_cast<DragReceiver*>(c.get()); r && c->IsActiveAndEnabled())
      out.push_back(r);
  return out;
}

// The first component of the object that a player works with, for hit testing.
Component* WidgetOf(const SceneObject& o) {
  for (const auto& c : o.Components()) {
    // Only removed components are skipped. A disabled widget still counts, so it catches the press
    // and the hit test can then refuse it.
    if (c->Removed()) continue;
    if (dynamic_cast<Selectable*>(c.get()) || dynamic_cast<DragReceiver*>(c.get())) return c.get();
  }
  return nullptr;
}

const Canvas* CanvasOf(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (const Canvas* c = p->Get<Canvas>()) return c;
  return nullptr;
}

}  // namespace

UiService& UiService::Current() {
  return Engine::Current().Service<UiService>();
}

void UiService::SetScreenSize(Vec2 pixels) {
  // A NaN or infinite size leaves the previous one in place; the floor of one pixel below keeps
  // zero and negative sizes out.
  if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
  screen_ = glm::max(pixels, Vec2{1, 1});
}

// ---------------------------------------------------------------- actions

Result<> UiService::Click(Button& button) {
  if (std::string why = WhyUnreachable(button); !why.empty()) return Fail(why);
  button.Press();
  return {};
}

Result<> UiService::Type(InputField& field, const std::string& text) {
  if (std::string why = WhyUnreachable(field); !why.empty()) return Fail(why);
  if (field.readOnly) return Fail("'" + field.Object().Name() + "' is read-only");
  // Replaces the whole text, unlike TypeCharacters, which appends to it.
  field.SetText(text);
  field.EndEdit();
  return {};
}

Result<> UiService::Choose(DropDown& dropDown, int index) {
  if (std::string why = WhyUnreachable(dropDown); !why.empty()) return Fail(why);
  const int n = static_cast<int>(dropDown.options.size());
  if (index < 0 || index >= n)
    return Fail("'" + dropDown.Object().Name() + "' has no entry " + std::to_string(index) +
                " (it has " + std::to_string(n) + ")");
  // Closed before the value is set, so whatever SetValue sets off finds the list closed; it closes
  // even if the entry was already chosen.
  dropDown.expanded = false;
  dropDown.SetValue(index);
  return {};
}

Result<> UiService::SetToggle(Toggle& toggle, bool on) {
  if (std::string why = WhyUnreachable(toggle); !why.empty()) return Fail(why);
  toggle.SetIsOn(on);
  return {};
}

Result<> UiService::Slide(Slider& slider, float value) {
  if (std::string why = WhyUnreachable(slider); !why.empty()) return Fail(why);
  // The slider would ignore such a value without a word; refusing it here lets the caller know.
  if (!std::isfinite(value)) return Fail("a slider's value must be a finite number");
  slider.SetValue(value);
  return {};
}

Result<> UiService::HoldJoystick(Joystick& joystick, Vec2 offset) {
  if (std::string why = WhyUnreachable(joystick); !why.empty()) return Fail(why);
  joystick.SetOffset(offset);
  return {};
}

// Converts by the target's nearest canvas, so drag deltas arrive in the canvas units that a scroll
// view adds to its content's position.
Vec2 UiService::ToCanvas(const SceneObject& o, Vec2 screenPoint) const {
  if (const Canvas* c = CanvasOf(o)) return c->ScreenToCanvas(screenPoint, screen_);
  return Canvas{}.ScreenToCanvas(screenPoint, screen_);
}

Result<> UiService::BeginDrag(SceneObject& target, Vec2 screenPoint, int pointer) {
  auto receivers = ReceiversOf(target);
  if (receivers.empty()) return Fail("'" + target.Name() + "' takes no drags");
  // Asks for all receivers before telling any, so a refusal leaves no drag entry and no receiver
  // that has begun alone.
  for (DragReceiver* r : receivers)
    if (std::string why = WhyUnreachable(*dynamic_cast<Component*>(r)); !why.empty())
      return Fail(why);
  // A pointer drives one drag at a time: an unfinished one is ended first, so its receivers get
  // their end event.
  if (drags_.count(pointer)) EndDrag(screenPoint, pointer);
  Vec2 p = ToCanvas(target, screenPoint);
  drags_[pointer] = {Ref<SceneObject>(target), p, p};
  DragEvent e{p, {0, 0}, p};
  for (DragReceiver* r : receivers) r->OnBeginDrag(e);
  return {};
}

void UiService::DragTo(Vec2 screenPoint, int pointer) {
  auto it = drags_.find(pointer);
  if (it == drags_.end()) return;
  SceneObject* target = it->second.target.Get();
  if (!target) {
    drags_.erase(it);
    return;
  }
  Vec2 p = ToCanvas(*target, screenPoint);
  // The delta runs from the last point to this one: a move from 100 to 104 reports 4, and the next
  // is measured from 104.
  DragEvent e{p, p - it->second.last, it->second.press};
  it->second.last = p;
  // Receivers are gathered afresh, so one disabled during the drag hears no more of it; ScrollView
  // and TouchArea drop their drag in OnDisable for that case.
  for (DragReceiver* r : ReceiversOf(*target)) r->OnDrag(e);
}

void UiService::EndDrag(Vec2 screenPoint, int pointer) {
  auto it = drags_.find(pointer);
  if (it == drags_.end()) return;
  // Copied and erased before the receivers run, so the pointer is already free if one of them
  // begins a new drag.
  Drag d = it->second;
  drags_.erase(it);
  SceneObject* target = d.target.Get();
  if (!target) return;
  Vec2 p = ToCanvas(*target, screenPoint);
  DragEvent e{p, p - d.last, d.press};
  for (DragReceiver* r : ReceiversOf(*target)) r->OnEndDrag(e);
}

// ---------------------------------------------------------------- pointer input

void UiService::SlideAt(Slider& slider, Vec2 screenPoint) {
  Rect r = ScreenRectOf(slider.Object(), screen_);
  // Without a width there is no fraction to compute, and the division below would fail.
  if (r.width <= 0) return;
  // For a slider from x 100 with width 200, a press at 150 gives 0.25; points beyond either end
  // are clamped to it.
  slider.SetNormalizedValue((screenPoint.x - r.x) / r.width);
}

void UiService::PointerDown(Vec2 screenPoint, int pointer) {
  SceneObject* hit = HitTest(screenPoint);
  // Drops an earlier press of this pointer that was never released, so it cannot turn into a click
  // later.
  presses_.erase(pointer);
  if (!hit) {
    // A press that no usable widget takes removes the focus, and characters typed after it go
    // nowhere.
    focused_.Reset();
    return;
  }
  // Dragging takes precedence: an object with an active receiver gets no press entry, so letting
  // go of it does not click.
  if (!ReceiversOf(*hit).empty()) {
    static_cast<void>(BeginDrag(*hit, screenPoint, pointer));  // refused: no drag, nothing else
    return;
  }
  Press press{Ref<SceneObject>(hit), false};
  if (Slider* s = hit->Get<Slider>(); s && WhyUnreachable(*s).empty()) {
    // The mark makes later moves slide the value and keeps the release from counting as a click.
    press.slider = true;
    SlideAt(*s, screenPoint);
  }
  presses_[pointer] = press;
}

void UiService::PointerMove(Vec2 screenPoint, int pointer) {
  if (drags_.count(pointer)) {
    DragTo(screenPoint, pointer);
    return;
  }
  auto it = presses_.find(pointer);
  if (it == presses_.end() || !it->second.slider) return;
  // The pointer may have left the slider, as only its x matters from here on; whether the slider
  // is usable is asked again at each move.
  if (SceneObject* o = it->second.target.Get())
    if (Slider* s = o->Get<Slider>(); s && WhyUnreachable(*s).empty()) SlideAt(*s, screenPoint);
}

void UiService::PointerUp(Vec2 screenPoint, int pointer) {
  if (drags_.count(pointer)) {
    EndDrag(screenPoint, pointer);
    return;
  }
  auto it = presses_.find(pointer);
  if (it == presses_.end()) return;
  Press press = it->second;
  presses_.erase(it);
  SceneObject* o = press.target.Get();
  // A press counts as a click only when it is let go over the widget it began on; a click the
  // widget refuses changes nothing.
  if (!o || press.slider || HitTest(screenPoint) != o) return;
  // On an object with several of these widgets, the first in this order takes the click and the
  // others get nothing.
  if (Button* b = o->Get<Button>()) {
    static_cast<void>(Click(*b));
  } else if (Toggle* t = o->Get<Toggle>()) {
    static_cast<void>(SetToggle(*t, !t->IsOn()));
  } else if (DropDown* d = o->Get<DropDown>()) {
    // A click only opens or closes the list; picking an entry is left to Choose.
    if (WhyUnreachable(*d).empty()) d->expanded = !d->expanded;
  } else if (InputField* f = o->Get<InputField>()) {
    if (WhyUnreachable(*f).empty() && !f->readOnly) focused_ = Ref<InputField>(f);
  }
}

// ---------------------------------------------------------------- hit testing

std::vector<Canvas*> UiService::Canvases() const {
  std::vector<Canvas*> canvases;
  Engine::Current().ForEachObject([&](SceneObject& o) {
    // Nested canvases draw with the canvas above them.
    if (Canvas* c = o.Get<Canvas>(); c && c->Enabled() && !(o.Parent() && CanvasOf(*o.Parent())))
      canvases.push_back(c);
    return true;
  });
  // Lowest sortingOrder first, so the last canvas lies on top. The stable sort keeps canvases of
  // equal order as they were found, which gives drawing and hit testing the same order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

std::vector<SceneObject*> UiService::DrawOrder() const {
  return DrawOrder(Canvases());
}

std::vector<SceneObject*> UiService::DrawOrder(const std::vector<Canvas*>& canvases) const {
  std::vector<SceneObject*> out;
  for (Canvas* c : canvases)
    ForEachPlaced(c->Object(), screen_, [&](SceneObject& o, const Rect&) { out.push_back(&o); });
  return out;
}

SceneObject* UiService::HitTest(Vec2 screenPoint) const {
  return HitTest(screenPoint, Canvases());
}

// Works in two steps: find the topmost catcher, then climb to its widget. A raycast picture inside
// a button is hit first, and the climb returns the button's object.
SceneObject* UiService::HitTest(Vec2 screenPoint, const std::vector<Canvas*>& canvases) const {
  // Everything that could catch the press at the point, in drawing order; the last one decides.
  SceneObject* top = nullptr;
  for (Canvas* c : canvases)
    ForEachPlaced(c->Object(), screen_, [&](SceneObject& o, const Rect& r) {
      if (!r.Contains(screenPoint)) return;
      // A picture catches presses only as an enabled raycast target; objects with neither that nor
      // a widget are looked through.
      const Image* img = o.Get<Image>();
      // A panel with its input off lets presses through to what lies under it.
      if ((WidgetOf(o) || (img && img->raycastTarget && img->Enabled())) && !BlockingPanel(o))
        top = &o;
    });
  // The widget at or above what was hit takes the press, if a player could use it now; a
  // picture over everything else, or an unusable widget, catches it for nothing.
  for (SceneObject* p = top; p; p = p->Parent())
    if (Component* w = WidgetOf(*p)) return WhyUnreachable(*w).empty() ? p : nullptr;
  return nullptr;
}

// ---------------------------------------------------------------- frame

InputField* UiService::Focused() const {
  return focused_.Get();
}

void UiService::TypeCharacters(const std::string& characters) {
  InputField* f = Focused();
  // Focus stays when a field is disabled or made read-only, so each keystroke asks again.
  if (f && WhyUnreachable(*f).empty() && !f->readOnly) f->SetText(f->GetText() + characters);
}

void UiService::Backspace() {
  InputField* f = Focused();
  // Removes a whole code point, so a letter stored in two bytes goes in one step.
  if (f && WhyUnreachable(*f).empty() && !f->readOnly) f->SetText(DropLastCodePoint(f->GetText()));
}

void UiService::EndEditing() {
  InputField* f = focused_.Get();
  // Cleared before EndEdit runs, so a focus set by something it calls is not lost.
  focused_.Reset();
  if (f) f->EndEdit();
}

void UiService::Interface() {
  std::vector<std::function<void(UiService&)>> batch;
  // Empties the queue before running it: an action that queues another adds to the fresh queue, to
  // run in the next call, and the loop's list stays unchanged.
  batch.swap(queue_);
  for (auto& action : batch) action(*this);
}

void UiService::SceneLoaded() {
  // Forgets all that is kept between calls, as it may refer to objects of the previous scene.
  // Receivers get no end event, and queued actions are dropped without running.
  drags_.clear();
  presses_.clear();
  focused_.Reset();
  queue_.clear();
}

namespace Screen {
int Width() {
  // The conversion cuts off fractions: a width of 799.5 reads as 799.
  return static_cast<int>(UiService::Current().ScreenSize().x);
}
int Height() {
  return static_cast<int>(UiService::Current().ScreenSize().y);
}
}  // namespace Screen

}  // namespace ff
